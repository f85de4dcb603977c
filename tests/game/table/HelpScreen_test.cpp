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

// Whether a line of the keys page holds the key and the action side by
// side, as two cells.
bool HasKeyLine(const std::string& pair)
{
    for (const THELPPANEL& panel : KeyPanels())
        for (const std::string& line : panel.Lines) {
            const std::string cells = "\t" + line + "\t";
            if (cells.find("\t" + pair + "\t") != std::string::npos)
                return true;
        }
    return false;
}

// Every action of the keys file is on the keys page by its name there, with
// the key it has now: the default, or what the file binds it to.
TEST(KeyPanels, EveryActionShowsTheKeyItHasNow)
{
    PlayerKeys() = TKEYMAP();
    for (int32_t i = 0; i < KeyActionCount; ++i) {
        const auto action = static_cast<KeyAction>(i);
        EXPECT_TRUE(
            HasKeyLine(TKEYMAP::KeyName(PlayerKeys().KeyOf(action)) + "\t" + TKEYMAP::ActionName(action)))
            << TKEYMAP::ActionName(action);
    }
    const struct {
        const char* File;
        std::vector<std::string> Lines;
    } cases[] = {
        {"",
         {"S\tBidSpades", "0\tBidTen", "Enter\tPlaceBid", "Left\tSelectLeft", "Space\tPlaySelectedToo",
          "Q\tReadScore"}},
        {"BidSpades=x\nReadScore = Space\nSelectLeft=Right\n",
         {"X\tBidSpades", "Space\tReadScore", "Right\tSelectLeft"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        PlayerKeys() = TKEYMAP();
        ASSERT_FALSE(PlayerKeys().Parse(c.File));
        for (const std::string& line : c.Lines)
            EXPECT_TRUE(HasKeyLine(line)) << line;
    }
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

// K and the second button turn to the keys page and back; Tab and the
// arrows move a focus between the buttons, and Space presses it.
TEST_F(HelpTest, KOrItsButtonTurnsToTheKeysPageAndTheKeysPressTheButtons)
{
    std::vector<TSTEP> steps;
    Key(steps, 0.2, 'k');
    Click(steps, 1.0, {560, 454});  // "Help"
    Key(steps, 1.8, 9);             // the focus shows on Continue
    Key(steps, 1.9, qz7::KeyRight); // onto "Keys"
    Key(steps, 2.0, ' ');
    Key(steps, 2.8, 13); // Enter presses "Help"
    Key(steps, 3.6, 27);
    // The second button's caption at a few moments: "Help" on the keys page.
    const std::vector<std::pair<double, const char*>> looks = {
        {0.1, "Keys"}, {0.9, "Help"}, {1.7, "Keys"}, {2.7, "Help"}, {3.5, "Keys"}};
    std::vector<std::string> seen;
    constexpr double TitleFade = 0.35;
    for (TSTEP& step : steps)
        step.At += TitleFade;
    SetMouse(600, 10, false);
    const double start = Now() + TitleFade;
    auto play = Steps(std::move(steps));
    Script = [&, play](double t) {
        play(t);
        if (seen.size() < looks.size() && t - start >= looks[seen.size()].first) {
            const char* caption = looks[seen.size()].second;
            const bool shown = AlreadyDrawn(
                500, 438, 620, 470, [&] { TheGraphics->StoneButton(500, 438, 620, 470, caption, false, 0); });
            seen.push_back(shown ? caption : "something else");
        }
    };
    HelpScreen(*Graphics);
    Script = nullptr;
    std::vector<std::string> expected;
    for (const auto& look : looks)
        expected.push_back(look.second);
    EXPECT_EQ(seen, expected);
    EXPECT_GT(Now() - start, 3.5);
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
