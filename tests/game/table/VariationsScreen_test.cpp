// The variations screen, driven by a scripted mouse and keyboard on a copy of
// the resource tree: its markers, what a click on each sets, the ways out and
// the rules file written on leaving.

#include "game/table/VariationsScreen.h"

#include "game/settings/Settings.h"
#include "lib/gui/Gui.h"
#include "tests/game/table/ScreensFixture.h"

namespace carrowby::test {
namespace {

constexpr qz7::ColorValue Yellow = qz7::MakeRGB(255, 255, 0);

enum TMARKER { MulliganOn, MulliganOff, StopAt460, StopAt490, WinAt500, MisereOn, MisereOff, MarkerCount };

// Each marker's field: the right edge of its panel less 120 (misère: 110),
// on the first, second or third line of the panel.
constexpr TableRect MarkerRect(int32_t marker)
{
    constexpr TableRect fields[MarkerCount] = {
        {500, 83, 515, 97},   {500, 100, 515, 114}, {500, 173, 515, 187}, {500, 190, 515, 204},
        {500, 207, 515, 221}, {510, 273, 525, 287}, {510, 290, 525, 304},
    };
    return fields[marker];
}
constexpr TablePoint MarkerSpot(int32_t marker)
{
    return {MarkerRect(marker).X1 + 7, MarkerRect(marker).Y1 + 7};
}
constexpr TablePoint ContinueButton = {320, 420};

// The game's own look for its GUI: stone buttons with gold-free black text.
qz7::GuiStyle GameLook(TGRAPHICS& g)
{
    qz7::GuiStyle style = qz7::DefaultGuiStyle;
    style[qz7::gsButtonFace] = qz7::TiledPaint(*g.StoneTexture, 0, 0);
    style[qz7::gsButtonFacePressed] = qz7::TiledPaint(*g.StoneTextureDark, 2, 2);
    style[qz7::gsLabelText] = qz7::SolidPaint(0x02000000);
    style[qz7::gsLabelTextHighlight] = qz7::SolidPaint(0x020000FF);
    style[qz7::gsTextShadow] = qz7::PaintRecord{};
    style[qz7::gsButtonFrame] = qz7::CustomPaint(qz7::DoubleBevel, 0x02FFFFFF, 0x02000000);
    return style;
}

class VariationsTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        OpenTable();
        Style = GameLook(*Graphics);
        Gui = qz7::NewGui();
        Gui->SetStyle(&Style);
        Gui->SetFont(Graphics->FontMedium.get());
    }
    void TearDown() override
    {
        Gui.reset();
        ScreensTest::TearDown();
    }
    // Runs the screen with the steps (the last must leave it) and the probe
    // called at every pump. Their times count from the moment the title has
    // faded in and the panels stand.
    void RunScreen(std::vector<TSTEP> steps, std::function<void(double)> probe = nullptr)
    {
        constexpr double TitleFade = 0.35;
        for (TSTEP& step : steps)
            step.At += TitleFade;
        auto play = Steps(std::move(steps));
        const double start = Now() + TitleFade;
        Script = [play, probe, start](double t) {
            play(t);
            if (probe)
                probe(t - start);
        };
        VariationsScreen(*Graphics, *Gui);
        Script = nullptr;
    }
    // The markers the screen shows selected.
    static std::vector<bool> Markers()
    {
        std::vector<bool> shown;
        for (int32_t m = 0; m < MarkerCount; ++m) {
            const TableRect r = MarkerRect(m);
            const bool star = AlreadyDrawn(r.X1, r.Y1, r.X2, r.Y2, [&] {
                TheGraphics->TextField(r.X1, r.Y1, r.X2, r.Y2, "*", Yellow, 0);
            });
            const bool blank = AlreadyDrawn(r.X1, r.Y1, r.X2, r.Y2, [&] {
                TheGraphics->TextField(r.X1, r.Y1, r.X2, r.Y2, " ", Yellow, 0);
            });
            EXPECT_NE(star, blank) << "marker " << m << " shows neither";
            shown.push_back(star);
        }
        return shown;
    }
    void WriteVariants(const std::string& text) { WriteFile(SettingsFile("variants.txt"), text); }

