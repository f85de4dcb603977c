/*
 * Turns the events of each hand into lines of JSON, appends them to a record file that rotates by
 * size, and reads such files back into hands and statistics. While a hand is played, THANDRECORDER
 * gathers its lines in memory; a score or a mulligan hands them to the sink, and TFILESINK passes
 * them to TRECORDFILE, which rewrites the file with them added. Reading goes through ParseRecord,
 * whose reader keeps one open hand and the games not yet ended, and leaves out damaged hands with
 * a warning. A rotation carries the statistics over in a totals line, which has to come first in
 * the new file.
 */
#include "game/records/HandRecords.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <iostream>
#include <map>
#include <system_error>

#include "game/flow/HandTrace.h"
#include "game/rules/Round.h"
#include "game/rules/TrickRules.h"
#include "lib/core/SafeFile.h"
#include "lib/data/Json.h"

namespace carrowby {
namespace fs = std::filesystem;

namespace {

bool Integer(const qz7::JsonValue* value, int64_t& out)
{
    // NaN fails the floor comparison and infinity the size limit. The limit lies just under 2^53,
    // up to which a double holds whole numbers exactly, so the cast below neither overflows nor
    // rounds.
    if (!value || value->Type != qz7::JsonValue::Kind::Number || std::floor(value->Number) != value->Number ||
        std::fabs(value->Number) > 9.0e15)
        return false;
    out = static_cast<int64_t>(value->Number);
    return true;
}

// The fallback also stands in for a value of the wrong type or with a fraction, so a caller cannot
// tell those from a missing key.
int64_t IntOr(const qz7::JsonValue& object, const char* key, int64_t fallback)
{
    int64_t value = 0;
    return Integer(object.Find(key), value) ? value : fallback;
}

// A missing key reads as false, which lets the writer leave out flags that are not set.
bool Flag(const qz7::JsonValue& object, const char* key)
{
    const qz7::JsonValue* value = object.Find(key);
    return value && value->Type == qz7::JsonValue::Kind::Bool && value->Bool;
}

std::string EventOf(const qz7::JsonValue& object)
{
    const qz7::JsonValue* event = object.Find("event");
    return event && event->Type == qz7::JsonValue::Kind::String ? event->Text : std::string();
}

// Reads count numbers of an array into out; false when it is not such an array.
bool Numbers(const qz7::JsonValue* array, int64_t* out, size_t count)
{
    // The length must match exactly. On failure out may already be partly filled, so callers read
    // into something they can throw away.
    if (!array || array->Type != qz7::JsonValue::Kind::Array || array->Items.size() != count)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (!Integer(&array->Items[i], out[i]) || out[i] < 0)
            return false;
    return true;
}

void WriteNumbers(std::ostream& out, const int64_t* values, size_t count)
{
    out << '[';
    for (size_t i = 0; i < count; ++i)
        out << (i ? "," : "") << values[i];
    out << ']';
}

// The contract table of one kind ("bid" or "made"): [side][level][suit].
void WriteTable(std::ostream& out, const char* key, const int64_t (&table)[2][5][5])
{
    // Starts with a comma, so another member must already stand before it in the object.
    out << ",\"" << key << "\":[";
    for (int32_t side = 0; side < 2; ++side) {
        out << (side ? ",[" : "[");
        for (int32_t level = 0; level < 5; ++level) {
            out << (level ? "," : "");
            WriteNumbers(out, table[side][level], 5);
        }
        out << ']';
    }
    out << ']';
}

bool ReadTable(const qz7::JsonValue& object, const char* key, int64_t (&table)[2][5][5])
{
    const qz7::JsonValue* sides = object.Find(key);
    if (!sides || sides->Type != qz7::JsonValue::Kind::Array || sides->Items.size() != 2)
        return false;
    for (int32_t side = 0; side < 2; ++side) {
        const qz7::JsonValue& levels = sides->Items[side];
        if (levels.Type != qz7::JsonValue::Kind::Array || levels.Items.size() != 5)
            return false;
        for (int32_t level = 0; level < 5; ++level)
            if (!Numbers(&levels.Items[level], table[side][level], 5))
                return false;
    }
    return true;
}

// All or nothing: the values gather in a local object, and totals and lastGame are touched only
// after the whole line has passed.
bool ReadTotals(const qz7::JsonValue& line, TSTATISTICS& totals, int64_t& lastGame)
{
    TSTATISTICS read;
    int64_t head[6] = {};
    // The order of these keys is the order in which head is unpacked below; change both together.
    const char* const keys[6] = {"last_game", "games", "won", "lost", "hands", "passed_out"};
    for (int32_t k = 0; k < 6; ++k)
        if (!Integer(line.Find(keys[k]), head[k]) || head[k] < 0)
            return false;
    // Points are read one by one and not through Numbers, which refuses negative values: a side's
    // points may fall below zero.
    int64_t points[2] = {};
    const qz7::JsonValue* pointsValue = line.Find("points");
    if (!pointsValue || pointsValue->Type != qz7::JsonValue::Kind::Array || pointsValue->Items.size() != 2 ||
        !Integer(&pointsValue->Items[0], points[0]) || !Integer(&pointsValue->Items[1], points[1]))
        return false;
    if (!ReadTable(line, "bid", read.Bid) || !ReadTable(line, "made", read.Made) ||
        !Numbers(line.Find("misere_bid"), read.MisereBid, 2) ||
        !Numbers(line.Find("misere_made"), read.MisereMade, 2))
        return false;
    lastGame = head[0];
    read.Games = head[1];
    read.Won = head[2];
    read.Lost = head[3];
    read.Hands = head[4];
    read.PassedOut = head[5];
    read.Points[0] = points[0];
    read.Points[1] = points[1];
    totals = read;
    return true;
}

// The scored hand's table as far as the statistics need it, from its lines.
struct HandOutcome {
    TableState Table{};
    HandScore Score{};
    // Set by a valid contract or by a pass-out; a score line that comes before either is refused.
    bool Settled = false;
    bool Scored = false;
};

// Returns false for a contract out of range or an unusable score line. Other events pass without a
// change to the hand.
bool TakeHandLine(const std::string& event, const qz7::JsonValue& line, HandOutcome& hand)
{
    if (event == "contract") {
        hand.Table.Trump = static_cast<int32_t>(IntOr(line, "trump", -1));
        hand.Table.ContractTricks = static_cast<int32_t>(IntOr(line, "tricks", -1));
        hand.Table.Declarer = static_cast<int32_t>(IntOr(line, "declarer", -1));
        hand.Table.Misere = Flag(line, "misere");
        // CountHand uses these values as array indexes without checking them, so the range is
        // enforced here: tricks 6 to 10 become levels 0 to 4, and a missing key arrives as -1 and
        // fails. A misère is counted by side alone, so its trump and tricks may be anything.
        const bool inRange =
            hand.Table.Declarer >= 0 && hand.Table.Declarer < 4 &&
            (hand.Table.Misere || (hand.Table.Trump >= 0 && hand.Table.Trump <= 4 &&
                                   hand.Table.ContractTricks >= 6 && hand.Table.ContractTricks <= 10));
        hand.Settled = inRange;
        return inRange;
    }
    if (event == "passout") {
        hand.Table.ContractTricks = 0;
        hand.Table.Misere = false;
        // The mask keeps the seat within 0 to 3 whatever the line says; a passed-out hand is
        // counted without looking at it.
        hand.Table.Declarer = static_cast<int32_t>(IntOr(line, "declarer", 0)) & 3;
        hand.Score.PassedOut = true;
        hand.Settled = true;
        return true;
    }
    if (event == "score") {
        int64_t scores[2] = {};
        const qz7::JsonValue* us = line.Find("score_us");
        const qz7::JsonValue* them = line.Find("score_them");
        if (!hand.Settled || !Integer(us, scores[0]) || !Integer(them, scores[1]))
            return false;
        // These are the sides' totals after the hand, not the points it brought; CloseHand
        // supplies the totals before it.
        hand.Score.ScoreUs = static_cast<int32_t>(scores[0]);
        hand.Score.ScoreThem = static_cast<int32_t>(scores[1]);
        hand.Score.Made = Flag(line, "made");
        hand.Scored = true;
    }
    return true;
}

// The reader's walk through a file, one line at a time.
class TRECORDREADER {
public:
    TRECORD Record;

