// The hand records: a whole game played headless is recorded hand by hand,
// read back whole, counted as a recount counts it, survives a cut at any byte
// and a rotation, and skips damaged lines without losing what follows.

#include "game/records/HandRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "game/analysis/Claim.h"
#include "game/flow/Engine.h"
#include "game/flow/GameState.h"
#include "lib/core/SafeFile.h"
#include "lib/data/Json.h"
#include "tests/game/flow/ClaimingSeat.h"

namespace carrowby {
namespace {
namespace fs = std::filesystem;

// A sink that keeps each hand's lines apart, as the recorder handed them over.
class TLISTSINK : public TRECORDSINK {
public:
    std::vector<std::string> Hands;
    std::vector<bool> NewGame;
    void AppendHand(std::string_view lines, bool newGame) override
    {
        Hands.emplace_back(lines);
        NewGame.push_back(newGame);
    }
};

class TEMPFOLDER {
public:
    TEMPFOLDER()
    {
        std::string pattern = (fs::temp_directory_path() / "records-XXXXXX").string();
        Path = mkdtemp(pattern.data());
    }
    ~TEMPFOLDER()
    {
        std::error_code error;
        fs::remove_all(Path, error);
    }
    fs::path Path;
};

// One whole game by the computer rules in all four seats, recorded to sink;
// the statistics as a live count over the engine's own state says them.
// With claims, seat 0 claims as TCLAIMINGSEAT does and the solver referees.
TSTATISTICS PlayRecordedGame(uint64_t seed, TRECORDSINK& sink, int64_t gameNumber = 1, bool claims = false)
{
    TSEATS seats;
    if (claims)
        seats[SeatPlayer] = std::make_unique<testing::TCLAIMINGSEAT<TCOMPUTERSEAT>>();
    TENGINE engine(std::move(seats));
    if (claims)
        engine.ClaimReferee = [](const TableState& table, int32_t seat) { return ClaimHolds(table, seat); };
    engine.Random = TRANDOM(seed);
    engine.NewGame();
    THANDRECORDER recorder(sink);
    recorder.Clock = [] { return int64_t(1767225600); };
    TGAMEINFO info;
    info.Seed = seed;
    info.Time = 1767225600;
    recorder.StartGame(info, gameNumber);
    engine.Watcher = &recorder;
    TSTATISTICS live;
    int32_t us = 0, them = 0;
    // Hand by hand, each counted as it ends; the computers never throw a
    // hand in, so every hand is scored.
    GameStop stop;
    do {
        stop = engine.PlayGame({.Hands = 1});
        live.CountHand(engine.Table, engine.LastScore, us, them);
        us = engine.ScoreUs;
        them = engine.ScoreThem;
    } while (stop.Why == StopReason::HandLimit);
    EXPECT_EQ(stop.Why, StopReason::GameOver);
    ++live.Games;
    live.Won += stop.Result == Outcome::Won;
    live.Lost += stop.Result == Outcome::Lost;
    return live;
}

std::string Joined(const std::vector<std::string>& parts)
{
    std::string all;
    for (const std::string& part : parts)
        all += part;
    return all;
}

TEST(HandRecords, AWholeGameIsRecordedHandByHandAndCountsAsARecount)
{
    for (uint64_t seed : {1u, 2u, 7u, 40u}) {
        TLISTSINK sink;
        const TSTATISTICS live = PlayRecordedGame(seed, sink);
        ASSERT_FALSE(sink.Hands.empty());
        EXPECT_TRUE(sink.NewGame.front());
        for (size_t h = 1; h < sink.NewGame.size(); ++h)
            EXPECT_FALSE(sink.NewGame[h]);
        // Each hand is whole lines, the first opens the game and the last ends it.
        for (const std::string& hand : sink.Hands)
            EXPECT_EQ(hand.back(), '\n');
        EXPECT_EQ(sink.Hands.front().rfind("{\"event\":\"game\",\"game\":1,\"seed\":" + std::to_string(seed) +
                                               ",\"limit\":460,\"stream\":",
                                           0),
                  0u);
        EXPECT_NE(sink.Hands.back().find("{\"event\":\"end\",\"game\":1,"), std::string::npos);
        const TRECORD record = ParseRecord(Joined(sink.Hands));
        EXPECT_TRUE(record.Warnings.empty()) << record.Warnings.front();
        EXPECT_EQ(record.Hands.size(), sink.Hands.size());
        EXPECT_EQ(record.LastGame, 1);
        EXPECT_EQ(record.Totals, live) << "seed " << seed;
        EXPECT_EQ(record.Totals.Games, 1);
        for (const TRECORDEDHAND& hand : record.Hands) {
            // Each hand carries its game's start, for the hand history's dates.
            EXPECT_EQ(hand.Time, 1767225600);
            EXPECT_FALSE(hand.Practice);
        }
        for (const TRECORDEDHAND& hand : record.Hands)
            if (!hand.Mulligan) {
                EXPECT_EQ(
                    std::count_if(hand.Lines.begin(), hand.Lines.end(),
                                  [](const std::string& l) { return l.find("\"event\":\"trick\"") < 12; }),
                    10);
            }
    }
}

// The lines of a hand are the simulator's: the same writer makes both, so a
// hand's deal, bids and tricks carry the trace's keys in the trace's order.
TEST(HandRecords, HandLinesCarryTheTraceSchema)
{
    TLISTSINK sink;
    PlayRecordedGame(3, sink);
    const TRECORD record = ParseRecord(Joined(sink.Hands));
    ASSERT_FALSE(record.Hands.empty());
    const std::vector<std::string>& lines = record.Hands.front().Lines;
    EXPECT_EQ(lines.front().rfind("{\"event\":\"deal\",\"game\":1,\"hand\":1,\"opener\":0,\"hands\":[[", 0),
              0u);
    EXPECT_EQ(lines[1].rfind("{\"event\":\"bid\",\"game\":1,\"hand\":1,\"seat\":", 0), 0u);
    EXPECT_EQ(lines.back().rfind("{\"event\":\"score\",\"game\":1,\"hand\":1,\"tricks_won\":[", 0), 0u);
}

int32_t IntAt(const qz7::JsonValue& line, const char* key)
{
    int32_t value = -1;
    const qz7::JsonValue* found = line.Find(key);
    EXPECT_TRUE(found && found->AsInt(value)) << key;
    return value;
}

// A claimed hand's record is whole and checkable: its trick lines, then the
// claim with the trick under way and every card still held, then the
// score; each of the forty cards in play appears once among them, and the
// claimed tricks make up the ten.
TEST(HandRecords, AClaimStandsInPlaceOfTheTricksLeftWithEveryCardAccountedFor)
{
    int32_t claims = 0;
    for (uint64_t seed : {1u, 2u, 3u}) {
        TLISTSINK sink;
        const TSTATISTICS live = PlayRecordedGame(seed, sink, 1, true);
        const TRECORD record = ParseRecord(Joined(sink.Hands));
        EXPECT_TRUE(record.Warnings.empty()) << record.Warnings.front();
        EXPECT_EQ(record.Totals, live) << "seed " << seed;
        for (const TRECORDEDHAND& hand : record.Hands) {
            std::vector<qz7::JsonValue> lines(hand.Lines.size());
            std::string error;
            for (size_t i = 0; i < lines.size(); ++i)
                ASSERT_TRUE(qz7::ParseJson(hand.Lines[i], lines[i], error)) << error;
            const auto claim = std::find_if(lines.begin(), lines.end(), [](const qz7::JsonValue& l) {
                return l.Find("event")->Text == "claim";
            });
            if (claim == lines.end())
                continue;
            ++claims;
            SCOPED_TRACE(hand.Lines[claim - lines.begin()]);
            ASSERT_EQ(claim + 1, lines.end() - 1) << "the score follows the claim";
            std::array<int32_t, CardCount> seen{};
            int32_t tricks = 0;
            std::array<int32_t, 2> won{};
            for (auto line = lines.begin(); line != claim; ++line) {
                if (line->Find("event")->Text != "trick")
                    continue;
                ++tricks;
                ++won[IntAt(*line, "winner") & 1];
                for (const qz7::JsonValue& play : line->Find("plays")->Items)
                    ++seen[IntAt(play, "card")];
            }
            EXPECT_EQ(IntAt(*claim, "seat"), SeatPlayer);
            EXPECT_EQ(IntAt(*claim, "trick"), tricks + 1);
            EXPECT_EQ(IntAt(*claim, "tricks"), 10 - tricks);
            const qz7::JsonValue* plays = claim->Find("plays");
            if (!plays->Items.empty()) {
                EXPECT_EQ(IntAt(plays->Items.front(), "seat"), IntAt(*claim, "leader"));
            }
            for (const qz7::JsonValue& play : plays->Items)
                ++seen[IntAt(play, "card")];
            for (const qz7::JsonValue& held : claim->Find("hands")->Items)
                for (const qz7::JsonValue& card : held.Items)
                    ++seen[static_cast<size_t>(card.Number)];
            EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 40);
            EXPECT_EQ(std::count(seen.begin(), seen.end(), 0), 3) << "the discards or the kitty";
            const int32_t side = IntAt(*claim, "side");
            won[side] += 10 - tricks;
            const qz7::JsonValue* scored = lines.back().Find("tricks_won");
            EXPECT_EQ(scored->Items[0].Number, won[0]);
            EXPECT_EQ(scored->Items[1].Number, won[1]);
        }
    }
    EXPECT_GT(claims, 0) << "no claim held in these games";
}

TEST(HandRecords, ACutAtAnyByteLosesAtMostTheLastHand)
{
    TLISTSINK sink;
    PlayRecordedGame(5, sink);
    ASSERT_GE(sink.Hands.size(), 3u);
    // Two hands: every byte of the first (with the game's line) and of the
    // lines around the second's start, and every 5th byte of the rest of it;
    // cutting all of both takes too long with the sanitizers for no more cover.
    const std::vector<std::string> hands(sink.Hands.begin(), sink.Hands.begin() + 2);
    const std::string whole = Joined(hands);
    const TRECORD full = ParseRecord(whole);
    ASSERT_EQ(full.Hands.size(), 2u);
    size_t handsWhole = 0;
    size_t handEnd = hands[0].size();
    const size_t boundaryEnd = hands[0].size() + 600;
    for (size_t cut = 0; cut <= whole.size(); cut += cut < boundaryEnd || cut + 50 > whole.size() ? 1 : 5) {
        while (handsWhole < hands.size() && cut >= handEnd) {
            ++handsWhole;
            if (handsWhole < hands.size())
                handEnd += hands[handsWhole].size();
        }
        const TRECORD part = ParseRecord(std::string_view(whole).substr(0, cut));
        // A cut just before a hand's last newline leaves that hand whole.
        ASSERT_GE(part.Hands.size(), handsWhole) << "cut at byte " << cut;
        ASSERT_LE(part.Hands.size(), handsWhole + 1) << "cut at byte " << cut;
        for (size_t h = 0; h < part.Hands.size(); ++h)
            ASSERT_EQ(part.Hands[h].Lines, full.Hands[h].Lines) << "cut at byte " << cut;
        if (part.Hands.size() == handsWhole && cut > 0 && cut < whole.size() && whole[cut] != '\n' &&
            whole[cut - 1] != '\n') {
            ASSERT_FALSE(part.Warnings.empty()) << "cut at byte " << cut;
        }
    }
}

// Damaged lines anywhere: each row's line replaces the second hand's third
// line; a hand with a damaged line is left out, and the hands around it stay.
TEST(HandRecords, DamagedLinesAreSkippedAndTheRestKept)
{
    struct Row {
        const char* Name;
        const char* Line;
        size_t HandsKept; // of the first three
    };
    const Row rows[] = {
        {"not JSON", "{\"event\":\"bid\",\"gam", 2},
        {"binary", "\x01\x02\xff\xfe", 2},
        {"an array", "[1,2,3]", 2},
        {"a totals line mid-file", "{\"event\":\"totals\",\"last_game\":1}", 2},
        {"another game's line", "{\"event\":\"game\",\"game\":2}", 2},
        {"a malformed contract",
         "{\"event\":\"contract\",\"game\":1,\"hand\":2,\"trump\":9,\"tricks\":6,\"declarer\":0,\"misere\":"
         "false}",
         2},
        {"a malformed score", "{\"event\":\"score\",\"game\":1,\"hand\":2,\"score_us\":\"x\"}", 2},
        {"an empty line", "", 3},
    };
    TLISTSINK sink;
    PlayRecordedGame(9, sink);
    ASSERT_GE(sink.Hands.size(), 3u);
    for (const Row& row : rows) {
        std::vector<std::string> lines;
        for (size_t h = 0; h < 3; ++h) {
            std::istringstream in(sink.Hands[h]);
            std::vector<std::string> handLines;
            for (std::string line; std::getline(in, line);)
                handLines.push_back(line);
            if (h == 1)
                handLines[2] = row.Line;
            lines.insert(lines.end(), handLines.begin(), handLines.end());
        }
        std::string text;
        for (const std::string& line : lines)
            text += line + '\n';
        const TRECORD record = ParseRecord(text);
        EXPECT_EQ(record.Hands.size(), row.HandsKept) << row.Name;
        if (row.HandsKept < 3) {
            EXPECT_FALSE(record.Warnings.empty()) << row.Name;
        }
        EXPECT_EQ(record.Hands.back().Number, 3) << row.Name;
    }
}

TEST(RecordFile, AppendsKeepADamagedTailApartAndRotateWithTheirTotals)
{
    TEMPFOLDER folder;
    // Past 1 byte, every new game starts a new file.
    TRECORDFILE file(folder.Path / "carrowby", 1);
    TSTATISTICS sum;
    for (int64_t game = 1; game <= 3; ++game) {
        TLISTSINK sink;
        const TSTATISTICS live = PlayRecordedGame(game, sink, game);
        for (size_t h = 0; h < sink.Hands.size(); ++h)
            file.Append(sink.Hands[h], sink.NewGame[h]);
        sum.Games += live.Games;
        sum.Won += live.Won;
        sum.Lost += live.Lost;
        sum.Hands += live.Hands;
        sum.PassedOut += live.PassedOut;
        for (int32_t side = 0; side < 2; ++side) {
            sum.Points[side] += live.Points[side];
            sum.MisereBid[side] += live.MisereBid[side];
            sum.MisereMade[side] += live.MisereMade[side];
            for (int32_t level = 0; level < 5; ++level)
                for (int32_t suit = 0; suit < 5; ++suit) {
                    sum.Bid[side][level][suit] += live.Bid[side][level][suit];
                    sum.Made[side][level][suit] += live.Made[side][level][suit];
                }
        }
    }
    const TRECORD record = file.Read();
    EXPECT_TRUE(record.Warnings.empty());
    EXPECT_EQ(record.Totals, sum);
    EXPECT_EQ(record.LastGame, 3);
    EXPECT_TRUE(fs::exists(file.RotatedPath()));
    // The rotated file keeps the game before the last for the hand history.
    const std::vector<TRECORDEDHAND> older = file.RotatedHands();
    ASSERT_FALSE(older.empty());
    EXPECT_EQ(older.front().Game, 2);
    EXPECT_EQ(older.back().Game, 2);
    ASSERT_FALSE(record.Hands.empty());
    EXPECT_EQ(record.Hands.front().Game, 3);

    // A file cut mid-line: the damaged line is skipped, the next hand is whole.
    file = TRECORDFILE(folder.Path / "carrowby");
    std::string text = qz7::ReadSmallFile(file.Path().string(), MaxRecordBytes);
    text.resize(text.size() - 7);
    qz7::WriteFileSafely(file.Path().string(), text);
    TLISTSINK sink;
    PlayRecordedGame(11, sink, 4);
    file.Append(sink.Hands.front(), true);
    const TRECORD after = file.Read();
    EXPECT_FALSE(after.Warnings.empty());
    ASSERT_FALSE(after.Hands.empty());
    EXPECT_EQ(after.Hands.back().Game, 4);
    EXPECT_EQ(after.Hands.back().Number, 1);
}

// A crash between the rotation's rename and its first write leaves the
// rotated file alone; the next hand starts the new file with its totals.
TEST(RecordFile, AFileLeftOnlyAsTheRotatedOneKeepsItsTotals)
{
    TEMPFOLDER folder;
    TRECORDFILE file(folder.Path);
    TLISTSINK sink;
    const TSTATISTICS live = PlayRecordedGame(21, sink);
    for (size_t h = 0; h < sink.Hands.size(); ++h)
        file.Append(sink.Hands[h], sink.NewGame[h]);
    fs::rename(file.Path(), file.RotatedPath());
    TLISTSINK next;
    PlayRecordedGame(22, next, 2);
    file.Append(next.Hands.front(), true);
    const TRECORD record = file.Read();
    EXPECT_EQ(record.Before, live);
    EXPECT_EQ(record.LastGame, 2);
}

TEST(RecordFile, ResetRemovesTheRecordsAndTheirTotals)
{
    TEMPFOLDER folder;
    TRECORDFILE file(folder.Path, 1);
    TLISTSINK sink;
    PlayRecordedGame(4, sink);
    for (size_t h = 0; h < sink.Hands.size(); ++h)
        file.Append(sink.Hands[h], sink.NewGame[h]);
    file.Reset();
    EXPECT_EQ(file.Read().Totals, TSTATISTICS{});
    EXPECT_EQ(file.Read().LastGame, 0);
}

// The record emptied under a game in progress (the statistics reset), between
// two hands or in the middle of one, by the recorder itself or through the
// progress a saved game keeps: the rest of the game still reads as a game of
// its own, first line, hands and last line, and counts as one.
TEST(HandRecords, AGameGoesOnIntoARecordEmptiedUnderIt)
{
    struct Row {
        const char* Name;
        // The reset comes after this many steps of the second hand (0:
        // before its deal).
        int32_t AfterEvents;
        bool ThroughSavedProgress;
    };
    const Row rows[] = {
        {"between hands", 0, false},
        {"after the deal", 1, false},
        {"mid-hand, through the saved progress", 3, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TEMPFOLDER folder;
        TFILESINK sink(folder.Path);
        THANDRECORDER recorder(sink);
        TENGINE engine;
        engine.Random = TRANDOM(31);
        engine.NewGame();
        recorder.StartGame(TGAMEINFO{}, 1);
        engine.Watcher = &recorder;
        int32_t hands = 0, steps = 0;
        bool emptied = false;
        // One step of the game loop a call: the deal, the bidding, the
        // discard, the play of a hand.
        const PlayLimits oneStep{.StopWhen = [](const GAMESTATE&) { return true; }};
        for (GameStop stop{StopReason::StopAsked}; stop.Why == StopReason::StopAsked;) {
            if (!emptied && hands == 1 && steps == row.AfterEvents) {
                sink.File.Reset();
                if (row.ThroughSavedProgress) {
                    THANDRECORDER::TPROGRESS progress = recorder.Progress();
                    RecordEmptied(progress);
                    recorder.Restore(progress);
                } else {
                    recorder.RecordEmptied();
                }
                emptied = true;
            }
            stop = engine.PlayGame(oneStep);
            steps += hands == 1;
            // A hand has ended: the next deal is due, or the game is over.
            if (engine.Phase == PhaseDeal || stop.Why == StopReason::GameOver)
                ++hands;
        }
        ASSERT_TRUE(emptied);
        const TRECORD record = sink.File.Read();
        EXPECT_TRUE(record.Warnings.empty()) << record.Warnings.front();
        EXPECT_EQ(record.Totals.Games, 1) << "the game's last line counts it";
        ASSERT_FALSE(record.Hands.empty());
        EXPECT_EQ(record.Hands.front().Number, 2) << "the hand in progress at the reset is kept whole";
        EXPECT_EQ(static_cast<int32_t>(record.Hands.size()), hands - 1);
        const std::string text = qz7::ReadSmallFile(sink.File.Path().string(), MaxRecordBytes);
        EXPECT_EQ(text.rfind("{\"event\":\"game\",\"game\":1,", 0), 0u) << text.substr(0, 80);
    }
}

} // namespace
} // namespace carrowby
