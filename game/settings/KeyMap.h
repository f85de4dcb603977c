#pragma once
// The keys of the player's decisions: the bid panel, the card prompt (and
// its claim of the rest of the hand), the naming of a card, the review of
// the hand just played and taking back a choice in a practice game. Every
// action has a default key, and the keys file beside the settings
// ("keys.txt", lines "Action=Key") may give any of them another.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace carrowby {

// The keyboard's codes of the arrows, which the table checks against its own.
inline constexpr int32_t KeyCodeLeft = 0x305;
inline constexpr int32_t KeyCodeRight = 0x307;

enum class KeyAction : int32_t {
    None = -1,
    BidSpades,
    BidClubs,
    BidDiamonds,
    BidHearts,
    BidNoTrumps,
    BidSix,
    BidSeven,
    BidEight,
    BidNine,
    BidTen,
    PlaceBid,
    Pass,
    Misere,
    Mulligan,
    SelectLeft,
    SelectRight,
    PlaySelected,
    PlaySelectedToo,
    ReadHand,
    ReadTrick,
    ReadBids,
    ReadScore,
    // Opens the review of the hand just played, while its score is shown.
    ReviewHand,
    // At the card prompt of the play: claim the rest of the hand.
    Claim,
    // Takes back the player's last choice in a practice game.
    Undo,
    Count
};

inline constexpr int32_t KeyActionCount = static_cast<int32_t>(KeyAction::Count);

// The rank a key names in "rank key, then suit key" (4..14, 11 the jack),
// and the suit a key names (Spades..Hearts); nothing for other keys. Naming
// the jack twice names the joker.
struct TCARDNAMING {
    int32_t Rank = 0;
    // The card the keys named so far, or nothing yet; a key that names
    // nothing forgets the rank.
    std::optional<int32_t> Take(int32_t key);
};

class TKEYMAP {
public:
    TKEYMAP();
    // Whether the key code (letters in either case) is the action's. One key
    // may serve actions of different prompts, as Enter does.
    bool Is(KeyAction action, int32_t key) const;
    int32_t KeyOf(KeyAction action) const { return Keys[static_cast<size_t>(action)]; }
    void Bind(KeyAction action, int32_t key) { Keys[static_cast<size_t>(action)] = key; }
    // Reads "Action=Key" lines over the defaults. A key is a letter, a digit
    // or one of Enter, Space, Backspace, Left, Right. Any other line leaves the whole
    // map at its defaults, and the error says which line it was.
    std::optional<std::string> Parse(const std::string& text);
    static const char* ActionName(KeyAction action);
    // A key as the keys file and the help page name it ("L", "Enter",
    // "Backspace", "Left"...).
    static std::string KeyName(int32_t key);

private:
    std::array<int32_t, KeyActionCount> Keys{};
};

// The keys in force; LoadKeyMap replaces them.
TKEYMAP& PlayerKeys();
// Reads the keys file when it exists. A damaged or unusable one is reported
// to the player with its name, and the default keys are kept.
void LoadKeyMap(const std::filesystem::path& file);

} // namespace carrowby