    void Line(std::string_view text, int64_t number);
    void Close();

private:
    void Warn(int64_t number, const std::string& what)
    {
        Record.Warnings.push_back("line " + std::to_string(number) + ": " + what);
    }
    void DropOpenHand(const char* why);
    void CloseHand();

    // A game whose first line was read and whose last line was not: a
    // replayed deal is recorded as a game of its own between two hands of
    // the game it came from, so each hand goes with its own game.
    struct TGAMEREAD {
        // Hands of practice and replayed games are kept in the list of hands but stay out of the
        // statistics.
        bool Practice = false;
        bool Replay = false;
        int64_t Time = 0;
        // The totals after the game's last scored hand, from which the next hand's points are
        // worked out.
        int32_t ScoreUs = 0;
        int32_t ScoreThem = 0;
    };
    // Keyed by game number. An entry goes when the game's end line is read, whether or not that
    // game counts.
    std::map<int64_t, TGAMEREAD> Games;
    // Open and Outcome describe a hand in progress only while this is true.
    bool HandOpen = false;
    // The rest of a hand left out for a damaged line is passed over quietly.
    bool Skipping = false;
    int64_t HandStart = 0;
    TRECORDEDHAND Open;
    HandOutcome Outcome;
};

// Does nothing when no hand is open, so callers need not check first.
void TRECORDREADER::DropOpenHand(const char* why)
{
    if (HandOpen)
        Record.Warnings.push_back("hand " + std::to_string(Open.Number) + " of game " +
                                  std::to_string(Open.Game) + " (from line " + std::to_string(HandStart) +
                                  ") left out: " + why);
    HandOpen = false;
}

// A hand whose game's first line is not in the file (rotated out) counts
// from scores of 0, as its game's first hand would.
void TRECORDREADER::CloseHand()
{
    // The index operator makes a zeroed entry for an unknown game, and the scores stored below
    // then serve that game's later hands.
    TGAMEREAD& game = Games[Open.Game];
    // A mulligan closes its hand unscored, so it is listed but neither counted nor allowed to move
    // the running totals. With a stored 40 for us and a score line of 120, CountHand adds 80
    // points.
    if (Outcome.Scored && !game.Practice && !game.Replay)
        Record.Totals.CountHand(Outcome.Table, Outcome.Score, game.ScoreUs, game.ScoreThem);
    if (Outcome.Scored) {
        game.ScoreUs = Outcome.Score.ScoreUs;
        game.ScoreThem = Outcome.Score.ScoreThem;
    }
    Record.Hands.push_back(std::move(Open));
    HandOpen = false;
}

void TRECORDREADER::Line(std::string_view text, int64_t number)
{
    if (text.empty())
        return;
    qz7::JsonValue line;
    std::string error;
    if (!qz7::ParseJson(text, line, error) || line.Type != qz7::JsonValue::Kind::Object) {
        Warn(number, "damaged, skipped (" + (error.empty() ? std::string("not an object") : error) + ")");
        // HandOpen must be read before DropOpenHand clears it: the rest of a hand lost here is
        // then passed over without a warning for each line.
        Skipping = HandOpen;
        DropOpenHand("a line of it is damaged");
        return;
    }
    const std::string event = EventOf(line);
    if (event == "totals") {
        TSTATISTICS totals;
        int64_t lastGame = 0;
        if (number != 1 || !ReadTotals(line, totals, lastGame)) {
            Warn(number, "a totals line that is not the file's first or is malformed, skipped");
            Skipping = HandOpen;
            DropOpenHand("a line of it is damaged");
            return;
        }
        // Before keeps what was carried in from earlier files, while Totals goes on growing with
        // the hands of this one.
        Record.Before = totals;
        Record.Totals = totals;
        Record.LastGame = lastGame;
        return;
    }
    if (event == "game" || event == "end") {
        // A complete hand was closed by its score or mulligan line, so one still open at this
        // point has lost its end.
        Skipping = false;
        DropOpenHand("its last line is missing");
        int64_t game = 0;
        if (!Integer(line.Find("game"), game) || game < 1) {
            Warn(number, "no game number, skipped");
            return;
        }
        // The maximum, since lines of an older game may follow those of a replay with a higher
        // number.
        Record.LastGame = std::max(Record.LastGame, game);
        if (event == "game") {
            Games[game] = {Flag(line, "practice"), Flag(line, "replay"), IntOr(line, "time", 0), 0, 0};
            return;
        }
        const qz7::JsonValue* result = line.Find("result");
        const auto read = Games.find(game);
        // A game with no entry is not counted. A result other than "won" or "lost" adds to the
        // games but to neither of the two tallies.
        if (read != Games.end() && !read->second.Practice && !read->second.Replay && result &&
            result->Type == qz7::JsonValue::Kind::String) {
            ++Record.Totals.Games;
            Record.Totals.Won += result->Text == "won";
            Record.Totals.Lost += result->Text == "lost";
        }
        if (read != Games.end())
            Games.erase(read);
        return;
    }
    if (event == "deal") {
        Skipping = false;
        DropOpenHand("its last line is missing");
        HandOpen = true;
        HandStart = number;
        Open = TRECORDEDHAND{};
        Open.Game = IntOr(line, "game", 0);
        Open.Number = IntOr(line, "hand", 0);
        // Uses find and not the index operator, so that a deal alone does not create an entry for
        // a game whose first line was never read.
        if (const auto read = Games.find(Open.Game); read != Games.end()) {
            Open.Time = read->second.Time;
            Open.Practice = read->second.Practice;
            Open.Replay = read->second.Replay;
        }
        Outcome = HandOutcome{};
    } else if (!HandOpen) {
        if (!Skipping)
            Warn(number, "a hand's line outside a hand, skipped");
        return;
    }
    // The deal line itself is kept too, so Lines runs from the deal to the closing line. The text
    // is added before the check because a malformed line drops the whole hand anyway.
    Open.Lines.emplace_back(text);
    if (!TakeHandLine(event, line, Outcome)) {
        Warn(number, "a malformed " + event + " line");
        DropOpenHand("a line of it is malformed");
        Skipping = true;
        return;
    }
    if (event == "mulligan") {
        Open.Mulligan = true;
        CloseHand();
    } else if (Outcome.Scored) {
        CloseHand();
    }
}

void TRECORDREADER::Close()
{
    // Without this last step a hand cut off by the end of the file would vanish without a warning.
    DropOpenHand("the file ends before its last line");
}

// A file's text, or empty when there is none; a file too large to read is
// moved aside (renamed with ".too-large") so that the record can go on.
std::string ReadIfThere(const fs::path& path, std::vector<std::string>* warnings)
{
    std::error_code error;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // present and a read is tried.
    if (!fs::exists(fs::symlink_status(path, error)))
        return {};
    try {
        return qz7::ReadSmallFile(path.string(), MaxRecordBytes);
    } catch (const qz7::EQZ7FILEERROR& failure) {
        if (failure.code() == std::errc::file_too_large) {
            fs::path aside = path;
            aside += ".too-large";
            fs::rename(path, aside, error);
        }
        if (warnings)
            warnings->push_back(failure.what());
        return {};
    }
}

// A game's first line as the record holds it.
std::string GameLineText(const TGAMEINFO& info, int64_t game)
{
    std::ostringstream extra;
    // Begins with a comma because it continues the members that WriteGameLine puts in the object.
    extra << ",\"stream\":" << info.Stream << ",\"levels\":[";
    for (size_t seat = 0; seat < info.Levels.size(); ++seat)
        extra << (seat ? ",\"" : "\"") << info.Levels[seat] << '"';
    extra << "],\"time\":" << info.Time;
    if (info.Practice)
        extra << ",\"practice\":true";
    if (info.Replay)
        extra << ",\"replay\":true";
    std::ostringstream line;
    WriteGameLine(line, game, info.Seed, info.Limit, extra.str());
    return line.str();
}

} // namespace

int64_t SystemSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Expects a contract already in range: 6 to 10 tricks and trump 0 to 4, unless the hand was a
// misère or passed out. The totals before the hand come from the caller, as the score holds only
// those after it.
void TSTATISTICS::CountHand(const TableState& table, const HandScore& score, int32_t usBefore,
                            int32_t themBefore)
{
    ++Hands;
    Points[0] += score.ScoreUs - usBefore;
    Points[1] += score.ScoreThem - themBefore;
    if (score.PassedOut) {
        ++PassedOut;
        return;
    }
    // Seats 0 and 2 give side 0, seats 1 and 3 side 1.
    const int32_t side = table.Declarer & 1;
    if (table.Misere) {
        ++MisereBid[side];
        MisereMade[side] += score.Made;
        return;
    }
    // Declarer 2 with 8 tricks in trump 3 counts in Bid[0][2][3]; Made is the same cell and grows
    // by one only if the contract was made.
    ++Bid[side][table.ContractTricks - 6][table.Trump];
    Made[side][table.ContractTricks - 6][table.Trump] += score.Made;
}

TRECORD ParseRecord(std::string_view text)
{
    TRECORDREADER reader;
    int64_t number = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        // Blank lines are numbered too, so that warnings name the line an editor would show.
        ++number;
        if (end == std::string_view::npos) {
            // A last line without its newline was cut off mid-write or mid-copy.
            reader.Line(text, number);
            break;
        }
        reader.Line(text.substr(0, end), number);
        text.remove_prefix(end + 1);
    }
    reader.Close();
    // A member of a local object is copied on return unless it is moved explicitly.
    return std::move(reader.Record);
}

