// The help page: its lines follow the rule variations as they stand, and it
// leaves by its button or a key; the options screen opens it and comes back.

#include "game/table/HelpScreen.h"

#include <algorithm>

#include "game/settings/KeyMap.h"
#include "game/settings/Settings.h"
#include "game/table/OptionsScreen.h"
#include "tests/game/table/ScreensFixture.h"

namespace carrowby::test {
namespace {

bool HasLine(const std::string& text)
{
    for (const THELPPANEL& panel : HelpPanels())
        if (std::find(panel.Lines.begin(), panel.Lines.end(), text) != panel.Lines.end())
            return true;
    return false;
}

TEST(HelpPanels, TheVariationsAreTheGamesOwn)
{
    struct TCASE {
        bool Mulligan;
        int32_t Limit;
        bool Misere;
        std::vector<std::string> Lines;
    };
    const TCASE cases[] = {
        {true,
         460,
         true,
         {"Mulligan: on (now)", "Non bidders: stop at 460 (now)", "Misere: on, worth 250 (now)"}},
        {false, 490, false, {"Mulligan: off (now)", "Non bidders: stop at 490 (now)", "Misere: off (now)"}},
        {true, 500, true, {"Non bidders: may win at 500 (now)"}},
    };
    for (const TCASE& c : cases) {
        MulliganRule = c.Mulligan;
        NonBidderLimit = c.Limit;
        MisereAllowed = c.Misere;
        for (const std::string& line : c.Lines)
            EXPECT_TRUE(HasLine(line)) << line;
    }
    DefaultSettings();
    // The values of the bids, by tricks: the table of the scoring rules.
    EXPECT_TRUE(HasLine("6\t40\t60\t80\t100\t120"));
    EXPECT_TRUE(HasLine("10\t440\t460\t480\t500\t520"));
}

TEST(HelpPanels, TheClaimKeyIsNamedAsTheKeysFileHasIt)
{
    EXPECT_TRUE(HasLine("Escape\tback to the menu\tO\toptions (main menu)\tL\tclaim"));
    PlayerKeys().Bind(KeyAction::Claim, 'Y');
    EXPECT_TRUE(HasLine("Escape\tback to the menu\tO\toptions (main menu)\tY\tclaim"));
    PlayerKeys() = TKEYMAP();
}

class HelpTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        OpenTable();
    }
    // Runs the screen with the steps, timed from when its title has faded in.
    template <class F> double Run(std::vector<TSTEP> steps, F screen)
    {
        constexpr double TitleFade = 0.35;
        for (TSTEP& step : steps)
            step.At += TitleFade;
        SetMouse(600, 10, false);
        const double start = Now();
        Script = Steps(std::move(steps));
        screen();
        Script = nullptr;
        return Now() - start - TitleFade;
    }
};

TEST_F(HelpTest, LeavesByItsButtonEscapeOrEnterAndNotByAnotherKey)
{
    std::vector<TSTEP> button;
    Key(button, 0.2, 'x');
    Click(button, 0.5, {320, 447});
    std::vector<TSTEP> escape, enter;
    Key(escape, 0.2, 'o');
    Key(escape, 0.5, 27);
    Key(enter, 0.2, ' ');
    Key(enter, 0.5, 13);
    for (const auto& steps : {button, escape, enter}) {
        const double took = Run(steps, [&] { HelpScreen(*Graphics); });
        EXPECT_GT(took, 0.45);
        EXPECT_LT(took, 1.0);
    }
}

// The options screen's Help button opens the page; after it the options
// screen takes its clicks again.
TEST_F(HelpTest, TheOptionsScreenOpensItAndGoesOn)
{
    std::vector<TSTEP> steps;
    Click(steps, 0.2, {560, 440}); // Help
    Key(steps, 1.0, 27);           // leaves the help page
    Click(steps, 1.8, {307, 74});  // smooth scaling, on the options screen again
    Click(steps, 2.2, {320, 440}); // Continue
    const double took = Run(steps, [&] { OptionsScreen(*Graphics); });
    EXPECT_GT(took, 2.1);
    EXPECT_EQ(FrameScalingMode, ScalingSmooth);
    DefaultSettings();
}

} // namespace
} // namespace carrowby::test
