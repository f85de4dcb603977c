// The options screen, driven by a scripted mouse and keyboard on a copy of
// the resource tree: its markers as the settings file gives them, what a
// click on each sets and saves, and the ways out.

#include "game/table/OptionsScreen.h"

#include "game/settings/Settings.h"
#include "tests/game/table/ScreensFixture.h"

namespace carrowby::test {
namespace {

constexpr qz7::ColorValue Yellow = qz7::MakeRGB(255, 255, 0);
constexpr TablePoint ContinueButton = {320, 440};

// The marker of a row's choice: 120 pixels a choice from x 180, on the
// row's one line, the rows 34 pixels apart from y 62.
constexpr TableRect MarkerRect(size_t row, size_t choice)
{
    const int32_t x = 180 + 120 * static_cast<int32_t>(choice);
    const int32_t y = 62 + 34 * static_cast<int32_t>(row) + 5;
    return {x, y, x + 15, y + 14};
}

class OptionsTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        OpenTable();
    }
    // Runs the screen with the steps (the last must leave it) and the probe
    // called at every pump, both timed from when the title has faded in.
    void RunScreen(std::vector<TSTEP> steps, std::function<void(double)> probe = nullptr)
    {
        constexpr double TitleFade = 0.35;
        for (TSTEP& step : steps)
            step.At += TitleFade;
        // The last run left on the press of a click, its button still down.
        SetMouse(600, 10, false);
        auto play = Steps(std::move(steps));
        const double start = Now() + TitleFade;
        Script = [play, probe, start](double t) {
            play(t);
            if (probe)
                probe(t - start);
        };
        OptionsScreen(*Graphics);
        Script = nullptr;
    }
    // For each row, the choice its markers show, or -1 when a row shows
    // none or more than one.
    static std::vector<int32_t> Shown()
    {
        std::vector<int32_t> shown;
        const std::vector<TOPTIONROW>& rows = OptionRows();
        for (size_t row = 0; row < rows.size(); ++row) {
            int32_t selected = -1, count = 0;
            for (size_t c = 0; c < rows[row].Labels.size(); ++c) {
                const TableRect r = MarkerRect(row, c);
                if (AlreadyDrawn(r.X1, r.Y1, r.X2, r.Y2,
                                 [&] { TheGraphics->TextField(r.X1, r.Y1, r.X2, r.Y2, "*", Yellow, 0); })) {
                    selected = static_cast<int32_t>(c);
                    ++count;
                }
            }
            shown.push_back(count == 1 ? selected : -1);
        }
        return shown;
    }
    std::vector<int32_t> ShownOnOpening()
    {
        std::vector<int32_t> shown;
        RunScreen({{0.3, 600, 10, false, 27}}, [&](double t) {
            if (shown.empty() && t > 0.1)
                shown = Shown();
        });
        return shown;
    }
    void WriteMiscPref(const std::string& text) { WriteFile(SettingsFile("miscpref.txt"), text); }
};

const std::string FiveKeys = "view_trumps=\"right\"\nalternate_colour=\"false\"\nsound_enabled=\"false\"\n"
                             "full_screen=\"false\"\ngfx_shadows=\"true\"\n";