// ReadTotals must find each of these keys in the same shape; a key changed on one side alone makes
// it refuse the line and lose the carried totals.
std::string TotalsLine(const TSTATISTICS& totals, int64_t lastGame)
{
    std::ostringstream out;
    out << "{\"event\":\"totals\",\"last_game\":" << lastGame << ",\"games\":" << totals.Games
        << ",\"won\":" << totals.Won << ",\"lost\":" << totals.Lost << ",\"hands\":" << totals.Hands
        << ",\"passed_out\":" << totals.PassedOut;
    WriteTable(out, "bid", totals.Bid);
    WriteTable(out, "made", totals.Made);
    out << ",\"misere_bid\":";
    WriteNumbers(out, totals.MisereBid, 2);
    out << ",\"misere_made\":";
    WriteNumbers(out, totals.MisereMade, 2);
    out << ",\"points\":";
    WriteNumbers(out, totals.Points, 2);
    out << "}\n";
    return out.str();
}

TRECORDFILE::TRECORDFILE(fs::path folder, int64_t rotateBytes)
    : Folder(std::move(folder)), Rotate(rotateBytes)
{
}

TRECORD TRECORDFILE::Read() const
{
    std::vector<std::string> warnings;
    TRECORD record = ParseRecord(ReadIfThere(Path(), &warnings));
    // Trouble with reading the file goes ahead of the warnings about its lines.
    record.Warnings.insert(record.Warnings.begin(), warnings.begin(), warnings.end());
    return record;
}

