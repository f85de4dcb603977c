// The game object as the program builds it: settings, the card table on
// SDL's headless driver with the build's resource tree, card zones, the GUI
// root and its style; and the main menu driven by a scripted mouse and keys.

#include "game/app/MainGame.h"

#include <gtest/gtest.h>

#include "game/settings/Settings.h"
#include "game/table/GameSounds.h"
#include "game/table/Graphics.h"
#include "lib/gui/Gui.h"
#include "lib/platform/Keyboard.h"
#include "lib/platform/WinShell.h"
#include "tests/game/table/TableFixture.h"

namespace carrowby {
namespace {

class GameObject : public test::TableTest {
protected:
    void Open(const std::vector<std::string>& arguments = {"window"})
    {
        Game = std::make_unique<TMAINGAME>(arguments);
        HookPump();
        test::SetMouse(600, 10, false);
    }
    void TearDown() override
    {
        Game.reset();
        TableTest::TearDown();
    }
    std::unique_ptr<TMAINGAME> Game;
};

TEST_F(GameObject, StartsIdleWithTheDefaultsTheTableAndTheGuiRoot)
{
    Open();
    EXPECT_EQ(Game->Phase, PhaseIdle);
    EXPECT_EQ(PlayerNames, (std::array<std::string, 4>{"Marten", "Odile", "Runa", "Tobin"}));
    ASSERT_NE(Game->Graphics, nullptr);
    EXPECT_EQ(TheGraphics, Game->Graphics.get());
    ASSERT_NE(Game->Gui, nullptr);
    EXPECT_TRUE(qz7::ConfirmQuit) << "closing the window mid-game asks first";
    EXPECT_FALSE(SoundsLoaded) << "sound is off by default, so nothing is loaded";
}

TEST_F(GameObject, CardZonesOverlapAndTheCardOnTopIsTheHigherZone)
{
    Open();
    struct Case {
        int32_t X, Y;
        std::vector<int32_t> Hit;
    };
    const Case cases[] = {
        {245, 400, {1}},          // the first card's uncovered strip
        {270, 400, {1, 2}},       // where cards 1 and 2 overlap
        {310, 475, {1, 2, 3, 4}}, // the first card's bottom-right pixel
        {311, 400, {2, 3, 4}},    // just right of the first card
        {239, 400, {}},           // left of the hand
        {245, 379, {}},           // above the hand
        {540, 400, {13}},         // the thirteenth card's uncovered part
        {551, 400, {}},           // right of the thirteenth card
    };
    for (const Case& c : cases) {
        test::SetMouse(c.X, c.Y, true);
        std::vector<int32_t> hit;
        for (int32_t id = 1; id <= 13; ++id)
            if (qz7::InZoneId(id))
                hit.push_back(id);
        EXPECT_EQ(hit, c.Hit) << "at " << c.X << "," << c.Y;
    }
}

TEST_F(GameObject, GameStyleReplacesSixRecordsOfTheDefaultStyle)
{
    Open();
    const qz7::GuiStyle& style = Game->GameStyle;
    for (int32_t k : {0, 3, 4, 7, 9, 11})
        EXPECT_EQ(style[k], qz7::DefaultGuiStyle[k]) << "record " << k;
    EXPECT_EQ(style[qz7::gsButtonFace].Image, Game->Graphics->StoneTexture.get());
    EXPECT_EQ(style[qz7::gsButtonFacePressed].Image, Game->Graphics->StoneTextureDark.get());
    EXPECT_EQ(style[qz7::gsButtonFacePressed].B, 2u);
    EXPECT_EQ(style[qz7::gsLabelText], qz7::SolidPaint(0x02000000));
    EXPECT_EQ(style[qz7::gsLabelTextHighlight], qz7::SolidPaint(0x020000FF));
    EXPECT_EQ(style[qz7::gsTextShadow].Kind, qz7::pkNone);
    EXPECT_EQ(style[qz7::gsButtonFrame].Painter, &qz7::DoubleBevel);
}

TEST_F(GameObject, EscapeInTheMenuIsExitGame)
{
    Open();
    test::Script = test::Steps({{0.2, 600, 10, false, 27}});
    Game->RunMainMenu();
    EXPECT_EQ(Game->Phase, PhaseIdle);
}

TEST_F(GameObject, ContinueGameWhileIdleLeavesTheMenuOnScreen)
{
    Open();
    // "Continue Game" is the second button; then Escape ends the menu.
    test::Script = test::Steps({{0.2, 320, 312, true}, {0.3, 320, 312, false}, {1.0, 600, 10, false, 27}});
    Game->RunMainMenu();
    EXPECT_EQ(Game->Phase, PhaseIdle);
    EXPECT_LT(test::Now(), 3.0) << "nothing ran behind the button";
}

TEST_F(GameObject, TheMenuIsChosenByKeysWithAnOutlinedFocus)
{
    Open();
    // Up from no focus is the last button ("Options"), Up again "Exit Game"
    // (at 245, 420); Enter presses it. Before the first key no outline shows.
    const int32_t x = 243, y = 418;
    qz7::TIMAGE one(1, 1);
    one.PutPixel(0, 0, Gold);
    const qz7::ColorValue gold = one.GetPixel(0, 0);
    std::vector<qz7::ColorValue> frames;
    auto steps = test::Steps(
        {{0.3, 600, 10, false, qz7::KeyUp}, {0.6, 600, 10, false, qz7::KeyUp}, {0.9, 600, 10, false, 13}});
    test::Script = [&](double t) {
        frames.push_back(At(x, y));
        steps(t);
    };
    Game->RunMainMenu();
    test::Script = nullptr;
    EXPECT_EQ(Game->Phase, PhaseIdle);
    EXPECT_LT(test::Now(), 2.0) << "Enter pressed Exit Game";
    ASSERT_GT(frames.size(), 2u);
    EXPECT_NE(frames.front(), gold);
    EXPECT_EQ(frames.back(), gold);
}

} // namespace
} // namespace carrowby