// A settings folder from before the options reads every option at its
// default: sharp scaling, the classic deck, the usual pace, no auto-play,
// the score summaries shown.
TEST_F(OptionsTest, AnOldSettingsFolderShowsTheDefaults)
{
    WriteMiscPref(FiveKeys);
    LoadSettings();
    EXPECT_EQ(ShownOnOpening(), (std::vector<int32_t>{0, 0, 2, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(ReadText(SettingsFile("miscpref.txt")), FiveKeys);
}

TEST_F(OptionsTest, MarkersShowTheOptionsAsRead)
{
    WriteMiscPref(FiveKeys + "frame_scaling=\"smooth\"\ncard_deck=\"large_index\"\ngame_pace=\"quarter\"\n"
                             "auto_play=\"true\"\nhand_summary=\"false\"\n");
    LoadSettings();
    EXPECT_EQ(ShownOnOpening(), (std::vector<int32_t>{1, 2, 0, 1, 0, 1, 0, 1, 0}));
}

// Every choice of every row: a click selects it, "Continue" saves it, and
// the settings read back from the folder hold it.
TEST_F(OptionsTest, EveryChoiceIsSavedAndReadBack)
{
    struct TCHOICE {
        std::function<int32_t()> Read;
        std::vector<const char*> Lines; // the miscpref.txt line of each choice, "" at the default
    };
    const std::vector<TCHOICE> rows = {
        {[] { return FrameScalingMode; }, {"", "frame_scaling=\"smooth\""}},
        {[] { return CardDeck; }, {"", "card_deck=\"four_colour\"", "card_deck=\"large_index\""}},
        {[] { return GamePace; },
         {"game_pace=\"quarter\"", "game_pace=\"half\"", "", "game_pace=\"double\""}},
        {[] { return AutoPlay ? 1 : 0; }, {"", "auto_play=\"true\""}},
        {[] { return SpeechOn ? (SpeechTurnsOnly ? 2 : 1) : 0; },
         {"", "speech=\"true\"", "speech=\"true\"\nspeech_verbosity=\"turns\""}},
        {[] { return SpeechRate < -25  ? 0
                     : SpeechRate > 25 ? 2
                                       : 1; },
         {"speech_rate=\"-50\"", "", "speech_rate=\"50\""}},
        {[] { return PartnerLevel + 2 * OpponentsLevel; },
         {"", "partner_level=\"expert\"", "opponents_level=\"expert\"",
          "partner_level=\"expert\"\nopponents_level=\"expert\""}},
        {[] { return HandSummaryOn ? 0 : 1; }, {"", "hand_summary=\"false\""}},
        {[] { return AllowUndo ? 1 : 0; }, {"", "allow_undo=\"true\""}},
    };
    ASSERT_EQ(rows.size(), OptionRows().size());
    for (size_t row = 0; row < rows.size(); ++row) {
        ASSERT_EQ(rows[row].Lines.size(), OptionRows()[row].Labels.size());
        for (size_t c = 0; c < rows[row].Lines.size(); ++c) {
            SCOPED_TRACE("row " + std::to_string(row) + " choice " + std::to_string(c));
            WriteMiscPref(FiveKeys);
            DefaultSettings();
            LoadSettings();
            const TableRect m = MarkerRect(row, c);
            std::vector<TSTEP> steps;
            Click(steps, 0.1, {m.X1 + 7, m.Y1 + 7});
            Click(steps, 0.3, ContinueButton);
            std::vector<int32_t> shown;
            RunScreen(steps, [&](double t) {
                if (shown.empty() && t > 0.25)
                    shown = Shown();
            });
            ASSERT_EQ(shown.size(), rows.size());
            EXPECT_EQ(shown[row], static_cast<int32_t>(c));
            const std::string line = rows[row].Lines[c];
            EXPECT_EQ(ReadText(SettingsFile("miscpref.txt")), FiveKeys + (line.empty() ? "" : line + "\n"));
            DefaultSettings();
            LoadSettings();
            EXPECT_EQ(rows[row].Read(), static_cast<int32_t>(c));
        }
    }
    DefaultSettings();
}

// Escape and Enter leave; a letter or a space does not (the screen is still
// running when the leaving key comes).
TEST_F(OptionsTest, EscapeAndEnterLeaveButOtherKeysDoNot)
{
    for (int32_t key : {27, 13}) {
        SCOPED_TRACE(key);
        const double start = Now();
        RunScreen({{0.2, 600, 10, false, 'x'}, {0.4, 600, 10, false, ' '}, {0.6, 600, 10, false, key}});
        EXPECT_GT(Now() - start, 0.6);
        EXPECT_LT(Now() - start, 1.5);
    }
}

// Tab and the arrows move a focus over the choices and the buttons without
// leaving; Space or Enter sets the choice it shows, or presses the button.
TEST_F(OptionsTest, TheKeysMoveAFocusOverTheChoicesAndSetThem)
{
    const struct {
        const char* Name;
        std::vector<int32_t> Keys;
        int32_t Pace, Partner, Opponents;
    } cases[] = {
        {"the first key shows Continue, Enter leaves", {qz7::KeyUp, 13}, 2, LevelNormal, LevelNormal},
        {"up past undo and the summaries to the partner Expert",
         {9, qz7::KeyUp, qz7::KeyUp, qz7::KeyUp, ' ', 27},
         2,
         LevelExpert,
         LevelNormal},
        {"along the row to all Experts",
         {9, qz7::KeyUp, qz7::KeyUp, qz7::KeyUp, qz7::KeyRight, qz7::KeyRight, 13, 27},
         2,
         LevelExpert,
         LevelExpert},
        {"up to the pace row, left to x0.25",
         {9, qz7::KeyUp, qz7::KeyUp, qz7::KeyUp, qz7::KeyUp, qz7::KeyUp, qz7::KeyUp, qz7::KeyUp, qz7::KeyLeft,
          ' ', 27},
         0,
         LevelNormal,
         LevelNormal},
        {"Tab from Help round to the first choice", {9, 9, 9, ' ', 27}, 2, LevelNormal, LevelNormal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        DefaultSettings();
        std::vector<TSTEP> steps;
        for (size_t i = 0; i < c.Keys.size(); ++i)
            Key(steps, 0.1 + 0.1 * static_cast<double>(i), c.Keys[i]);
        RunScreen(steps);
        EXPECT_EQ(GamePace, c.Pace);
        EXPECT_EQ(PartnerLevel, c.Partner);
        EXPECT_EQ(OpponentsLevel, c.Opponents);
    }
    DefaultSettings();
}

} // namespace
} // namespace carrowby::test