std::vector<TRECORDEDHAND> TRECORDFILE::RotatedHands() const
{
    return ParseRecord(ReadIfThere(RotatedPath(), nullptr)).Hands;
}

// The whole file is read, extended and written again, and failures are thrown as EQZ7FILEERROR.
// The size is looked at only when the lines start a new game, so a file may grow past the limit
// until then.
void TRECORDFILE::Append(std::string_view lines, bool newGame)
{
    std::error_code error;
    fs::create_directories(Folder, error);
    if (error)
        throw qz7::EQZ7FILEERROR(Folder.string(), error);
    std::string text = ReadIfThere(Path(), nullptr);
    // A file that lost its newline keeps its damaged line apart from the next.
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    const bool missing = text.empty();
    if (newGame && static_cast<int64_t>(text.size()) >= Rotate) {
        const TRECORD old = ParseRecord(text);
        // The rename replaces an earlier rotated file. Its hands are gone then, but their counts
        // live on, since the file now being rotated began with a totals line that included them.
        fs::rename(Path(), RotatedPath(), error);
        if (error)
            throw qz7::EQZ7FILEERROR(Path().string(), error);
        text = TotalsLine(old.Totals, old.LastGame);
    } else if (missing) {
        // A crash between the rotation's rename and its first write leaves
        // only the rotated file: its totals start the new one.
        const std::string rotated = ReadIfThere(RotatedPath(), nullptr);
        if (!rotated.empty()) {
            const TRECORD old = ParseRecord(rotated);
            text = TotalsLine(old.Totals, old.LastGame);
        }
    }
    text.append(lines);
    qz7::WriteFileSafely(Path().string(), text);
}

