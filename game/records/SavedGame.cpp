/*
 * Turns a game in progress into text and back, keeps it in one file, and saves it as the game goes
 * on. The text is a header line with the recorder's progress, a line with the game's state, and
 * then the recorded lines of the unfinished hand. The keeper passes each event to the recorder
 * first and saves after it, so that the state and the recorded lines stand at the same point.
 * Damage is thrown as an exception while reading; loading turns it into a message, and a failed
 * save during play does not stop the game.
 */
#include "game/records/SavedGame.h"

#include <cmath>
#include <iostream>
#include <sstream>
#include <system_error>

#include "game/rules/Round.h"
#include "lib/core/SafeFile.h"
#include "lib/data/Json.h"

namespace carrowby {
namespace fs = std::filesystem;

namespace {

constexpr const char* FormatName = "carrowby saved game";

// A stream prints a bool as 1 or 0 by default, which the reader would refuse, as it asks for a
// JSON bool.
const char* Flag(bool value)
{
    return value ? "true" : "false";
}

// A JSON string of plain text: the levels are names the game itself gives.
std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        // Control characters are dropped, not escaped: a raw newline would split the header, which
        // must stay one line.
        if (static_cast<unsigned char>(c) >= 0x20)
            out += c;
    }
    return out + '"';
}

// An absent key and a value of the wrong kind both throw, so callers use the result without
// testing it.
const qz7::JsonValue& Member(const qz7::JsonValue& object, const char* key, qz7::JsonValue::Kind kind)
{
    const qz7::JsonValue* value = object.Find(key);
    if (!value || value->Type != kind)
        throw EBADSAVE(std::string("the header's \"") + key + "\" is missing or of the wrong kind");
    return *value;
}

// Both bounds are included. The range is checked before the cast because casting a double that
// int64_t cannot hold is undefined; the largest bound used here, 2^50, is exact in a double.
int64_t Whole(const qz7::JsonValue& object, const char* key, int64_t low, int64_t high)
{
    const double number = Member(object, key, qz7::JsonValue::Kind::Number).Number;
    if (std::floor(number) != number || number < double(low) || number > double(high))
        throw EBADSAVE(std::string("the header's \"") + key + "\" is out of range");
    return static_cast<int64_t>(number);
}

// The 64-bit generator words do not fit a JSON number exactly: they are
// written as decimal strings.
uint64_t Word(const qz7::JsonValue& object, const char* key)
{
    const std::string& text = Member(object, key, qz7::JsonValue::Kind::String).Text;
    uint64_t value = 0;
    // Twenty digits is the length of the largest 64-bit value; the loop below refuses twenty-digit
    // numbers beyond it.
    if (text.empty() || text.size() > 20)
        throw EBADSAVE(std::string("the header's \"") + key + "\" is no number");
    for (char c : text) {
        // Tests for overflow before it can happen. After 1844674407370955161 a digit 5 still fits,
        // giving UINT64_MAX, but for a 6 the limit is (UINT64_MAX - 6) / 10 = 1844674407370955160,
        // so it is refused.
        if (c < '0' || c > '9' || value > (UINT64_MAX - (c - '0')) / 10)
            throw EBADSAVE(std::string("the header's \"") + key + "\" is no number");
        value = value * 10 + (c - '0');
    }
    return value;
}

// Cuts the first line off the caller's view and returns it without its newline. The result points
// into the same text, so that text must outlive it. A last line with no newline counts as cut off
// and throws.
std::string_view TakeLine(std::string_view& text)
{
    const size_t end = text.find('\n');
    if (end == std::string_view::npos)
        throw EBADSAVE("the file ends in the middle of a line");
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    return line;
}

} // namespace

std::string SavedGameText(const TSAVEDGAME& saved)
{
    const THANDRECORDER::TPROGRESS& record = saved.Record;
    std::ostringstream out;
    out << "{\"format\":\"" << FormatName << "\",\"version\":" << SavedGameVersion
        << ",\"game\":" << record.Game << ",\"hands\":" << record.HandNumber
        << ",\"tricks\":" << record.TricksDone << ",\"game_line\":" << Flag(record.GameLinePending)
        << ",\"new_game\":" << Flag(record.NewGameInHand) << ",\"seed\":\"" << record.Info.Seed
        << "\",\"stream\":\"" << record.Info.Stream << "\",\"limit\":" << record.Info.Limit
        << ",\"levels\":[";
    for (size_t seat = 0; seat < record.Info.Levels.size(); ++seat)
        out << (seat ? "," : "") << Quoted(record.Info.Levels[seat]);
    // The hand's lines go last, as they stand and without a count: the reader takes one line for
    // the header, one for the state, and everything after them as the hand.
    out << "],\"practice\":" << Flag(record.Info.Practice) << ",\"time\":" << record.Info.Time << "}\n"
        << StateToJson(saved.State) << '\n'
        << record.Lines;
    return out.str();
}

