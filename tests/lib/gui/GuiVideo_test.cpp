// The GUI on the video surface, through the window shell: the root follows a
// restarted surface, and clicks arrive from the window system's events.

#include <gtest/gtest.h>

#include "lib/gui/Gui.h"
#include "lib/platform/Mouse.h"
#include "lib/platform/Video.h"
#include "lib/platform/WinShell.h"
#include "tests/lib/gui/GuiTestSupport.h"
#include "tests/lib/platform/ShellFixture.h"

namespace qz7::test {
namespace {

class GuiVideoTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_EQ(StartVideo(640, 480, 0, GameWindowedMode), 0);
    }
    void TearDown() override
    {
        CloseVideo();
        ShellTest::TearDown();
    }
    // Lets the shell handle what was queued and hands the mouse to the root,
    // as a screen's frame loop does.
    static void Frame(TGUI_ELEMENT& root)
    {
        PumpMessages();
        root.MouseEvent(MouseX(), MouseY(), MouseButtons());
        root.Update();
    }
};

TEST_F(GuiVideoTest, ARootOverTheVideoSurfaceFollowsARestart)
{
    TGUI root; // over the display surface: the video surface
    EXPECT_EQ(root.CanvasFlags & cfVideoSurface, cfVideoSurface);
    EXPECT_EQ(root.GetBounds(), MakeRect(0, 0, 639, 479));
    auto* panel = AddNew<TGUI_SURFACE>(root, &root, MakeRect(10, 10, 50, 50));
    panel->SetBackground(SolidPaint(0x02FF0000));
    {
        TVIDEOSTORAGE restart(false);
    }
    TVIDEO& video = GetVideo();
    EXPECT_EQ(panel->GetCanvas(), &video);
    video.Clear(0x02000000);
    root.Update();
    EXPECT_EQ(RgbAt(video, 20, 20), 0xFF0000u);
    CloseVideo();
    EXPECT_EQ(root.GetCanvas(), nullptr);
    root.MarkForRepaint();
    root.Update(); // no surface: nothing is drawn and nothing fails
}

TEST_F(GuiVideoTest, AClickFromTheWindowSystemReachesTheElement)
{
    TGUI root;
    auto* button = AddNew<TGUI_SURFACE>(root, &root, MakeRect(100, 100, 200, 130));
    button->SetState(esFocusable | esHoverSensitive, true);
    QueueMotion(150, 115, 0);
    Frame(root);
    EXPECT_TRUE(button->HasState(esHovered));
    QueueButton(150, 115, SDL_BUTTON_LEFT, true);
    Frame(root);
    EXPECT_TRUE(button->HasState(esPressed));
    QueueButton(150, 115, SDL_BUTTON_LEFT, false);
    Frame(root);
    EXPECT_TRUE(button->TakeEvent(evReleased));
    EXPECT_TRUE(button->HasState(esFocused));
}

TEST_F(GuiVideoTest, TypedKeysReachTheFocusedEditBoxThroughTheKeyboardBuffer)
{
    auto root = NewGui();
    TGUI_EDITBOX* box = NewEditBox(*root, 100, 100, 300, 125, "");
    QueueButton(150, 110, SDL_BUTTON_LEFT, true);
    Frame(*root);
    QueueButton(150, 110, SDL_BUTTON_LEFT, false);
    Frame(*root);
    ASSERT_TRUE(box->HasState(esFocused));
    QueueKey(SDL_SCANCODE_H, SDLK_h, KMOD_NONE, "h");
    QueueKey(SDL_SCANCODE_I, SDLK_i, KMOD_NONE, "i");
    QueueKey(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE);
    QueueKey(SDL_SCANCODE_RETURN, SDLK_RETURN);
    PumpMessages();
    for (int32_t key : BufferedKeys())
        root->KeyPress(key);
    EXPECT_EQ(box->GetCaption(), "h");
    EXPECT_TRUE(box->TakeEvent(evEnter));
}

} // namespace
} // namespace qz7::test
