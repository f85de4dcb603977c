// The keyboard's focus over a screen the table draws itself: where Tab and
// the arrows take it, what Enter and Space press, and the outline put back.

#include "game/table/KeyFocus.h"

#include "game/table/Graphics.h"
#include "lib/platform/Keyboard.h"
#include "tests/game/table/TableFixture.h"

namespace carrowby::test {
namespace {

constexpr int32_t Tab = 9, Enter = 13, Space = 32;
constexpr int32_t Up = qz7::KeyUp, Down = qz7::KeyDown, Left = qz7::KeyLeft, Right = qz7::KeyRight;

// Five controls: a row of three (1, 2, 3), a wide one under the first two
// (4) and a small one far down on the right (5), added in that order.
class KeyFocusTest : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        OpenTable();
        Graphics->RestoreWholeTable();
    }
    static void AddControls(TKEYFOCUS& focus)
    {
        focus.Add(1, {100, 100, 160, 130});
        focus.Add(2, {200, 100, 260, 130});
        focus.Add(3, {300, 100, 360, 130});
        focus.Add(4, {100, 200, 260, 230});
        focus.Add(5, {500, 400, 520, 415});
    }
};

TEST_F(KeyFocusTest, TabFollowsTheOrderAndTheArrowsTheNearestControlThatWay)
{
    const struct {
        const char* Name;
        std::vector<int32_t> Keys;
        int32_t Focused;
    } cases[] = {
        {"nothing shows before a key", {}, NoControl},
        {"a letter shows nothing", {'x'}, NoControl},
        {"the first key shows the start", {Right}, 1},
        {"Tab in order", {Tab, Tab, Tab}, 3},
        {"Tab round", {Tab, Tab, Tab, Tab, Tab, Tab}, 1},
        {"right along the row", {Tab, Right, Right}, 3},
        {"down from the middle of the row", {Tab, Right, Down}, 4},
        {"down from the wide one: none below straight, the far one", {Tab, Down, Down}, 5},
        {"up from the wide one keeps to its column", {Tab, Down, Up}, 1},
        {"left from the first: none that way, the one before", {Tab, Left}, 5},
        {"right from the last: none that way, the next", {Tab, Tab, Tab, Tab, Tab, Right}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TKEYFOCUS focus(*Graphics);
        AddControls(focus);
        for (int32_t key : c.Keys)
            focus.Move(key);
        EXPECT_EQ(focus.Focused(), c.Focused);
        focus.Erase();
    }
}

TEST_F(KeyFocusTest, EnterAndSpacePressOnlyAFocusThatShows)
{
    TKEYFOCUS focus(*Graphics);
    AddControls(focus);
    focus.Start(4);
    EXPECT_EQ(focus.Pressed(Enter), NoControl);
    EXPECT_TRUE(focus.Move(Down));
    EXPECT_EQ(focus.Focused(), 4); // shown where it starts
    EXPECT_EQ(focus.Pressed(Enter), 4);
    EXPECT_EQ(focus.Pressed(Space), 4);
    EXPECT_EQ(focus.Pressed('a'), NoControl);
    focus.Hide();
    EXPECT_EQ(focus.Pressed(Space), NoControl);
    EXPECT_TRUE(focus.Move(Tab)); // back where it was
    EXPECT_EQ(focus.Focused(), 4);
    focus.Remove(4);
    EXPECT_EQ(focus.Pressed(Space), 1);
    TKEYFOCUS none(*Graphics);
    EXPECT_FALSE(none.Move(Tab));
}

TEST_F(KeyFocusTest, TheOutlineIsPutBackAroundTheControlAndLeavesItsInsideAlone)
{
    qz7::TIMAGE& screen = ScreenImage();
    qz7::TIMAGE before(640, 480);
    screen.Draw(before, 0, 0);
    TKEYFOCUS focus(*Graphics);
    AddControls(focus);
    focus.Move(Tab);
    EXPECT_NE(At(98, 115), before.GetPixel(98, 115)); // the ring left of control 1
    // The control changes under its outline, as a marker does when set.
    screen.FillRect(100, 100, 160, 130, qz7::MakeRGB(255, 0, 0));
    qz7::TIMAGE changed(640, 480);
    screen.Draw(changed, 0, 0);
    focus.Move(Tab);
    focus.Erase();
    int32_t wrong = 0;
    for (int32_t y = 90; y < 240; ++y)
        for (int32_t x = 90; x < 370; ++x) {
            const bool inside = x >= 100 && x <= 160 && y >= 100 && y <= 130;
            wrong += At(x, y) != (inside ? changed : before).GetPixel(x, y);
        }
    EXPECT_EQ(wrong, 0);
}

} // namespace
} // namespace carrowby::test
