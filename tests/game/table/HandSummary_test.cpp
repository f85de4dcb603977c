// The summary of a scored hand and the final score of a game: their figures
// for the hands that score differently (made, set, misère, passed out, the
// non-bidders' limit), and the panels on the table: they wait for a click or
// a key, open the help page and a review on the way and give back what they
// covered; the final score's buttons lead to a new game or the menu.

#include "game/table/HandSummary.h"

#include <functional>
#include <memory>
#include <optional>

#include "game/settings/Settings.h"
#include "tests/game/table/ScreensFixture.h"

namespace carrowby::test {
namespace {

constexpr int32_t Escape = 27;

// A table at the end of a hand: the contract and the tricks each side took.
TableState Ended(int32_t declarer, int32_t trump, int32_t tricks, bool misere, int32_t ours)
{
    TableState table{};
    table.Declarer = declarer;
    table.Trump = trump;
    table.ContractTricks = tricks;
    table.Misere = misere;
    table.TricksWon = {ours, 10 - ours};
    return table;
}

TEST(SummaryLines, TellTheContractTheTricksThePointsAndWhatWins)
{
    const std::array<std::string, 4> names = {"Marten", "Odile", "Runa", "Tobin"};
    struct TCASE {
        const char* Name;
        TableState Table;
        std::array<int32_t, 2> Before;
        int32_t Limit;
        std::string Contract;
        std::array<int32_t, 2> Points, Totals, ToWin;
        std::string Target;
    };
    const TCASE cases[] = {
        {"seven hearts made with eight",
         Ended(SeatPlayer, 3, 7, false, 8),
         {100, 40},
         500,
         "Marten bid 7 Hearts: made",
         {200, 20},
         {300, 60},
         {200, 440},
         "To win: 500"},
        {"an opponent's eight spades set",
         Ended(1, 0, 8, false, 3),
         {0, 0},
         490,
         "Odile bid 8 Spades: lost",
         {30, -240},
         {30, -240},
         {470, 740},
         "To win: 500; the side that did not bid stops at 490"},
        {"misere made",
         Ended(SeatPlayer, NoSuit, 10, true, 0),
         {0, 0},
         460,
         "Marten bid Misere: made",
         {250, 0},
         {250, 0},
         {250, 500},
         "To win: 500; the side that did not bid stops at 460"},
        {"misere lost",
         Ended(SeatPlayer, NoSuit, 10, true, 1),
         {0, 0},
         460,
         "Marten bid Misere: lost",
         {-250, 90},
         {-250, 90},
         {750, 410},
         "To win: 500; the side that did not bid stops at 460"},
        // Already past the limit, the non-bidding side comes down to it.
        {"the non-bidders held at their limit",
         Ended(3, 4, 6, false, 4),
         {480, 100},
         460,
         "Tobin bid 6 NoTrumps: made",
         {-20, 120},
         {460, 220},
         {40, 280},
         "To win: 500; the side that did not bid stops at 460"},
        {"passed out",
         Ended(1, NoSuit, 0, false, 6),
         {10, 20},
         500,
         "No bid: played at No Trumps",
         {60, 40},
         {70, 60},
         {430, 440},
         "To win: 500"},
    };
    for (const TCASE& c : cases) {
        SCOPED_TRACE(c.Name);
        TableState table = c.Table;
        if (c.Table.ContractTricks == 0)
            table.Trump = NoSuit;
        THANDSUMMARY hand{table, ScoreHand(table, c.Before[0], c.Before[1], c.Limit), c.Before, c.Limit};
        const TSUMMARYLINES lines = SummaryLines(hand, names);
        EXPECT_EQ(lines.Contract, c.Contract);
        EXPECT_EQ(lines.Sides, (std::array<std::string, 2>{"Marten & Runa", "Odile & Tobin"}));
        EXPECT_EQ(lines.Tricks, (std::array<int32_t, 2>{c.Table.TricksWon[0], c.Table.TricksWon[1]}));
        EXPECT_EQ(lines.Points, c.Points);
        EXPECT_EQ(lines.Totals, c.Totals);
        EXPECT_EQ(lines.ToWin, c.ToWin);
        EXPECT_EQ(lines.Target, c.Target);
    }
}

class SummaryPanelTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        OpenTable();
        const TableState table = Ended(SeatPlayer, 3, 7, false, 8);
        Hand = {table, ScoreHand(table, 100, 40, 460), {100, 40}, 460};
    }
    // Runs the panel with the steps, timed from its start; how long it stood.
    template <class F> double Run(std::vector<TSTEP> steps, F panel)
    {
        SetMouse(600, 10, false);
        const double start = Now();
        Script = Steps(std::move(steps));
        panel();
        Script = nullptr;
        return Now() - start;
    }
    static std::unique_ptr<qz7::TIMAGE> Shot() { return ScreenImage().CopyRegion(0, 0, 639, 479); }
    static int32_t Changed(qz7::TIMAGE& a, qz7::TIMAGE& b)
    {
        int32_t n = 0;
        for (int32_t y = 0; y < a.Height; ++y)
            for (int32_t x = 0; x < a.Width; ++x)
                n += a.GetPixel(x, y) != b.GetPixel(x, y);
        return n;
    }

    THANDSUMMARY Hand;
};

