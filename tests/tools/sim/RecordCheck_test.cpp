// The simulator's checks over a written record: whole games played headless
// and recorded as the game records them pass; a record spoilt one way at a
// time is caught at the spoilt line, and the levels a game line names decide
// which seats may bid no trumps.

#include "tools/sim/RecordCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/analysis/Claim.h"
#include "game/flow/Engine.h"
#include "game/records/HandRecords.h"
#include "lib/data/Json.h"
#include "tests/game/flow/ClaimingSeat.h"
#include "tools/sim/RandomSeat.h"

namespace carrowby::sim {
namespace {

// Plays whole games without a screen from fixed seeds, collects the recorder's output as one text,
// and hands that text to CheckRecord to see whether its verdict is right. The negative tests split
// the text into lines, alter or drop something, join it again and compare the fault with the place
// that was touched. Line indexes here count from 0 while faults count from 1, hence the "at + 1"
// in the comparisons. The tests share no state, but their occurrence numbers and minimum counts
// rest on what the chosen seeds happen to play, so a change in the random draws or in the computer
// rules may call for new seeds.
constexpr int64_t StartTime = 1767225600;
const std::array<std::string, 4> TraceLevels = {"normal", "normal", "normal", "normal"};

// Ignores the new-game flag and only appends, so several games run on in one text in the order
// they were played.
class TTEXTSINK : public TRECORDSINK {
public:
    std::string Text;
    void AppendHand(std::string_view lines, bool /*newGame*/) override { Text += lines; }
};

// Games as the program records them, one after another in one record: the
// player's seat bids by the player's rules (a seeded random player, which
// reaches misère, no trumps and the mulligan), the others by the computer
// rules. With claims the player claims too, refereed by the solver.
std::string RecordedGames(uint64_t seed, int32_t games, bool claims = false)
{
    // Declared before the recorder that writes to it, and so destroyed after it.
    TTEXTSINK sink;
    THANDRECORDER recorder(sink);
    // A fixed clock keeps the real time of the run out of the record.
    recorder.Clock = [] { return StartTime + 60; };
    std::mt19937_64 generator(seed);
    for (int32_t game = 1; game <= games; ++game) {
        TSEATS seats;
        if (claims)
            seats[SeatPlayer] = std::make_unique<testing::TCLAIMINGSEAT<TRANDOMSEAT>>(generator);
        else
            seats[SeatPlayer] = std::make_unique<TRANDOMSEAT>(generator);
        TENGINE engine(std::move(seats));
        if (claims)
            engine.ClaimReferee = [](const TableState& table, int32_t s) { return ClaimHolds(table, s); };
        // Gives each game its own random sequence: seed 3, game 2 uses 302. Different seeds cannot
        // meet on one value while a record holds fewer than 100 games.
        engine.Random = TRANDOM(seed * 100 + uint64_t(game));
        engine.NewGame();
        TGAMEINFO info;
        info.Seed = seed;
        info.Time = StartTime;
        recorder.StartGame(info, game);
        // Attached only after NewGame and StartGame, so the recorder knows the game's seed, time
        // and number before the engine reports anything to it, and before PlayGame so that the
        // play itself is reported.
        engine.Watcher = &recorder;
        engine.PlayGame();
    }
    return sink.Text;
}

// Drops the line ends but keeps an empty line as an empty string, so indexes go on matching the
// line numbers of the text.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Undoes Lines. Each line gets its line end, the last one too, so a joined record does not look
// cut off in the middle of a line.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + '\n';
    return text;
}

// The index of the nth line (from 0) that holds the text.
size_t NthWith(const std::vector<std::string>& lines, const std::string& text, int32_t nth = 0)
{
    // The countdown sits behind the && and so runs only on lines that hold the text. With nth 2,
    // two matches lower it to 0 and the third is returned.
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos && nth-- == 0)
            return i;
    // Marks the test as failed without stopping it; the caller goes on with index 0.
    ADD_FAILURE() << "no line holds " << text;
    return 0;
}

