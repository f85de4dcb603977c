#pragma once
// The game in progress, kept in the state folder as "game.json" after every
// bid, the contract, the discard and every trick, so that a game stopped in
// any way (the window closed, the program killed, the power cut) goes on at
// the next start from the last of those steps.
//
// The file is three parts, one JSON object a line: a header (the format's
// name and version, the game's number in the record and its first line's
// values), the engine's state (GAMESTATE's own JSON), then the lines of the
// hand in progress as the record will hold them, so that the hand reaches
// the record whole even across a stop. It is written through the safe
// writer; a file of another version or a damaged one is refused whole and
// moved aside, never half-loaded.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "game/flow/GameState.h"
#include "game/records/HandRecords.h"

namespace carrowby {

inline constexpr int32_t SavedGameVersion = 1;
inline constexpr int64_t MaxSavedGameBytes = int64_t(1) << 20;

struct TSAVEDGAME {
    GAMESTATE State;
    THANDRECORDER::TPROGRESS Record;
    bool operator==(const TSAVEDGAME&) const = default;
};

// A saved game that cannot be taken: what was wrong.
class EBADSAVE : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string SavedGameText(const TSAVEDGAME& saved);
// Reads what SavedGameText wrote; raises EBADSAVE for anything else.
TSAVEDGAME SavedGameFromText(std::string_view text);

// The saved game's file in a folder.
class TGAMESAVE {
public:
    explicit TGAMESAVE(std::filesystem::path folder) : Folder(std::move(folder)) {}

    void Save(const TSAVEDGAME& saved) const;
    // The saved game, or none. A file that cannot be taken is renamed
    // "game.refused.json" (replacing an older one) and why is put in
    // message; nothing is returned then.
    std::optional<TSAVEDGAME> Load(std::string& message) const;
    // The game ended or was replaced: nothing to continue.
    void Remove() const;

    std::filesystem::path Path() const { return Folder / "game.json"; }
    std::filesystem::path RefusedPath() const { return Folder / "game.refused.json"; }

private:
    std::filesystem::path Folder;
};

// Between the engine and the recorder: every step goes to the recorder, and
// after each step play can go on from, the game is saved. The state at some
// steps is mid-way (a bid made before the turn moves on, a trick taken
// before it is cleared); the save holds it as the engine will have it once
// the step is over, so that the continued game plays on exactly.
class TGAMEKEEPER : public THANDEVENTS {
public:
    TGAMEKEEPER(THANDRECORDER& recorder, const TGAMESAVE& save) : Recorder(recorder), Save(save) {}
    // Called after each save (a test stops the program there).
    std::function<void()> AfterSave;
    // A save that fails is told once; the game goes on.
    bool Failed = false;

    void Dealt(const GAMESTATE& state, const std::array<Hand, 4>& asDealt) override;
    void BidMade(const GAMESTATE& state, int32_t seat, const SeatBids& before) override;
    void Mulligan(const GAMESTATE& state, int32_t seat) override;
    void ContractSettled(const GAMESTATE& state) override;
    void Discarded(const GAMESTATE& state, int32_t seat,
                   const std::array<int32_t, KittySize>& cards) override;
    void CardPlayed(const GAMESTATE& state, int32_t seat, int32_t slot, int32_t card,
                    const TableState& before) override;
    void TrickWon(const GAMESTATE& state, int32_t winner) override;
    void ClaimAccepted(const GAMESTATE& state, int32_t seat, int32_t side, int32_t tricks) override;
    void HandScored(const GAMESTATE& state, const HandScore& score) override;
    void UndoPointKept(const GAMESTATE& state, size_t depth) override;
    // The saved game goes back with the game, so that a stop after an undo
    // carries on from what stands.
    void Undone(const GAMESTATE& state, size_t depth) override;

private:
    void Keep(const GAMESTATE& state);

    THANDRECORDER& Recorder;
    const TGAMESAVE& Save;
};

} // namespace carrowby