TSAVEDGAME SavedGameFromText(std::string_view text)
{
    qz7::JsonValue header;
    std::string error;
    if (!qz7::ParseJson(TakeLine(text), header, error) || header.Type != qz7::JsonValue::Kind::Object)
        throw EBADSAVE("the header is damaged" + (error.empty() ? std::string() : " (" + error + ")"));
    if (Member(header, "format", qz7::JsonValue::Kind::String).Text != FormatName)
        throw EBADSAVE("it is no saved game of Carrowby");
    // Checked before the other keys, so that a save of another format is refused for its version
    // and not for some key it lacks.
    const int64_t version = Whole(header, "version", 0, INT32_MAX);
    if (version != SavedGameVersion)
        throw EBADSAVE("it was saved by another version of the game (format " + std::to_string(version) +
                       ", this game reads " + std::to_string(SavedGameVersion) + ")");
    TSAVEDGAME saved;
    THANDRECORDER::TPROGRESS& record = saved.Record;
    record.Game = Whole(header, "game", 1, int64_t(1) << 50);
    record.HandNumber = Whole(header, "hands", 0, int64_t(1) << 50);
    // A hand has ten cards a seat, so ten tricks at most.
    record.TricksDone = static_cast<int32_t>(Whole(header, "tricks", 0, 10));
    record.GameLinePending = Member(header, "game_line", qz7::JsonValue::Kind::Bool).Bool;
    record.NewGameInHand = Member(header, "new_game", qz7::JsonValue::Kind::Bool).Bool;
    record.Info.Seed = Word(header, "seed");
    record.Info.Stream = Word(header, "stream");
    record.Info.Limit = static_cast<int32_t>(Whole(header, "limit", 0, 100000));
    record.Info.Practice = Member(header, "practice", qz7::JsonValue::Kind::Bool).Bool;
    record.Info.Time = Whole(header, "time", 0, int64_t(1) << 50);
    const qz7::JsonValue& levels = Member(header, "levels", qz7::JsonValue::Kind::Array);
    if (levels.Items.size() != record.Info.Levels.size())
        throw EBADSAVE("the header's \"levels\" do not name four seats");
    for (size_t seat = 0; seat < levels.Items.size(); ++seat) {
        if (levels.Items[seat].Type != qz7::JsonValue::Kind::String)
            throw EBADSAVE("the header's \"levels\" hold something other than names");
        record.Info.Levels[seat] = levels.Items[seat].Text;
    }
    try {
        saved.State = StateFromJson(TakeLine(text));
    } catch (const EBADSTATE& bad) {
        throw EBADSAVE(std::string("the game's state is damaged: ") + bad.what());
    }
    // The hand's lines must each be whole JSON, or the record would take
    // damage from the save.
    record.Lines.assign(text);
    // TakeLine eats the text as it checks, which is why the lines were copied out first. A hand
    // with no lines yet passes without entering the loop.
    while (!text.empty()) {
        qz7::JsonValue line;
        if (!qz7::ParseJson(TakeLine(text), line, error) || line.Type != qz7::JsonValue::Kind::Object)
            throw EBADSAVE("a line of the hand in progress is damaged");
    }
    return saved;
}

void TGAMESAVE::Save(const TSAVEDGAME& saved) const
{
    std::error_code error;
    fs::create_directories(Folder, error);
    if (error)
        throw qz7::EQZ7FILEERROR(Folder.string(), error);
    qz7::WriteFileSafely(Path().string(), SavedGameText(saved));
}

// Nothing returned with an empty message means there was no save; nothing returned with a message
// means there was one and it was refused.
std::optional<TSAVEDGAME> TGAMESAVE::Load(std::string& message) const
{
    message.clear();
    std::error_code error;
    // Looks at the link itself and not at its target, so a link leading nowhere is not taken for a
    // missing save.
    if (!fs::exists(fs::symlink_status(Path(), error)))
        return std::nullopt;
    try {
        // A file that cannot be read, or that the reader refuses for its size, ends in the same
        // catch as a damaged one and is moved aside too.
        return SavedGameFromText(qz7::ReadSmallFile(Path().string(), MaxSavedGameBytes));
    } catch (const std::exception& failure) {
        // Moving the file away keeps it for a look and stops the next load from meeting it again.
        // A file refused earlier is replaced. The outcome in error picks the message's last
        // sentence.
        fs::rename(Path(), RefusedPath(), error);
        message = "The saved game " + Path().string() + " could not be continued: " + failure.what() + ". " +
                  (error ? "It could not be moved aside either."
                         : "It was moved to " + RefusedPath().string() + ".");
        return std::nullopt;
    }
}

