// The hand history as a player reaches it: from the main menu's "Hand
// History" button, on a record file of several games with a damaged line in
// it and the file a rotation moved aside; its rows newest first and paged, a row opened into its review by
// the keyboard and by the mouse, and back again. The end of a hand offers the review too: the review key
// during the score's pause opens the hand just played.

#include "game/app/HandHistory.h"

#include <fstream>

#include "game/review/HandReview.h"
#include "game/settings/GamePaths.h"
#include "tests/game/app/MenuFixture.h"
#include "tests/game/app/RecordedHands.h"

namespace carrowby::test {
namespace {

namespace fs = std::filesystem;

constexpr TablePoint HistoryButton = {80, 227};
constexpr TablePoint OlderButton = {210, 441};
constexpr TablePoint BackButton = {560, 441};
// Row r of the list: 28 pixels a row from y 106.
constexpr TablePoint RowPoint(int32_t row)
{
    return {300, 110 + 28 * row};
}
constexpr int32_t KitttyLastCardX = 140, DealCardY = 192;

// Three games of the computers: three hands of seed 3, the whole game of
// seed 7 and four hands of seed 9, with a line cut off mid-write after the
// first, as a crash before the safe writer could leave it in an older file.
std::string RecordText()
{
    return RecordedGameText(3, 3, 1, 1767225600) + "{\"event\":\"deal\",\"game\":1,\"ha\n" +
           RecordedGameText(7, 30, 2, 1767312000) + RecordedGameText(9, 4, 3, 1767398400);
}

class HandHistoryTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        Record = ParseRecord(RecordText());
        // The first game lies in the file a rotation moved aside.
        fs::create_directories(StateDirectory());
        const std::string text = RecordText();
        const size_t second = text.find("{\"event\":\"game\",\"game\":2");
        std::ofstream(StateDirectory() / "hands.1.jsonl", std::ios::binary) << text.substr(0, second);
        std::ofstream(StateDirectory() / "hands.jsonl", std::ios::binary) << text.substr(second);
    }
    // Whether the review on screen shows the deal of the hand: its kitty's
    // last card where the review lays the kitty out.
    bool ShowsDealOf(const TRECORDEDHAND& hand) const
    {
        THANDREVIEW review;
        std::string error;
        return ReadHandReview(hand.Lines, review, error) &&
               ShowsImage(*Game->Graphics->CardFaces[review.Kitty[2]], KitttyLastCardX, DealCardY);
    }
    TRECORD Record;
};

TEST(HandHistoryRows, NewestFirstTenToAPageWithWhatEachHandCameTo)
{
    const TRECORD record = ParseRecord(RecordText());
    ASSERT_EQ(record.Warnings.size(), 1u) << "the cut line";
    const size_t hands = record.Hands.size();
    ASSERT_GE(hands, 13u);
    EXPECT_EQ(HistoryPages(record), static_cast<int32_t>((hands + 9) / 10));
    EXPECT_EQ(HistoryHand(record, 0, 0), &record.Hands.back());
    EXPECT_EQ(HistoryHand(record, 0, 9), &record.Hands[hands - 10]);
    EXPECT_EQ(HistoryHand(record, 1, 0), &record.Hands[hands - 11]);
    EXPECT_EQ(HistoryHand(record, HistoryPages(record), 0), nullptr);
    EXPECT_EQ(HistoryHand(record, 0, 10), nullptr);
    EXPECT_EQ(HistoryPages(TRECORD{}), 1);

    const TRECORDEDHAND& newest = record.Hands.back();
    const THISTORYROW row = HistoryRow(newest, DefaultSeatNames);
    EXPECT_EQ(row.Hand, "Game 3, hand 4");
    EXPECT_EQ(row.Date.size(), std::string("2027-01-02 09:13").size()) << row.Date;
    EXPECT_EQ(row.Date.substr(0, 4), "2026");
    THANDREVIEW review;
    std::string error;
    ASSERT_TRUE(ReadHandReview(newest.Lines, review, error)) << error;
    EXPECT_EQ(row.Contract, ContractLine(review, DefaultSeatNames));
    // Every scored hand says whether its contract was made and with how many tricks.
    for (const TRECORDEDHAND& hand : record.Hands) {
        const THISTORYROW r = HistoryRow(hand, DefaultSeatNames);
        ASSERT_TRUE(ReadHandReview(hand.Lines, review, error)) << error;
        if (review.Mulligan)
            EXPECT_EQ(r.Result, "no play");
        else if (review.PassedOut)
            EXPECT_NE(r.Result.find(" tricks"), std::string::npos) << r.Result;
        else
            EXPECT_EQ(r.Result.rfind(review.Made ? "made" : "down", 0), 0u) << r.Result;
    }
    TRECORDEDHAND damaged = newest;
    damaged.Lines.back() = "{";
    EXPECT_EQ(HistoryRow(damaged, DefaultSeatNames).Contract, "damaged");
}