// The number after "key": in the line.
int32_t NumberOf(const std::string& line, const std::string& key)
{
    // The closing quote and colon are part of the pattern, so "hand" does not match "hands". The
    // first match in the line counts: "card" in a trick line gives the card that was led.
    std::smatch found;
    EXPECT_TRUE(std::regex_search(line, found, std::regex("\"" + key + "\":(-?[0-9]+)"))) << key;
    return found.empty() ? 0 : std::stoi(found[1]);
}

// Changes the same first occurrence that NumberOf reads. A line without the key comes back
// unchanged.
std::string WithNumber(const std::string& line, const std::string& key, int32_t value)
{
    return std::regex_replace(line, std::regex("\"" + key + "\":-?[0-9]+"),
                              "\"" + key + "\":" + std::to_string(value),
                              std::regex_constants::format_first_only);
}

TEST(RecordCheck, WholeGamesAsRecordedPass)
{
    for (uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        const std::string record = RecordedGames(seed, 3);
        const RecordVerdict verdict = CheckRecord(record, TraceLevels);
        EXPECT_TRUE(verdict.Sound) << verdict.Fault;
        EXPECT_EQ(verdict.Games, 3);
        int64_t deals = 0;
        // Counts the deal lines in the text itself, since the number of hands varies from game to
        // game; each match adds 1.
        for (const std::string& line : Lines(record))
            deals += line.find("\"event\":\"deal\"") != std::string::npos;
        EXPECT_EQ(verdict.Hands, deals);
    }
}

// One way to spoil a record. Holding and Nth go to NthWith to pick the line, and Spoil returns its
// replacement.
struct TSPOIL {
    const char* Name;
    // The line spoilt: the nth that holds this text.
    const char* Holding;
    int32_t Nth;
    // Returns the new line without a line end. An empty result leaves a blank line in place, so
    // the lines below keep their numbers.
    std::function<std::string(const std::string&)> Spoil;
    // What the fault says, at the spoilt line unless Later.
    const char* Says;
    // Set where the damage only shows further down; then the text of the fault is checked but not
    // its line number.
    bool Later = false;
};

