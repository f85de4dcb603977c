// The GUI's own box on the video surface: the keys answer it, the focus
// shows only once a key moves it, and the frame under it comes back.

#include "lib/gui/GuiBox.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

#include "lib/platform/Keyboard.h"
#include "lib/platform/Video.h"
#include "lib/platform/WinShell.h"
#include "tests/lib/gui/GuiTestSupport.h"
#include "tests/lib/platform/ShellFixture.h"

namespace qz7::test {
namespace {

constexpr int32_t Tab = 9, Enter = 13, Escape = 27, Space = 32;

// Each pump of the box's frames runs the next step (the first pump comes
// after the box's first frame is drawn); the steps type keys and look.
// A deque, so that a step may add another while it runs.
std::deque<std::function<void()>> Steps;
size_t NextStep = 0;
TSHELLHOOK VideoPump = nullptr;
void RunNextStep()
{
    if (VideoPump)
        VideoPump();
    if (NextStep < Steps.size())
        Steps[NextStep++]();
}

class GuiBoxTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_EQ(StartVideo(640, 480, 0, GameWindowedMode), 0);
        GetVideo().Clear(0x02204020);
        Steps.clear();
        NextStep = 0;
        VideoPump = OnPump;
        OnPump = RunNextStep;
    }
    void TearDown() override
    {
        OnPump = VideoPump;
        CloseVideo();
        ShellTest::TearDown();
    }
    static std::function<void()> Type(std::vector<int32_t> keys)
    {
        return [keys] {
            for (int32_t key : keys)
                PushKey(key);
        };
    }
    // Pixels of the outline's gold in the screen's middle band, where the
    // buttons stand.
    static int32_t GoldPixels()
    {
        int32_t n = 0;
        TIMAGE& screen = GetVideo();
        for (int32_t y = 150; y < 330; ++y)
            for (int32_t x = 0; x < screen.Width; ++x)
                n += RgbAt(screen, x, y) == 0xDDAA33;
        return n;
    }
};

TEST_F(GuiBoxTest, TheKeysAnswerTheBoxAsItsFocusSays)
{
    const struct {
        const char* Name;
        bool OkCancel;
        std::vector<int32_t> Keys;
        bool Answer;
    } cases[] = {
        {"Enter is OK", true, {Enter}, true},
        {"Escape cancels", true, {Escape}, false},
        {"Tab to Cancel, Enter", true, {Tab, Enter}, false},
        {"Right to Cancel, Space", true, {KeyRight, Space}, false},
        {"Left from OK wraps to Cancel", true, {KeyLeft, Enter}, false},
        {"round to OK, Space", true, {Tab, KeyDown, Space}, true},
        {"Space without the outline presses nothing", true, {Space, Escape}, false},
        {"other keys do nothing", true, {'y', 'n', KeyF1, Enter}, true},
        {"a notice: Escape is its OK", false, {Escape}, true},
        {"a notice: Tab stays on OK", false, {Tab, Space}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FlushKeys();
        Steps = {Type(c.Keys)};
        NextStep = 0;
        EXPECT_EQ(RunGuiBox("Exit Program", "Are you sure you want to quit?", c.OkCancel), c.Answer);
        EXPECT_FALSE(KeyPressed()); // the box took the keys typed to it
    }
}

TEST_F(GuiBoxTest, TheBoxShowsItsFocusOnlyOnceAKeyMovesItAndLeavesTheFrameAsItWas)
{
    TIMAGE before(640, 480);
    GetVideo().Draw(before, 0, 0);
    int32_t drawn = 0, goldFirst = -1, pumps = 0;
    bool outlined = false;
    // The steps wait for what they look for, a few pumps at most: the box
    // pumps more than once a frame.
    std::function<void()> waitForOutline = [&] {
        if (GoldPixels() > 300) {
            outlined = true;
            // A box asked for while this one is open answers Cancel at once.
            EXPECT_FALSE(RunGuiBox("Exit Program", "Again?", true));
            PushKey(Enter);
        } else if (++pumps < 10) {
            Steps.push_back(waitForOutline);
        } else {
            PushKey(Escape);
        }
    };
    Steps = {
        [&] {
            drawn = static_cast<int32_t>(ChangedPixels(before, GetVideo()).size());
            goldFirst = GoldPixels();
            PushKey(Tab);
        },
        waitForOutline,
    };
    EXPECT_FALSE(RunGuiBox("Exit Program", "Are you sure you want to quit?", true));
    EXPECT_GT(drawn, 20000); // a panel, a title, the text and two buttons
    EXPECT_EQ(goldFirst, 0);
    EXPECT_TRUE(outlined);
    EXPECT_TRUE(ChangedPixels(before, GetVideo()).empty());
}

TEST_F(GuiBoxTest, ALongTextIsWrappedInsideTheScreen)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "word ";
    int32_t leftmost = 640, rightmost = -1;
    FlushKeys();
    Steps = {[&] {
        TIMAGE& screen = GetVideo();
        for (int32_t y = 0; y < screen.Height; ++y)
            for (int32_t x = 0; x < screen.Width; ++x)
                if (RgbAt(screen, x, y) != 0x204020) {
                    leftmost = std::min(leftmost, x);
                    rightmost = std::max(rightmost, x);
                }
        PushKey(Enter);
    }};
    EXPECT_TRUE(RunGuiBox("Carrowby", text, false));
    EXPECT_GE(leftmost, 10);
    EXPECT_LE(rightmost, 629);
}

} // namespace
} // namespace qz7::test