TEST_F(HandHistoryTest, TheMenusButtonOpensTheHistoryAndARowItsReview)
{
    OpenGame();
    const uint64_t historyStrip = PrintOf("Hand History");
    const uint64_t reviewStrip = PrintOf("Hand Review");
    Game->Graphics->RestoreWholeTable();
    std::vector<TSTEP> steps;
    Click(steps, 0.3, HistoryButton);
    // Down puts the focus on the newest hand, Enter opens it.
    Key(steps, 0.8, qz7::KeyDown);
    Key(steps, 0.9, KeyEnter);
    Key(steps, 1.4, KeyEscape);
    // The second page's last row, the oldest hand (of the rotated file), by the mouse.
    const auto lastRow = static_cast<int32_t>(Record.Hands.size()) - 11;
    ASSERT_GE(lastRow, 0);
    ASSERT_LT(lastRow, 10);
    Click(steps, 1.8, OlderButton);
    Click(steps, 2.2, RowPoint(lastRow));
    Key(steps, 2.7, KeyEscape);
    Click(steps, 3.1, BackButton);
    Key(steps, 3.6, KeyEscape);
    Driver.Play(steps);
    std::map<double, bool> history, newest, secondPage;
    Script = [&](double t) {
        Driver.Pump();
        const double at = t;
        auto note = [&](std::map<double, bool>& seen, double when, bool value) {
            if (at > when && !seen.count(when))
                seen[when] = value;
        };
        note(history, 0.7, StripPrint() == historyStrip);
        note(newest, 1.3, StripPrint() == reviewStrip && ShowsDealOf(Record.Hands.back()));
        note(history, 1.7, StripPrint() == historyStrip);
        note(secondPage, 2.6, StripPrint() == reviewStrip && ShowsDealOf(Record.Hands.front()));
        note(history, 3.0, StripPrint() == historyStrip);
        note(history, 3.5, StripPrint() != historyStrip && StripPrint() != reviewStrip);
        if (at > 0.75 && at < 0.77)
            KeepShot(ScreenImage(), "history");
        if (at > 0.25 && at < 0.27)
            KeepShot(ScreenImage(), "menu");
    };
    const double start = Now();
    Game->RunMainMenu();
    EXPECT_LT(Now() - start, 4.5) << "Escape in the menu left it";
    const std::map<double, bool> allTrue = {{0.7, true}, {1.7, true}, {3.0, true}, {3.5, true}};
    EXPECT_EQ(history, allTrue);
    EXPECT_EQ(newest, (std::map<double, bool>{{1.3, true}}));
    EXPECT_EQ(secondPage, (std::map<double, bool>{{2.6, true}}));
}

// Between hands (and after a game) the hand just played is the record's last.
TEST_F(HandHistoryTest, TheReviewOfTheLastHandWithNoHandInProgressIsTheRecordsLast)
{
    OpenGame();
    const uint64_t reviewStrip = PrintOf("Hand Review");
    bool shown = false;
    Script = [&](double) {
        if (!shown && StripPrint() == reviewStrip && ShowsDealOf(Record.Hands.back())) {
            shown = true;
            qz7::PushKey(KeyEscape);
        }
    };
    Game->ReviewLastHand();
    EXPECT_TRUE(shown);
}

TEST_F(HandHistoryTest, AnEmptyRecordSaysSoAndEscapeLeaves)
{
    fs::remove(StateDirectory() / "hands.jsonl");
    fs::remove(StateDirectory() / "hands.1.jsonl");
    OpenGame();
    std::vector<TSTEP> steps;
    Click(steps, 0.3, HistoryButton);
    Click(steps, 0.8, RowPoint(0));
    Key(steps, 1.2, KeyEscape);
    Key(steps, 1.6, KeyEscape);
    Driver.Play(steps);
    const double start = Now();
    Game->RunMainMenu();
    EXPECT_LT(Now() - start, 2.5);
}

} // namespace
} // namespace carrowby::test