TEST(RecordCheck, ARecordSpoiltAnyWayIsCaughtAtTheSpoiltLine)
{
    const std::vector<std::string> sound = Lines(RecordedGames(5, 2));
    // Seat numbers are moved modulo 4 so that they stay valid seats: winner 3 becomes 0, opener 1
    // becomes 3. The fault then has to come from the rules and not from a seat out of range.
    const TSPOIL rows[] = {
        {"a trick credited to another seat", "\"event\":\"trick\"", 13,
         [](const std::string& l) { return WithNumber(l, "winner", (NumberOf(l, "winner") + 1) % 4); },
         "the line differs from what the rules give"},
        {"a score the scoring rules do not give", "\"event\":\"score\"", 2,
         [](const std::string& l) { return WithNumber(l, "score_us", NumberOf(l, "score_us") + 10); },
         "the line differs"},
        {"a card led twice in one trick", "\"event\":\"trick\"", 4,
         [](const std::string& l) {
             // Puts the led card in place of the second play's card. The group is written "$01"
             // with two digits because the card number follows directly: card 12 gives "$0112",
             // group 1 and then 12, where "$112" would be read as group 11.
             const int32_t led = NumberOf(l, "card");
             return std::regex_replace(
                 l, std::regex("(\"plays\":\\[\\{[^}]*\\},\\{\"seat\":[0-9],\"card\":)[0-9]+"),
                 "$01" + std::to_string(led));
         },
         "the seat does not hold it"},
        {"a kitty card dealt twice", "\"event\":\"deal\"", 1,
         [](const std::string& l) {
             // Copies the first card of the first hand over the first kitty card, so that card
             // appears in two places.
             std::smatch first;
             std::regex_search(l, first, std::regex("\"hands\":\\[\\[([0-9]+)"));
             return std::regex_replace(l, std::regex("\"kitty\":\\[[0-9]+"), "\"kitty\":[" + first[1].str());
         },
         "is duplicated"},
        {"the wrong seat opening", "\"event\":\"deal\"", 3,
         [](const std::string& l) { return WithNumber(l, "opener", (NumberOf(l, "opener") + 2) % 4); },
         "opens where the turn is"},
        {"a hand numbered out of order", "\"event\":\"deal\"", 2,
         [](const std::string& l) { return WithNumber(l, "hand", NumberOf(l, "hand") + 1); },
         "is not numbered"},
        {"an end line with the other result", "\"event\":\"end\"", 0,
         [](const std::string& l) {
             return l.find("\"won\"") != std::string::npos
                        ? std::regex_replace(l, std::regex("\"won\""), "\"lost\"")
                        : std::regex_replace(l, std::regex("\"lost\""), "\"won\"");
         },
         "where its scores make it"},
        {"a damaged line", "\"event\":\"contract\"", 1, [](const std::string& l) { return l.substr(0, 20); },
         "not a JSON object"},
        {"a game numbered below the one before", "\"event\":\"game\"", 1,
         [](const std::string& l) { return WithNumber(l, "game", 1); }, "does not follow game 1"},
        {"a hand's score line lost", "\"event\":\"score\"", 1,
         [](const std::string&) { return std::string(); }, "a hand ends without its score line", true},
    };
    for (const TSPOIL& row : rows) {
        SCOPED_TRACE(row.Name);
        // A fresh copy for each row, so that the damage does not add up.
        std::vector<std::string> lines = sound;
        const size_t at = NthWith(lines, row.Holding, row.Nth);
        lines[at] = row.Spoil(lines[at]);
        // A pattern that finds nothing returns the line as it was, and the row would then test a
        // sound record.
        ASSERT_NE(lines[at], sound[at]) << "the row spoils nothing";
        const RecordVerdict verdict = CheckRecord(Joined(lines), TraceLevels);
        ASSERT_FALSE(verdict.Sound);
        EXPECT_NE(verdict.Fault.find(row.Says), std::string::npos) << verdict.Fault;
        if (!row.Later) {
            EXPECT_EQ(verdict.Fault.rfind("line " + std::to_string(at + 1) + " (", 0), 0u) << verdict.Fault;
        }
    }
}

// The last trick of a hand written instead as the player's claim of it at
// the player's turn, for a trick the other side won: a claim that did not
// hold. Empty when the player won the trick.
std::string ClaimOfALostLastTrick(const std::string& trickLine)
{
    qz7::JsonValue trick;
    std::string error;
    // A line that does not parse also gives an empty result.
    if (!qz7::ParseJson(trickLine, trick, error) || SideOf(NumberOf(trickLine, "winner")) == SideUs)
        return {};
    std::string plays, hands[4];
    bool before = true;
    for (const qz7::JsonValue& play : trick.Find("plays")->Items) {
        const int32_t seat = static_cast<int32_t>(play.Find("seat")->Number);
        const int32_t card = static_cast<int32_t>(play.Find("card")->Number);
        // Turns false at the player's seat and stays so. If seats 2, 3, 0 and 1 play in that
        // order, the cards of 2 and 3 stay on the table, while 0 and 1 get theirs back in hand.
        before = before && seat != SeatPlayer;
        if (before)
            plays += std::string(plays.empty() ? "" : ",") + "{\"seat\":" + std::to_string(seat) +
                     ",\"card\":" + std::to_string(card) + "}";
        else
            hands[seat] = std::to_string(card);
    }
    // The trick number is fixed at 10 with one trick claimed, so the line passed in must be a
    // hand's tenth trick.
    return "{\"event\":\"claim\",\"game\":" + std::to_string(NumberOf(trickLine, "game")) +
           ",\"hand\":" + std::to_string(NumberOf(trickLine, "hand")) +
           ",\"seat\":0,\"trick\":10,\"leader\":" + std::to_string(NumberOf(trickLine, "leader")) +
           ",\"plays\":[" + plays + "],\"hands\":[[" + hands[0] + "],[" + hands[1] + "],[" + hands[2] +
           "],[" + hands[3] + "]],\"side\":0,\"tricks\":1}";
}