    qz7::GuiStyle Style{};
    std::unique_ptr<qz7::TGUI> Gui;
};

struct TREADCASE {
    const char* Name;
    std::string File;
    std::vector<bool> Markers;
};

// The markers of the rules as the settings file gives them; leaving without
// a click writes the file back as it was read.
TEST_F(VariationsTest, MarkersShowTheRulesAsRead)
{
    const std::vector<TREADCASE> cases = {
        {"the defaults", "true\n460\ntrue\n", {true, false, true, false, false, true, false}},
        {"490, no mulligan, no misere",
         "false\n490\nfalse\n",
         {false, true, false, true, false, false, true}},
        {"500", "true\n500\ntrue\n", {true, false, false, false, true, true, false}},
        {"495 counts as winning at 500", "true\n495\ntrue\n", {true, false, false, false, true, true, false}},
        {"400 selects no limit", "true\n400\nfalse\n", {true, false, false, false, false, false, true}},
    };
    for (const TREADCASE& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteVariants(c.File);
        LoadSettings();
        std::vector<bool> markers;
        RunScreen({{0.2, 600, 10, false, 'q'}}, [&](double t) {
            if (markers.empty() && t > 0.1)
                markers = Markers();
        });
        EXPECT_EQ(markers, c.Markers);
        EXPECT_EQ(ReadText(SettingsFile("variants.txt")), c.File);
    }
}

struct TCLICKCASE {
    const char* Name;
    int32_t Marker;
    std::string Before, After;
};

TEST_F(VariationsTest, AClickOnAMarkerSetsItsRule)
{
    const std::vector<TCLICKCASE> cases = {
        {"mulligan off", MulliganOff, "true\n460\ntrue\n", "false\n460\ntrue\n"},
        {"mulligan on", MulliganOn, "false\n460\ntrue\n", "true\n460\ntrue\n"},
        {"stop at 460", StopAt460, "true\n400\ntrue\n", "true\n460\ntrue\n"},
        {"stop at 490", StopAt490, "true\n460\ntrue\n", "true\n490\ntrue\n"},
        {"win at 500", WinAt500, "true\n495\ntrue\n", "true\n500\ntrue\n"},
        {"misere off", MisereOff, "true\n460\ntrue\n", "true\n460\nfalse\n"},
        {"misere on", MisereOn, "true\n460\nfalse\n", "true\n460\ntrue\n"},
    };
    for (const TCLICKCASE& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteVariants(c.Before);
        LoadSettings();
        std::vector<TSTEP> steps;
        Click(steps, 0.1, MarkerSpot(c.Marker));
        Click(steps, 0.3, ContinueButton);
        std::vector<bool> markers;
        RunScreen(steps, [&](double t) {
            if (markers.empty() && t > 0.2)
                markers = Markers();
        });
        // The marker is the one selected in its panel.
        ASSERT_EQ(markers.size(), size_t(MarkerCount));
        const auto panel = [](int32_t m) { return m < StopAt460 ? 0 : m < MisereOn ? 1 : 2; };
        for (int32_t m = 0; m < MarkerCount; ++m) {
            if (panel(m) == panel(c.Marker)) {
                EXPECT_EQ(markers[m], m == c.Marker) << m;
            }
        }
        EXPECT_EQ(ReadText(SettingsFile("variants.txt")), c.After);
    }
}

TEST_F(VariationsTest, AClickOutsideEveryMarkerChangesNothing)
{
    WriteVariants("false\n490\ntrue\n");
    LoadSettings();
    std::vector<TSTEP> steps;
    for (TablePoint p :
         {TablePoint{100, 100}, TablePoint{530, 90}, TablePoint{495, 190}, TablePoint{320, 380}})
        Click(steps, 0.1 + 0.1 * steps.size(), p);
    Key(steps, 1.0, 27);
    RunScreen(steps);
    EXPECT_EQ(ReadText(SettingsFile("variants.txt")), "false\n490\ntrue\n");
}

