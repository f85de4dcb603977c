#pragma once
// The record of every hand played: when a hand ends, its lines (the hand
// trace's schema, game/flow/HandTrace.h) are added to the record file in the
// player's state folder, with the game's first line (its seed, each seat's
// level and the time it started) before its first hand and its last line
// after its last.
//
// A hand is written whole or not at all: the file is rewritten through the
// safe writer (a temporary beside it, flushed, renamed over it), so a crash
// leaves the record as it was before the hand or as it is after it, and no
// append can ever leave half a line for the next one to run into. The file
// stays small enough for that (a few MB): when it has grown past RotateBytes
// it is moved aside as "hands.1.jsonl" at the start of the next game, and the
// new file begins with a "totals" line holding the statistics of everything
// before, so that they survive the rotation.
//
// Reading is strict per line and forgiving per file: a line that is not JSON
// (a damaged or cut-off tail) is skipped with a warning, a hand without its
// last line is left out, and everything else is kept.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/flow/HandEvents.h"

namespace carrowby {

inline constexpr int64_t RotateBytes = int64_t(4) << 20;
// A record file is never read beyond this; a larger one is moved aside.
inline constexpr int64_t MaxRecordBytes = int64_t(32) << 20;

// What is counted over the recorded hands of games not marked as practice
// games or replays.
struct TSTATISTICS {
    int64_t Games = 0;
    int64_t Won = 0;
    int64_t Lost = 0;
    // Hands scored (mulligans are not hands here).
    int64_t Hands = 0;
    int64_t PassedOut = 0;
    // [side][tricks - 6][suit]: how often the side declared that contract,
    // and how often it made it.
    int64_t Bid[2][5][5] = {};
    int64_t Made[2][5][5] = {};
    int64_t MisereBid[2] = {};
    int64_t MisereMade[2] = {};
    // The sum over the hands of what each side's score changed by.
    int64_t Points[2] = {};

    bool operator==(const TSTATISTICS&) const = default;
    // Adds a hand: the table as scored, the score and the scores before it.
    void CountHand(const TableState& table, const HandScore& score, int32_t usBefore, int32_t themBefore);
};

// One hand as read back: its lines as written, and what it came to.
struct TRECORDEDHAND {
    int64_t Game = 0;
    int64_t Number = 0;
    std::vector<std::string> Lines;
    bool Mulligan = false;
    // From the game's first line: when the game started (seconds since
    // 1970, 0 when it does not say) and whether it is kept out of the
    // statistics.
    int64_t Time = 0;
    bool Practice = false;
    // A deal played again (see TREPLAY): kept out of the statistics too.
    bool Replay = false;
};

// A record file read back.
struct TRECORD {
    // The statistics of the hands that rotations moved out.
    TSTATISTICS Before;
    // Every whole hand in the file, in order.
    std::vector<TRECORDEDHAND> Hands;
    // The statistics of Before and the file's own hands together.
    TSTATISTICS Totals;
    // The highest game number in the file (or carried by its totals line).
    int64_t LastGame = 0;
    // One line for each line skipped or hand left out.
    std::vector<std::string> Warnings;
};

TRECORD ParseRecord(std::string_view text);
// The statistics as the "totals" line that starts a rotated file.
std::string TotalsLine(const TSTATISTICS& totals, int64_t lastGame);

// The record file in a folder: read back, added to, reset.
class TRECORDFILE {
public:
    // A file past rotateBytes is rotated at the start of the next game.
    explicit TRECORDFILE(std::filesystem::path folder, int64_t rotateBytes = RotateBytes);

    // The file and the rotation's previous one, read back (missing: empty).
    TRECORD Read() const;
    // The hands of the rotation's previous file, for a list of hands to show
    // before the file's own (their statistics are in the file's totals).
    std::vector<TRECORDEDHAND> RotatedHands() const;
    // Adds a hand's lines (whole lines, each ending in a newline); newGame:
    // they start a new game, where a rotation may happen.
    void Append(std::string_view lines, bool newGame);
    // Removes the records and their totals.
    void Reset();