void TRECORDFILE::Reset()
{
    std::error_code error;
    fs::remove(Path(), error);
    fs::remove(RotatedPath(), error);
}

void TFILESINK::AppendHand(std::string_view lines, bool newGame)
{
    // Exceptions end here so that a full disk does not stop the game. The message appears once,
    // but later hands are still tried.
    try {
        File.Append(lines, newGame);
    } catch (const std::exception& failure) {
        if (!Failed)
            std::cerr << "carrowby: the hand record was not written: " << failure.what() << '\n';
        Failed = true;
    }
}

// Writes nothing yet: the game line goes out with the first deal, so a game left before that
// leaves no trace in the record.
void THANDRECORDER::StartGame(const TGAMEINFO& info, int64_t game)
{
    Info = info;
    Game = game;
    HandNumber = 0;
    GameLinePending = true;
}

THANDRECORDER::TPROGRESS THANDRECORDER::Progress() const
{
    // The values must stand in the order of TPROGRESS's members. The undo points are not part of
    // the snapshot.
    return {Info, Game, HandNumber, GameLinePending, NewGameInHand, Lines.str(), TricksDone};
}

void THANDRECORDER::Restore(const TPROGRESS& progress)
{
    Info = progress.Info;
    Game = progress.Game;
    HandNumber = progress.HandNumber;
    GameLinePending = progress.GameLinePending;
    NewGameInHand = progress.NewGameInHand;
    Lines.str(progress.Lines);
    Lines.clear();
    // Setting the text puts the write position at its start, so without this seek the next event
    // would overwrite the restored lines. The flags are cleared first because seekp does nothing
    // on a failed stream.
    Lines.seekp(0, std::ios::end);
    TricksDone = progress.TricksDone;
}