TEST_F(VariationsTest, AnyKeyLeaves)
{
    const std::vector<std::pair<const char*, int32_t>> keys = {
        {"a letter", 'q'}, {"escape", 27},         {"enter", 13},
        {"space", ' '},    {"F5", qz7::KeyF1 + 4}, {"page down", qz7::KeyPageDown}};
    for (const auto& [name, key] : keys) {
        SCOPED_TRACE(name);
        std::filesystem::remove(SettingsFile("variants.txt"));
        bool typed = false;
        RunScreen({{0.2, 600, 10, false, key}}, [&](double t) {
            // A second key typed with it is removed as well.
            if (!typed && t >= 0.2 - 1e-9) {
                qz7::PushKey('z');
                typed = true;
            }
        });
        EXPECT_FALSE(qz7::KeyPressed());
        EXPECT_EQ(ReadText(SettingsFile("variants.txt")), "true\n460\ntrue\n");
    }
}

// Tab and the arrows move a lit outline over the markers and "Continue"
// without leaving; Space or Enter then sets the marker (or leaves from
// "Continue"); any other key still leaves.
TEST_F(VariationsTest, TheKeysMoveAFocusOverTheMarkersAndPressThem)
{
    const struct {
        const char* Name;
        std::vector<int32_t> Keys;
        std::string After;
    } cases[] = {
        {"the first key shows the focus on Continue, Enter leaves", {qz7::KeyDown, 13}, "true\n460\ntrue\n"},
        {"up from Continue is misere off", {qz7::KeyUp, qz7::KeyUp, ' ', 27}, "true\n460\nfalse\n"},
        {"Tab goes round to the first marker", {9, 9, 9, ' ', 'q'}, "false\n460\ntrue\n"},
        {"down the first panel's markers into the second",
         {9, 9, qz7::KeyDown, qz7::KeyDown, qz7::KeyDown, 13, 27},
         "true\n490\ntrue\n"},
        {"left from a misere marker to the limit",
         {qz7::KeyUp, qz7::KeyUp, qz7::KeyUp, qz7::KeyUp, ' ', 27},
         "true\n500\ntrue\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteVariants("true\n460\ntrue\n");
        LoadSettings();
        std::vector<TSTEP> steps;
        for (size_t i = 0; i < c.Keys.size(); ++i)
            Key(steps, 0.1 + 0.1 * static_cast<double>(i), c.Keys[i]);
        qz7::TIMAGE gold(1, 1);
        gold.PutPixel(0, 0, Gold);
        bool outlined = false;
        RunScreen(steps, [&](double t) {
            // The outline stands round "Continue" after the first key.
            if (t > 0.15 && t < 0.19)
                outlined = outlined || At(258, 420) == PixelOf(gold, 0, 0);
        });
        EXPECT_TRUE(outlined);
        EXPECT_EQ(ReadText(SettingsFile("variants.txt")), c.After);
    }
}

TEST_F(VariationsTest, ContinueLeavesOnItsRelease)
{
    bool stillOpenWhileHeld = false;
    RunScreen(
        {{0.1, ContinueButton.X, ContinueButton.Y, true}, {0.5, ContinueButton.X, ContinueButton.Y, false}},
        [&](double t) {
            if (t > 0.4 && t < 0.45)
                stillOpenWhileHeld = true;
        });
    EXPECT_TRUE(stillOpenWhileHeld);
    EXPECT_GE(Now(), 0.5);
    // The button's panel goes with the screen.
    EXPECT_EQ(Gui->ChildCount(), 0);
    EXPECT_TRUE(std::filesystem::exists(SettingsFile("variants.txt")));
}

} // namespace
} // namespace carrowby::test