    std::filesystem::path Path() const { return Folder / "hands.jsonl"; }
    std::filesystem::path RotatedPath() const { return Folder / "hands.1.jsonl"; }

private:
    std::filesystem::path Folder;
    int64_t Rotate;
};

// The names the record gives each seat's player: the human, the computer
// rules or the Expert. Records written before the two computer levels were
// told apart name every computer seat "computer", which may be either.
inline constexpr const char* LevelNamePlayer = "player";
inline constexpr const char* LevelNameNormal = "normal";
inline constexpr const char* LevelNameExpert = "expert";
inline constexpr const char* LevelNameComputer = "computer";

// How a game is recorded: what its first line says besides the schema's keys.
struct TGAMEINFO {
    uint64_t Seed = 0;
    uint64_t Stream = 0;
    int32_t Limit = 460;
    std::array<std::string, 4> Levels = {LevelNamePlayer, LevelNameNormal, LevelNameNormal, LevelNameNormal};
    // A game that allows undo, and a replayed deal: both kept in the record
    // and left out of the statistics.
    bool Practice = false;
    bool Replay = false;
    // Seconds since 1970 when the game started.
    int64_t Time = 0;
    bool operator==(const TGAMEINFO&) const = default;
};

// Seconds since 1970 by the system clock.
int64_t SystemSeconds();

// Where a finished hand's lines go; the record file, or a test's list.
class TRECORDSINK {
public:
    virtual ~TRECORDSINK() = default;
    virtual void AppendHand(std::string_view lines, bool newGame) = 0;
};

// The record file as the game writes it: a hand that cannot be written is
// told once on standard error and the game plays on, since losing a record
// must never stop a game.
class TFILESINK : public TRECORDSINK {
public:
    explicit TFILESINK(std::filesystem::path folder) : File(std::move(folder)) {}
    void AppendHand(std::string_view lines, bool newGame) override;

    TRECORDFILE File;
    bool Failed = false;
};

// Hears a game's hands and hands each finished one to the sink.
class THANDRECORDER : public THANDEVENTS {
public:
    explicit THANDRECORDER(TRECORDSINK& sink) : Sink(sink) {}

    // Seconds since 1970 for the game's last line; the system clock unless a
    // test sets its own.
    std::function<int64_t()> Clock = SystemSeconds;

    // A new game, numbered game in the record; its first line goes before its first hand.
    void StartGame(const TGAMEINFO& info, int64_t game);

    // Where the recorder stands in its game, for a saved game or an undo to
    // put back; a trick in progress is kept by the game's state.
    struct TPROGRESS {
        TGAMEINFO Info;
        int64_t Game = 0;
        int64_t HandNumber = 0;
        bool GameLinePending = false;
        bool NewGameInHand = false;
        // The lines of the hand in progress so far.
        std::string Lines;
        int32_t TricksDone = 0;
        bool operator==(const TPROGRESS&) const = default;
    };
    TPROGRESS Progress() const;
    void Restore(const TPROGRESS& progress);
    // The record file was emptied (the statistics reset) under the game in
    // progress: the game's first line goes into the record again, before
    // the rest of its lines, so that its hands still read as its own.
    void RecordEmptied();

    void Dealt(const GAMESTATE& state, const std::array<Hand, 4>& asDealt) override;
    void BidMade(const GAMESTATE& state, int32_t seat, const SeatBids& before) override;
    void Mulligan(const GAMESTATE& state, int32_t seat) override;
    void ContractSettled(const GAMESTATE& state) override;
    void Discarded(const GAMESTATE& state, int32_t seat,
                   const std::array<int32_t, KittySize>& cards) override;
    void TrickWon(const GAMESTATE& state, int32_t winner) override;
    void ClaimAccepted(const GAMESTATE& state, int32_t seat, int32_t side, int32_t tricks) override;
    void HandScored(const GAMESTATE& state, const HandScore& score) override;
    // An undo takes the hand's lines back to what they were at the point, so
    // that the record holds only the choices that stand.
    void UndoPointKept(const GAMESTATE& state, size_t depth) override;
    void Undone(const GAMESTATE& state, size_t depth) override;

private:
    void Finish();

    TRECORDSINK& Sink;
    TGAMEINFO Info;
    int64_t Game = 0;
    int64_t HandNumber = 0;
    bool GameLinePending = false;
    bool NewGameInHand = false;
    std::ostringstream Lines;
    int32_t TricksDone = 0;
    // Where the recorder stood at each undo point of the hand.
    std::vector<TPROGRESS> UndoPoints;
};

// What RecordEmptied does, on a recorder's progress as a saved game keeps it.
void RecordEmptied(THANDRECORDER::TPROGRESS& progress);

} // namespace carrowby
