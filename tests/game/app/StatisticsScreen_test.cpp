// The statistics screen from the main menu, over a record written by whole
// games: its figures are the record's own count, its reset asks first in a
// stone box on the table that the keys answer as well as the mouse, and a
// reset under a game in progress keeps that game's hands readable; and
// "Start New Game" over a game in progress asks first in the same way.

#include "game/app/StatisticsScreen.h"

#include <filesystem>

#include "game/flow/Engine.h"
#include "game/records/HandRecords.h"
#include "game/settings/GamePaths.h"
#include "tests/game/app/MenuFixture.h"

namespace carrowby::test {
namespace {

namespace fs = std::filesystem;

constexpr int32_t KeyTab = 9;
constexpr TablePoint StatisticsButton = {80, 192};
constexpr TablePoint ResetButton = {560, 440};
constexpr TablePoint ContinueButton = {320, 440};

TEST(StatisticsPage, WritesEachContractAsMadeOfDeclaredAndThePointsAHand)
{
    TSTATISTICS s;
    s.Games = 5;
    s.Won = 3;
    s.Lost = 2;
    s.Hands = 40;
    s.PassedOut = 2;
    s.Bid[0][1][3] = 4; // seven hearts, the player's side
    s.Made[0][1][3] = 3;
    s.Bid[1][4][4] = 1; // ten no trumps, the opponents
    s.MisereBid[0] = 2;
    s.MisereMade[0] = 1;
    s.Points[0] = 500;
    s.Points[1] = -130;
    const TSTATISTICSPAGE page = StatisticsPage(s);
    EXPECT_EQ(page.Games, "Games played 5: won 3, lost 2");
    EXPECT_EQ(page.Hands, "Hands played 40 (2 passed out)");
    struct TROW {
        int32_t Side, Level, Suit;
        const char* Cell;
    };
    for (const TROW& row :
         {TROW{0, 1, 3, "3/4"}, TROW{1, 4, 4, "0/1"}, TROW{0, 1, 2, "-"}, TROW{1, 1, 3, "-"}})
        EXPECT_EQ(page.Sides[row.Side].Contracts[row.Level][row.Suit], row.Cell)
            << row.Side << " " << row.Level << " " << row.Suit;
    EXPECT_EQ(page.Sides[0].Misere, "Misere 1/2");
    EXPECT_EQ(page.Sides[1].Misere, "Misere -");
    EXPECT_EQ(page.Sides[0].Declared, "Contracts made 4/6");
    EXPECT_EQ(page.Sides[0].PointsAHand, "Points a hand +12.5");
    EXPECT_EQ(page.Sides[1].PointsAHand, "Points a hand -3.2");
    EXPECT_EQ(StatisticsPage(TSTATISTICS{}).Sides[0].PointsAHand, "Points a hand -") << "no hand, no average";
}

class StatisticsScreenTest : public MenuTest {
protected:
    // A fingerprint of a rectangle of the screen.
    static uint64_t RegionPrint(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        uint64_t h = 1469598103934665603ull;
        for (int32_t y = y1; y <= y2; y += 2)
            for (int32_t x = x1; x <= x2; x += 2)
                h = (h ^ At(x, y)) * 1099511628211ull;
        return h;
    }
    fs::path RecordFile() const { return StateDirectory() / "hands.jsonl"; }
    // Two whole games by the computer rules, recorded where the game keeps
    // its record.
    static void RecordTwoGames()
    {
        TFILESINK sink(StateDirectory());
        THANDRECORDER recorder(sink);
        for (int64_t game = 1; game <= 2; ++game) {
            TENGINE engine;
            engine.Random = TRANDOM(uint64_t(40 + game));
            engine.NewGame();
            recorder.StartGame(TGAMEINFO{}, game);
            engine.Watcher = &recorder;
            engine.PlayGame();
        }
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(StateDirectory(), error);
        MenuTest::TearDown();
    }
};

// Each row opens the screen and works its reset one way; Escape then leaves
// the screen and the menu.
TEST_F(StatisticsScreenTest, ResetAsksFirstAndTheKeysAnswerAsTheMouseDoes)
{
    struct TRESETCASE {
        const char* Name;
        std::vector<TSTEP> (*Steps)();
        bool Emptied;
    };
    const TRESETCASE cases[] = {
        {"Tab to Reset, Enter, then Escape cancels",
         [] {
             std::vector<TSTEP> s;
             for (int32_t key : {KeyTab, KeyTab, KeyEnter, KeyEscape})
                 Key(s, 1.0 + 0.3 * double(s.size()), key);
             return s;
         },
         false},
        {"a click on Reset, then Enter is OK",
         [] {
             std::vector<TSTEP> s;
             Click(s, 1.0, ResetButton);
             Key(s, 1.8, KeyEnter);
             return s;
         },
         true},
        {"a click on Reset, then a click on Cancel",
         [] {
             std::vector<TSTEP> s;
             Click(s, 1.0, ResetButton);
             Click(s, 1.8, {375, 267});
             return s;
         },
         false},
    };
    for (const TRESETCASE& c : cases) {
        SCOPED_TRACE(c.Name);
        ClockTicks = 1000;
        RecordTwoGames();
        const TSTATISTICS before = TRECORDFILE(StateDirectory()).Read().Totals;
        ASSERT_EQ(before.Games, 2);
        OpenGame();
        BoxCalls.clear();
        std::vector<TSTEP> steps;
        Click(steps, 0.2, StatisticsButton);
        for (const TSTEP& step : c.Steps())
            steps.push_back(step);
        Key(steps, 3.0, KeyEscape);
        Key(steps, 3.6, KeyEscape);
        Driver.Play(steps);
        Game->RunMainMenu();

        EXPECT_TRUE(BoxCalls.empty()) << "the question is the game's own box, not the window system's";
        EXPECT_EQ(fs::exists(RecordFile()), !c.Emptied);
        EXPECT_EQ(TRECORDFILE(StateDirectory()).Read().Totals, c.Emptied ? TSTATISTICS{} : before);
        EXPECT_LT(Now(), 4.5) << "Escape left the screen and the menu";
        Seat = nullptr;
        Record = nullptr;
        Game.reset();
        TRECORDFILE(StateDirectory()).Reset();
    }
}

// The screen draws what the record counts: after a reset it looks as it does
// over no record at all, with "Reset" dimmed.
TEST_F(StatisticsScreenTest, AfterAResetTheScreenShowsWhatNoRecordShows)
{
    const auto look = [this](bool reset) {
        std::vector<uint64_t> prints;
        std::vector<TSTEP> steps;
        Click(steps, 0.2, StatisticsButton);
        if (reset) {
            Click(steps, 1.0, ResetButton);
            Key(steps, 1.8, KeyEnter);
        }
        Click(steps, 2.6, ContinueButton);
        Key(steps, 3.4, KeyEscape);
        auto play = Steps(steps);
        const double start = Now();
        Script = [&](double t) {
            // The figures and the button, before the reset and after it.
            const double since = t - start;
            if ((since > 0.95 && prints.empty()) || (since > 2.5 && prints.size() == 2)) {
                prints.push_back(RegionPrint(20, 60, 620, 402));
                prints.push_back(RegionPrint(500, 430, 620, 466));
            }
            play(t);
        };
        Game->RunMainMenu();
        Script = nullptr;
        return prints;
    };
    RecordTwoGames();
    OpenGame();
    const std::vector<uint64_t> recorded = look(true);
    ASSERT_EQ(recorded.size(), 4u);
    EXPECT_NE(recorded[0], recorded[2]) << "the counts changed with the reset";
    EXPECT_NE(recorded[1], recorded[3]) << "Reset is dimmed once there is nothing to reset";
    Game.reset();
    OpenGame();
    const std::vector<uint64_t> none = look(false);
    ASSERT_EQ(none.size(), 4u);
    EXPECT_EQ(none[0], recorded[2]);
    EXPECT_EQ(none[1], recorded[3]);
}

// "Start New Game" over a game in progress asks in the game's own box:
// Escape keeps the game as it was, Enter starts a new one (whose first bid
// the player then leaves with Escape, and the menu with another).
TEST_F(StatisticsScreenTest, StartNewGameOverAGameInProgressAsksFirst)
{
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "Enter" : "Escape");
        ClockTicks = 1000;
        OpenGame();
        DealCards(Game->Table, ProgramRandom());
        Game->Phase = PhaseBidding;
        Game->ScoreUs = 120;
        const TableState hand = Game->Table;
        BoxCalls.clear();
        std::vector<TSTEP> steps;
        Click(steps, 0.2, MenuButton(MenuNewGame));
        Key(steps, 1.0, ok ? KeyEnter : KeyEscape);
        auto play = Steps(steps);
        const double start = Now();
        Script = [&](double t) {
            play(t);
            // Escape every tenth pump once the box is answered: at the new
            // game's bid panel (only there, once asked), and in the menu.
            const bool atBid = !Seat->Visits.empty() || Game->QuitRequested;
            if (t - start > 1.5 && (!ok || atBid) && Pumps % 10 == 0)
                qz7::PushKey(KeyEscape);
        };
        Game->RunMainMenu();
        Script = nullptr;

        EXPECT_TRUE(BoxCalls.empty()) << "the question is the game's own box, not the window system's";
        EXPECT_EQ(Game->Phase, PhaseBidding);
        if (ok) {
            ASSERT_EQ(Seat->Visits.size(), 1u) << "the new game's first bid";
            EXPECT_EQ(Seat->Visits[0].ScoreUs, 0);
        } else {
            EXPECT_TRUE(Seat->Visits.empty());
            EXPECT_EQ(Game->ScoreUs, 120);
            for (int32_t seat = 0; seat < 4; ++seat)
                EXPECT_EQ(Game->Table.Hands[seat].Cards, hand.Hands[seat].Cards) << seat;
        }
        Seat = nullptr;
        Record = nullptr;
        Game.reset();
    }
}

} // namespace
} // namespace carrowby::test