// The hand's panel stands until a click or a key, however long that takes,
// and gives the table back as it was; ? shows the help page on the way
// without ending it.
TEST_F(SummaryPanelTest, TheHandsPanelWaitsForAClickOrAKey)
{
    const uint64_t help = MessagePrint("Help");
    Graphics->RestoreWholeTable();
    struct TCASE {
        const char* Name;
        std::vector<TSTEP> Steps;
        double Lasts;
        bool Help;
    };
    std::vector<TCASE> cases = {
        {"a click", {}, 5.0, false}, {"a key", {}, 3.0, false}, {"? first, then Escape", {}, 4.0, true}};
    Click(cases[0].Steps, 5.0, {600, 10});
    Key(cases[1].Steps, 3.0, 'x');
    Key(cases[2].Steps, 1.0, '?');
    Click(cases[2].Steps, 2.0, {320, 447}); // the help page's Continue
    Key(cases[2].Steps, 4.0, Escape);
    for (const TCASE& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::unique_ptr<qz7::TIMAGE> before = Shot();
        bool helpShown = false, panelShown = false;
        auto play = Steps(c.Steps);
        SetMouse(600, 10, false);
        const double start = Now();
        Script = [&](double t) {
            play(t);
            helpShown = helpShown || StripPrint() == help;
            panelShown = panelShown || At(320, 200) != before->GetPixel(320, 200);
        };
        ShowHandSummary(*Graphics, Hand, nullptr);
        Script = nullptr;
        EXPECT_GE(Now() - start, c.Lasts);
        EXPECT_LT(Now() - start, c.Lasts + 0.2);
        EXPECT_TRUE(panelShown);
        EXPECT_EQ(helpShown, c.Help);
        const std::unique_ptr<qz7::TIMAGE> after = Shot();
        EXPECT_EQ(Changed(*before, *after), 0) << "the table is not as it was";
    }
}

// With a review the panel has a "Review" button, which runs it and comes
// back to the panel; without one there is no button, and a click there ends
// the panel.
TEST_F(SummaryPanelTest, TheReviewButtonRunsTheReviewAndThePanelWaitsOn)
{
    int32_t reviews = 0;
    const std::function<void()> review = [&] {
        ++reviews;
        Graphics->RestoreWholeTable();
    };
    for (bool withReview : {true, false}) {
        SCOPED_TRACE(withReview);
        reviews = 0;
        std::optional<TablePoint> button;
        auto play = std::make_shared<std::function<void(double)>>();
        SetMouse(600, 10, false);
        const double start = Now();
        Script = [&](double t) {
            if (!*play && t - start > 0.3) {
                // The button where the panel put it; without a review, the
                // place where it would have been.
                button = ZoneCentreOf(ZoneSummaryReview);
                const TablePoint at = button.value_or(TablePoint{480, 285});
                std::vector<TSTEP> steps;
                Click(steps, 0.1, at);
                Click(steps, 1.5, {600, 10});
                *play = Steps(steps);
            }
            if (*play)
                (*play)(t);
        };
        ShowHandSummary(*Graphics, Hand, withReview ? review : std::function<void()>{});
        Script = nullptr;
        EXPECT_EQ(button.has_value(), withReview);
        EXPECT_EQ(reviews, withReview ? 1 : 0);
        if (withReview) {
            EXPECT_GT(Now() - start, 1.8) << "the panel waited on after the review";
        } else {
            EXPECT_LT(Now() - start, 1.0);
        }
    }
}

// The final score: "New Game" asks for another game; "Menu", a click
// elsewhere and Escape go back to the menu; "Review" runs the review and
// the final score stands again until one of those.
TEST_F(SummaryPanelTest, TheFinalScoreLeadsToANewGameOrTheMenu)
{
    struct TCASE {
        const char* Name;
        int32_t Zone; // the button clicked, or 0: a click aside, or -1: Escape
        TAFTERGAME After;
    };
    const TCASE cases[] = {
        {"New Game", ZoneFinalNewGame, TAFTERGAME::NewGame},
        {"Menu", ZoneFinalMenu, TAFTERGAME::Menu},
        {"a click elsewhere", 0, TAFTERGAME::Menu},
        {"Escape", -1, TAFTERGAME::Menu},
        {"Review, then Escape", ZoneSummaryReview, TAFTERGAME::Menu},
    };
    int32_t reviews = 0;
    const std::function<void()> review = [&] {
        ++reviews;
        Graphics->RestoreWholeTable();
    };
    for (const TCASE& c : cases) {
        SCOPED_TRACE(c.Name);
        auto play = std::make_shared<std::function<void(double)>>();
        bool found = true;
        SetMouse(600, 10, false);
        const double start = Now();
        Script = [&](double t) {
            if (!*play && t - start > 0.5) {
                std::vector<TSTEP> steps;
                if (c.Zone < 0) {
                    Key(steps, 0.1, Escape);
                } else {
                    const std::optional<TablePoint> at =
                        c.Zone > 0 ? ZoneCentreOf(c.Zone) : TablePoint{600, 10};
                    found = at.has_value();
                    Click(steps, 0.1, at.value_or(TablePoint{600, 10}));
                    if (c.Zone == ZoneSummaryReview)
                        Key(steps, 0.6, Escape);
                }
                *play = Steps(steps);
            }
            if (*play)
                (*play)(t);
        };
        reviews = 0;
        EXPECT_EQ(ShowFinalScore(*Graphics, Hand, Outcome::Won, review), c.After);
        Script = nullptr;
        EXPECT_TRUE(found) << "no button of the zone";
        EXPECT_EQ(reviews, c.Zone == ZoneSummaryReview ? 1 : 0);
        EXPECT_LT(Now() - start, c.Zone == ZoneSummaryReview ? 1.5 : 1.0);
    }
}

} // namespace
} // namespace carrowby::test