// Between hands the game line waits for the next deal; in a hand it goes
// before the hand's lines, which then start the game as the first hand's do.
void RecordEmptied(THANDRECORDER::TPROGRESS& progress)
{
    // Nothing to do when the game line is still to come, is already among the hand's lines, or
    // there is no game.
    if (progress.GameLinePending || progress.NewGameInHand || progress.Game == 0)
        return;
    if (progress.Lines.empty()) {
        progress.GameLinePending = true;
        return;
    }
    progress.Lines = GameLineText(progress.Info, progress.Game) + progress.Lines;
    progress.NewGameInHand = true;
}

// The cards of a trick half-played stay where they are.
void THANDRECORDER::RecordEmptied()
{
    TPROGRESS progress = Progress();
    // The qualified name is needed, as the member function of the same name hides the free one.
    carrowby::RecordEmptied(progress);
    GameLinePending = progress.GameLinePending;
    NewGameInHand = progress.NewGameInHand;
    Lines.str(progress.Lines);
    Lines.clear();
    Lines.seekp(0, std::ios::end);
}

void THANDRECORDER::Dealt(const GAMESTATE& state, const std::array<Hand, 4>& /*asDealt*/)
{
    // Lines left from a hand that was never finished are dropped here, and so are undo points,
    // which belong to the hand before.
    Lines.str({});
    Lines.clear();
    TricksDone = 0;
    UndoPoints.clear();
    // Must be taken before the flag is cleared below: it later tells the sink that these lines
    // start a game, which permits a rotation.
    NewGameInHand = GameLinePending;
    if (GameLinePending) {
        Lines << GameLineText(Info, Game);
        GameLinePending = false;
    }
    ++HandNumber;
    THANDTRACE(Lines, Game, HandNumber).Deal(state.Table, state.Turn);
}

