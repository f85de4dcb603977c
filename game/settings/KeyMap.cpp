/*
 * Turns key presses into game actions and into cards. TKEYMAP holds a key code for each action,
 * starting from DefaultKeys; key names are read into capitals, and Is folds the pressed key before
 * comparing. LoadKeyMap fills the one shared map behind PlayerKeys from a text file through Parse,
 * or leaves the defaults and notes the problem. TCARDNAMING works apart from the map and builds a
 * card from a rank key followed by a suit key.
 */
#include "game/settings/KeyMap.h"

#include <cctype>
#include <system_error>

#include "game/settings/Notices.h"
#include "lib/core/SafeFile.h"

namespace carrowby {

namespace {

constexpr int32_t KeyEnter = 13;
constexpr int32_t KeySpace = 32;
constexpr int32_t KeyBackspace = 8;
// A keys file is a few dozen short lines; anything larger is not one.
constexpr int64_t MaxKeysFileSize = 16 * 1024;

// The order must match KeyAction, because ActionNamed casts the index to it; DefaultKeys follows
// the same order.
constexpr const char* ActionNames[KeyActionCount] = {
    "BidSpades",   "BidClubs",     "BidDiamonds",     "BidHearts", "BidNoTrumps",
    "BidSix",      "BidSeven",     "BidEight",        "BidNine",   "BidTen",
    "PlaceBid",    "Pass",         "Misere",          "Mulligan",  "SelectLeft",
    "SelectRight", "PlaySelected", "PlaySelectedToo", "ReadHand",  "ReadTrick",
    "ReadBids",    "ReadScore",    "ReviewHand",      "Claim",     "Undo"};

// Enter serves both PlaceBid and PlaySelected, so a single key press can match two actions.
constexpr int32_t DefaultKeys[KeyActionCount] = {'S', 'C', 'D', 'H', 'N', '6', '7', '8', '9', '0', KeyEnter,
                                                 'P', 'M', 'U', KeyCodeLeft, KeyCodeRight, KeyEnter, KeySpace,
                                                 'R', 'T', 'B', 'Q', 'V',
                                                 // "cLaim": C is the clubs of the bid panel and of a card's
                                                 // name, and L names no rank, suit or bid.
                                                 'L', KeyBackspace};

int32_t Folded(int32_t key)
{
    return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
}

std::string Trimmed(const std::string& s)
{
    size_t a = 0, b = s.size();
    // The cast is needed because isspace is undefined for a negative char. A carriage return
    // counts as space, so files with CR LF line ends parse too.
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

std::optional<int32_t> KeyNamed(const std::string& name)
{
    // Only letters and digits stand for themselves; the word names below are case-sensitive.
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return Folded(name[0]);
    if (name == "Enter")
        return KeyEnter;
    if (name == "Space")
        return KeySpace;
    if (name == "Backspace")
        return KeyBackspace;
    if (name == "Left")
        return KeyCodeLeft;
    if (name == "Right")
        return KeyCodeRight;
    return std::nullopt;
}

std::optional<KeyAction> ActionNamed(const std::string& name)
{
    for (int32_t i = 0; i < KeyActionCount; ++i)
        if (name == ActionNames[i])
            return static_cast<KeyAction>(i);
    return std::nullopt;
}

// The card of a rank (4..14) in a suit, when the pack holds it: spades and
// clubs run from the five, diamonds and hearts from the four.
std::optional<int32_t> CardOf(int32_t rank, int32_t suit)
{
    constexpr int32_t firstCard[4] = {0, 10, 20, 31};
    constexpr int32_t lowestRank[4] = {5, 5, 4, 4};
    if (rank < lowestRank[suit] || rank > 14)
        return std::nullopt;
    // The jack of diamonds is 20 + 11 - 4 = 27, the number the trick rules use for it.
    return firstCard[suit] + rank - lowestRank[suit];
}

int32_t RankOfKey(int32_t key)
{
    switch (Folded(key)) {
    case '0':
        return 10;
    case 'J':
        return 11;
    case 'Q':
        return 12;
    case 'K':
        return 13;
    case 'A':
        return 14;
    default:
        return key >= '4' && key <= '9' ? key - '0' : 0;
    }
}

int32_t SuitOfKey(int32_t key)
{
    switch (Folded(key)) {
    case 'S':
        return 0;
    case 'C':
        return 1;
    case 'D':
        return 2;
    case 'H':
        return 3;
    default:
        return -1;
    }
}

} // namespace

// Rank holds the pending rank between calls, 0 for none. Q then H gives 31 + 12 - 4 = 39, and J
// twice gives the joker. An empty result means either that another key is needed or that the pack
// has no such card, as with 4 then S.
std::optional<int32_t> TCARDNAMING::Take(int32_t key)
{
    const int32_t suit = SuitOfKey(key);
    // Has to come before the rank is stored, or a second J would only start another jack.
    if (Rank == 11 && Folded(key) == 'J') {
        Rank = 0;
        return 42; // the joker
    }
    if (Rank != 0 && suit >= 0) {
        const int32_t rank = Rank;
        Rank = 0;
        return CardOf(rank, suit);
    }
    // A new rank key replaces the pending one, and a key that names no rank clears it.
    Rank = RankOfKey(key);
    return std::nullopt;
}

TKEYMAP::TKEYMAP()
{
    for (int32_t i = 0; i < KeyActionCount; ++i)
        Keys[static_cast<size_t>(i)] = DefaultKeys[i];
}

bool TKEYMAP::Is(KeyAction action, int32_t key) const
{
    return action != KeyAction::None && action != KeyAction::Count && KeyOf(action) == Folded(key);
}

const char* TKEYMAP::ActionName(KeyAction action)
{
    const auto i = static_cast<int32_t>(action);
    return i >= 0 && i < KeyActionCount ? ActionNames[i] : "";
}

std::string TKEYMAP::KeyName(int32_t key)
{
    switch (key) {
    case KeyEnter:
        return "Enter";
    case KeySpace:
        return "Space";
    case KeyBackspace:
        return "Backspace";
    case KeyCodeLeft:
        return "Left";
    case KeyCodeRight:
        return "Right";
    default:
        return key > KeySpace && key < 127 ? std::string(1, static_cast<char>(Folded(key))) : std::string();
    }
}

std::optional<std::string> TKEYMAP::Parse(const std::string& text)
{
    // Filled apart and copied only at the end, so a bad line leaves the present keys untouched. It
    // starts from the defaults, so a file need list only the keys it changes.
    TKEYMAP parsed;
    size_t start = 0;
    // Blank and comment lines are counted too, so the number in the message is the line's place in
    // the file.
    for (int32_t number = 1; start < text.size(); ++number) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = Trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        const size_t eq = line.find('=');
        const auto action = eq == std::string::npos ? std::nullopt : ActionNamed(Trimmed(line.substr(0, eq)));
        const auto key = eq == std::string::npos ? std::nullopt : KeyNamed(Trimmed(line.substr(eq + 1)));
        if (!action || !key)
            return "line " + std::to_string(number) + " is not \"Action=Key\"";
        parsed.Bind(*action, *key);
    }
    *this = parsed;
    return std::nullopt;
}

TKEYMAP& PlayerKeys()
{
    static TKEYMAP keys;
    return keys;
}

void LoadKeyMap(const std::filesystem::path& file)
{
    // The defaults go in first, so that a missing or faulty file cannot leave keys from an earlier
    // load.
    PlayerKeys() = TKEYMAP();
    std::error_code error;
    // Only a missing file is passed over in silence; any other status goes on to the read, where
    // an exception becomes the player's note.
    if (std::filesystem::status(file, error).type() == std::filesystem::file_type::not_found)
        return;
    std::optional<std::string> problem;
    try {
        TKEYMAP keys;
        problem = keys.Parse(qz7::ReadSmallFile(file.string(), MaxKeysFileSize));
        if (!problem)
            PlayerKeys() = keys;
    } catch (const std::exception& e) {
        problem = e.what();
    }
    if (problem)
        NoteForPlayer(file.string() + ": " + *problem + "; the default keys are used.");
}

} // namespace carrowby