// Claims as recorded pass, misère ones among them; a claim spoilt is caught
// at its line, and so is a claim the other side could have beaten.
TEST(RecordCheck, ClaimsAsRecordedPassAndASpoiltOrUnsoundOneIsCaught)
{
    const std::vector<std::string> sound = Lines(RecordedGames(3, 3, true));
    int32_t claims = 0, misere = 0;
    bool inMisere = false;
    for (const std::string& line : sound) {
        if (line.find("\"event\":\"deal\"") != std::string::npos)
            inMisere = false;
        // Stays set until the next deal, so a claim made later in the same hand is counted as a
        // misère claim.
        inMisere = inMisere || line.find("\"misere\":true}") != std::string::npos;
        if (line.find("\"event\":\"claim\"") != std::string::npos) {
            ++claims;
            misere += inMisere;
        }
    }
    // The rows below reach for the third claim (Nth 2), so at least three are needed.
    ASSERT_GE(claims, 3);
    ASSERT_GE(misere, 1) << "no claim in a misère hand";
    const RecordVerdict verdict = CheckRecord(Joined(sound), TraceLevels);
    EXPECT_TRUE(verdict.Sound) << verdict.Fault;
    const TSPOIL rows[] = {
        {"the claimed tricks credited to the other side", "\"event\":\"claim\"", 1,
         [](const std::string& l) { return WithNumber(l, "side", 1 - NumberOf(l, "side")); },
         "the line differs from what the rules give"},
        {"a claim of more tricks than were left", "\"event\":\"claim\"", 2,
         [](const std::string& l) { return WithNumber(l, "tricks", NumberOf(l, "tricks") + 1); },
         "the line differs from what the rules give"},
    };
    for (const TSPOIL& row : rows) {
        SCOPED_TRACE(row.Name);
        std::vector<std::string> lines = sound;
        const size_t at = NthWith(lines, row.Holding, row.Nth);
        lines[at] = row.Spoil(lines[at]);
        const RecordVerdict spoilt = CheckRecord(Joined(lines), TraceLevels);
        ASSERT_FALSE(spoilt.Sound);
        EXPECT_NE(spoilt.Fault.find(row.Says), std::string::npos) << spoilt.Fault;
        EXPECT_EQ(spoilt.Fault.rfind("line " + std::to_string(at + 1) + " (", 0), 0u) << spoilt.Fault;
    }
    // Recorded without claims, so that the hands are played out to a tenth trick that can be
    // rewritten.
    std::vector<std::string> lines = Lines(RecordedGames(5, 2));
    size_t at = 0;
    std::string claim;
    // Assigns at for each last trick it tries and stops at the first usable one, so at ends on the
    // line the claim was made from.
    for (size_t i = 0; i < lines.size() && claim.empty(); ++i)
        if (lines[i].find("\"event\":\"trick\"") != std::string::npos && NumberOf(lines[i], "trick") == 10)
            claim = ClaimOfALostLastTrick(lines[at = i]);
    ASSERT_FALSE(claim.empty()) << "the player's side won every last trick";
    lines[at] = claim;
    const RecordVerdict unsound = CheckRecord(Joined(lines), TraceLevels);
    ASSERT_FALSE(unsound.Sound);
    EXPECT_NE(unsound.Fault.find("but the other side can take a trick"), std::string::npos) << unsound.Fault;
    EXPECT_EQ(unsound.Fault.rfind("line " + std::to_string(at + 1) + " (", 0), 0u) << unsound.Fault;
}