void THANDRECORDER::BidMade(const GAMESTATE& state, int32_t seat, const SeatBids& /*before*/)
{
    THANDTRACE(Lines, Game, HandNumber).BidTurn(seat, state.Bids);
}

void THANDRECORDER::Mulligan(const GAMESTATE& /*state*/, int32_t seat)
{
    THANDTRACE(Lines, Game, HandNumber).Mulligan(seat);
    // No score follows a mulligan, so the hand is written now; the next deal takes the next hand
    // number.
    Finish();
}

void THANDRECORDER::ContractSettled(const GAMESTATE& state)
{
    THANDTRACE(Lines, Game, HandNumber).Settled(state.Table, IsPassedOut(state.Table));
}

void THANDRECORDER::Discarded(const GAMESTATE& /*state*/, int32_t seat,
                              const std::array<int32_t, KittySize>& cards)
{
    THANDTRACE(Lines, Game, HandNumber).Discard(seat, cards);
}

// The trick's cards are the last the state has seen played, as many as lie
// in the trick (three in misère), the leader's first: the state, not the
// recorder, keeps a trick in progress, so that a save or an undo in the
// middle of one loses none of its cards.
void THANDRECORDER::TrickWon(const GAMESTATE& state, int32_t winner)
{
    size_t count = 0;
    for (int32_t card : state.Table.Trick.Cards)
        count += IsCard(card) ? 1 : 0;
    std::vector<std::pair<int32_t, int32_t>> plays;
    // With 30 cards played and 4 in the trick, this runs over entries 26 to 29. The minimum keeps
    // the unsigned subtraction from wrapping when fewer plays are known than cards lie in the
    // trick.
    for (size_t i = state.Played.size() - std::min(count, state.Played.size()); i < state.Played.size(); ++i)
        plays.emplace_back(state.Played[i].Seat, state.Played[i].Card);
    THANDTRACE(Lines, Game, HandNumber).Trick(++TricksDone, plays, winner);
}

void THANDRECORDER::UndoPointKept(const GAMESTATE& /*state*/, size_t depth)
{
    // Points at this depth or deeper belong to moves since taken back. With three points and depth
    // 1, the first stays and the new one takes index 1.
    UndoPoints.resize(std::min(depth, UndoPoints.size()));
    UndoPoints.push_back(Progress());
}

void THANDRECORDER::Undone(const GAMESTATE& /*state*/, size_t depth)
{
    // With no point kept for this depth, the lines stay as they are.
    if (depth >= UndoPoints.size())
        return;
    // A copy, because the resize on the next line destroys the element.
    const TPROGRESS point = UndoPoints[depth];
    UndoPoints.resize(depth);
    Restore(point);
}

// The claim's line holds the trick in progress itself, from the table.
void THANDRECORDER::ClaimAccepted(const GAMESTATE& state, int32_t seat, int32_t side, int32_t tricks)
{
    THANDTRACE(Lines, Game, HandNumber).Claim(state.Table, seat, side, tricks);
}

void THANDRECORDER::HandScored(const GAMESTATE& state, const HandScore& score)
{
    const TableState& table = state.Table;
    THANDTRACE(Lines, Game, HandNumber).Score(table, score);
    const Outcome outcome = GameOutcome(score.ScoreUs, score.ScoreThem, table.Declarer, score.PassedOut);
    // The end line must follow the score line: the reader closes the hand at its score, and an end
    // line met earlier would make it drop the hand as unfinished.
    if (outcome != Outcome::None) {
        const std::string extra = std::string(",\"time\":") + std::to_string(Clock()) +
                                  (Info.Practice ? ",\"practice\":true" : "") +
                                  (Info.Replay ? ",\"replay\":true" : "");
        WriteEndLine(Lines, Game, HandNumber, outcome == Outcome::Won ? "won" : "lost", score.ScoreUs,
                     score.ScoreThem, extra);
    }
    Finish();
}

void THANDRECORDER::Finish()
{
    // The flag goes to the sink before it is reset. Emptying Lines afterwards is also what marks
    // the time between hands for RecordEmptied.
    Sink.AppendHand(Lines.str(), NewGameInHand);
    NewGameInHand = false;
    Lines.str({});
}

} // namespace carrowby