void TGAMESAVE::Remove() const
{
    // Taking an error code keeps remove from throwing; a failure is ignored, and a file already
    // gone is no error.
    std::error_code error;
    fs::remove(Path(), error);
}

void TGAMEKEEPER::Keep(const GAMESTATE& state)
{
    try {
        Save.Save({state, Recorder.Progress()});
    } catch (const std::exception& failure) {
        // Only the first failure is told; Failed is not cleared here, though each later call still
        // tries to save.
        if (!Failed)
            std::cerr << "carrowby: the game in progress was not saved: " << failure.what() << '\n';
        Failed = true;
    }
    // Runs after a failed save as well, so it is no sign that the file was written.
    if (AfterSave)
        AfterSave();
}

void TGAMEKEEPER::Dealt(const GAMESTATE& state, const std::array<Hand, 4>& asDealt)
{
    Recorder.Dealt(state, asDealt);
    Keep(state);
}

void TGAMEKEEPER::BidMade(const GAMESTATE& state, int32_t seat, const SeatBids& before)
{
    Recorder.BidMade(state, seat, before);
    // The engine moves the turn on after this; when that ends the bidding,
    // the contract's save follows at once.
    GAMESTATE next = state;
    // Done on a copy, as the engine makes the same move on its own state afterwards. Saved
    // unchanged, the turn would still be with the seat that has just bid.
    next.Turn = NextBidder(seat);
    if (!BiddingOver(next.Bids))
        Keep(next);
}

void TGAMEKEEPER::Mulligan(const GAMESTATE& state, int32_t seat)
{
    Recorder.Mulligan(state, seat);
    Keep(state);
}

void TGAMEKEEPER::ContractSettled(const GAMESTATE& state)
{
    Recorder.ContractSettled(state);
    Keep(state);
}

void TGAMEKEEPER::Discarded(const GAMESTATE& state, int32_t seat, const std::array<int32_t, KittySize>& cards)
{
    Recorder.Discarded(state, seat, cards);
    Keep(state);
}

// Nothing is saved for a single card: the file stays at the last saved point until the next event
// that saves, usually the end of the trick.
void TGAMEKEEPER::CardPlayed(const GAMESTATE& state, int32_t seat, int32_t slot, int32_t card,
                             const TableState& before)
{
    Recorder.CardPlayed(state, seat, slot, card, before);
}

// The engine counts the trick and clears it after this.
void TGAMEKEEPER::TrickWon(const GAMESTATE& state, int32_t winner)
{
    Recorder.TrickWon(state, winner);
    GAMESTATE next = state;
    // Brings the copy to where the engine will be: with 3 tricks counted before, the save says 4
    // and has an empty trick, so a continued game does not meet the finished trick again.
    ++next.TricksPlayed;
    ResetTrick(next.Table);
    Keep(next);
}

// The score follows at once and is saved then: a claim is never a place to
// continue from.
void TGAMEKEEPER::ClaimAccepted(const GAMESTATE& state, int32_t seat, int32_t side, int32_t tricks)
{
    Recorder.ClaimAccepted(state, seat, side, tricks);
}

void TGAMEKEEPER::HandScored(const GAMESTATE& state, const HandScore& score)
{
    Recorder.HandScored(state, score);
    // The recorder has already had the hand by now. Once the game is decided there is nothing to
    // continue, and the return matters: Keep would write the file again.
    if (GameOutcome(score.ScoreUs, score.ScoreThem, state.Table.Declarer, score.PassedOut) != Outcome::None) {
        Save.Remove();
        return;
    }
    Keep(state);
}

// The recorder's undo points are not part of its Progress, so the save does not carry them.
void TGAMEKEEPER::UndoPointKept(const GAMESTATE& state, size_t depth)
{
    Recorder.UndoPointKept(state, depth);
}

void TGAMEKEEPER::Undone(const GAMESTATE& state, size_t depth)
{
    // The recorder goes back first, so the save gets the shortened lines with the earlier state.
    // Saving at once replaces the file that may still hold the choice taken back.
    Recorder.Undone(state, depth);
    Keep(state);
}

} // namespace carrowby