TEST(RecordCheck, ARecordCutInsideAHandIsCaught)
{
    const std::string record = RecordedGames(6, 1);
    const std::vector<std::string> lines = Lines(record);
    const size_t trick = NthWith(lines, "\"event\":\"trick\"", 5);
    // Keeps the sixth trick line whole, line end included, so the fault is the unfinished hand and
    // not a broken line.
    const std::string cut = Joined(std::vector<std::string>(lines.begin(), lines.begin() + long(trick) + 1));
    EXPECT_NE(CheckRecord(cut, TraceLevels).Fault.find("the file ends inside a hand"), std::string::npos);
    // Takes off the final line end and a few characters before it, which leaves the last line
    // incomplete.
    const std::string midLine = record.substr(0, record.size() - 5);
    EXPECT_NE(CheckRecord(midLine, TraceLevels).Fault.find("the file was cut off"), std::string::npos);
}

// A computer seat's first bid turned into no trumps at the same level, which
// is still above the bids before it.
TEST(RecordCheck, OnlyASeatNamedNormalIsHeldToTheComputerRulesBids)
{
    std::vector<std::string> lines = Lines(RecordedGames(7, 2));
    // Skips the first entry of bids and wants a suit, 0 to 3, not passed, in the second, which is
    // taken as seat 1's own bid.
    const std::regex bid1(
        "\"event\":\"bid\",\"game\":[0-9]+,\"hand\":[0-9]+,\"seat\":1,\"bids\":\\[\\{[^}]*\\},"
        "\\{\"suit\":[0-3],\"tricks\":([0-9]+),\"passed\":false");
    // The line count stands for "not found" and also ends the search at the first match.
    size_t at = lines.size();
    for (size_t i = 0; i < lines.size() && at == lines.size(); ++i)
        if (std::regex_search(lines[i], bid1))
            at = i;
    ASSERT_LT(at, lines.size()) << "seat 1 never bid a suit";
    // "$014" is group 1 followed by the digit 4, the value for no trumps. The number of tricks is
    // left alone.
    lines[at] = std::regex_replace(
        lines[at], std::regex("(\"seat\":1,\"bids\":\\[\\{[^}]*\\},\\{\"suit\":)[0-3]"), "$014");
    // Walks up to the game line that governs this bid; it relies on one standing above it.
    const size_t game = [&] {
        size_t g = at;
        while (lines[g].find("\"event\":\"game\"") == std::string::npos)
            --g;
        return g;
    }();
    struct TLEVELROW {
        const char* Level;
        bool CaughtThere;
    };
    for (const TLEVELROW& row :
         {TLEVELROW{"normal", true}, TLEVELROW{"expert", false}, TLEVELROW{"computer", false}}) {
        SCOPED_TRACE(row.Level);
        std::vector<std::string> named = lines;
        // Only seat 1's level differs between the rows. TraceLevels stays "normal" throughout, so
        // a different outcome can only come from the game line.
        named[game] = std::regex_replace(named[game], std::regex("\"levels\":\\[[^\\]]*\\]"),
                                         std::string("\"levels\":[\"player\",\"") + row.Level +
                                             "\",\"normal\",\"normal\"]");
        const RecordVerdict verdict = CheckRecord(Joined(named), TraceLevels);
        // Even where the bid is allowed, the lines after it were recorded for the suit bid, so the
        // record must still fail further down.
        ASSERT_FALSE(verdict.Sound) << "the bid changes what follows it";
        const bool there = verdict.Fault.rfind("line " + std::to_string(at + 1) + " (", 0) == 0;
        EXPECT_EQ(there, row.CaughtThere) << verdict.Fault;
        if (row.CaughtThere) {
            EXPECT_NE(verdict.Fault.find("no computer may make"), std::string::npos) << verdict.Fault;
        }
    }
}

} // namespace
} // namespace carrowby::sim
