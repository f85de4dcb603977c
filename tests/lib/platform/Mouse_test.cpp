/*
 * Checks the mouse state and the rectangular zones tested against its position, first on local
 * TMOUSE objects, then through the free functions that act on the one mouse GetMouse() returns. A
 * zone query combines the last position set, an id and the zone set in use, so a test adds its
 * zones, places the pointer and then asks. State in the program's mouse outlasts a scope, so tests
 * that add zones to it also take them out. The last two tests run on the shell fixture and compare
 * the mouse's confinement fields with the rectangle SDL holds for the window.
 */
#include "lib/platform/Mouse.h"

#include "tests/lib/platform/ShellFixture.h"

namespace qz7::test {
namespace {

TEST(MouseState, StartsAtTheOriginWithDefaultLimits)
{
    TMOUSE mouse;
    EXPECT_EQ(mouse.X(), 0);
    EXPECT_EQ(mouse.Buttons(), 0);
    EXPECT_EQ(mouse.LimitX(), 2560);
    EXPECT_EQ(mouse.LimitY(), 2048);
    // Button state is a bit mask: 5 is 1 + 4, which reads as left and middle held with right up.
    // Moving the pointer afterwards must leave that mask alone.
    mouse.SetMouseState(5, 6, 5);
    EXPECT_TRUE(mouse.LeftDown());
    EXPECT_FALSE(mouse.RightDown());
    EXPECT_TRUE(mouse.MiddleDown());
    mouse.SetMousePosition(9, 8);
    EXPECT_EQ(mouse.X(), 9);
    EXPECT_EQ(mouse.Buttons(), 5);
}

TEST(MouseZones, ZonesIncludeTheirEdgesAndAnswerById)
{
    TMOUSE mouse;
    mouse.AddZone(1, 5, 5, 10, 10);
    mouse.AddZone(2, 0, 0, 3, 3);
    mouse.AddZone(2, 20, 20, 30, 30);
    mouse.AddZone(2, 40, 40, 50, 50);
    struct Case {
        int32_t x, y, id;
        bool inside;
    };
    // Id 2 has three zones and answers when the pointer is in any of them: (50,40) is a corner of
    // the third, while (35,35) falls in the gap between the second and third. At (7,7) only zone 1
    // is hit, so id 2 and the never-added id 3 both say no.
    const Case cases[] = {
        {10, 10, 1, true}, {5, 5, 1, true},   {11, 10, 1, false}, {4, 7, 1, false},   {7, 7, 2, false},
        {25, 25, 2, true}, {50, 40, 2, true}, {0, 0, 2, true},    {35, 35, 2, false}, {7, 7, 3, false},
    };
    for (const Case& c : cases) {
        mouse.SetMouseState(c.x, c.y, 0);
        EXPECT_EQ(mouse.InZoneId(c.id), c.inside) << c.x << "," << c.y << " id " << c.id;
    }
    // One call drops all three zones of id 2, taking the count from 4 to 1.
    mouse.RemoveZones(2);
    EXPECT_EQ(mouse.ZoneCount(), 1);
    mouse.SetMouseState(25, 25, 0);
    EXPECT_FALSE(mouse.InZoneId(2));
    mouse.ClearZones();
    EXPECT_EQ(mouse.ZoneCount(), 0);
}

// Two screens number a zone alike; each answers only while its set is in use,
// and what one removes or clears is its own.
TEST(MouseZones, OnlyTheZoneSetInUseAnswers)
{
    TMOUSE mouse;
    EXPECT_EQ(mouse.ZoneSet(), 0);
    mouse.AddZone(5, 0, 0, 10, 10);
    mouse.UseZoneSet(3);
    EXPECT_EQ(mouse.ZoneCount(), 0);
    mouse.AddZone(5, 20, 20, 30, 30);
    mouse.AddZone(6, 0, 0, 10, 10);
    struct Case {
        int32_t set, x, y, id;
        bool inside;
    };
    // Id 5 exists in both sets at different places, and id 6 of set 3 covers the same square as id
    // 5 of set 0, so a lookup that ignored the set would fail several rows.
    const Case cases[] = {
        {0, 5, 5, 5, true},  {0, 25, 25, 5, false}, {0, 5, 5, 6, false},
        {3, 5, 5, 5, false}, {3, 25, 25, 5, true},  {3, 5, 5, 6, true},
        {7, 5, 5, 5, false}, {7, 25, 25, 5, false}, // a set nobody filled
    };
    for (const Case& c : cases) {
        mouse.UseZoneSet(c.set);
        mouse.SetMouseState(c.x, c.y, MouseLeft);
        EXPECT_EQ(mouse.InZoneId(c.id), c.inside)
            << "set " << c.set << " at " << c.x << "," << c.y << " id " << c.id;
    }
    // The loop ends on set 7, so set 3 has to be chosen again before removing. RemoveZones takes
    // id 5 and leaves id 6 for ClearZones.
    mouse.UseZoneSet(3);
    mouse.RemoveZones(5);
    mouse.ClearZones();
    EXPECT_EQ(mouse.ZoneCount(), 0);
    mouse.UseZoneSet(0);
    EXPECT_EQ(mouse.ZoneCount(), 1) << "the other set's removals leave this one as it was";
    mouse.SetMouseState(5, 5, 0);
    EXPECT_TRUE(mouse.InZoneId(5));
}

// A scope puts the program's mouse on its set and back on the one before,
// nested as screens open one another.
TEST(MouseZones, ScopesNestAndGiveTheOuterSetBack)
{
    GetMouse().SetMouseState(5, 5, 0);
    AddZone(1, 0, 0, 10, 10);
    {
        const TZONESCOPE outer(4);
        EXPECT_FALSE(InZoneId(1));
        AddZone(1, 0, 0, 10, 10);
        {
            const TZONESCOPE inner(9);
            EXPECT_EQ(GetMouse().ZoneSet(), 9);
            EXPECT_FALSE(InZoneId(1));
        }
        EXPECT_EQ(GetMouse().ZoneSet(), 4);
        EXPECT_TRUE(InZoneId(1));
        // Runs while outer is still alive, so it empties set 4 and not set 0.
        ClearZones();
    }
    EXPECT_EQ(GetMouse().ZoneSet(), 0);
    EXPECT_TRUE(InZoneId(1)) << "the outer screen's zone survives the inner screen clearing its own";
    ClearZones();
    ReleaseAll();
}

TEST(MouseModule, OperationsActOnTheProgramsMouse)
{
    GetMouse().SetMouseState(7, 8, MouseRight);
    AddZone(4, 0, 0, 10, 10);
    AddZone(4, 50, 50, 60, 60);
    EXPECT_TRUE(InZoneId(4));
    // A rectangle of a single pixel still contains the pointer, since both edges count as inside.
    EXPECT_TRUE(InRect(7, 8, 7, 8));
    EXPECT_EQ(MouseX(), 7);
    EXPECT_EQ(MouseY(), 8);
    EXPECT_TRUE(MouseRightDown());
    EXPECT_FALSE(MouseLeftDown());
    RemoveZones(4);
    EXPECT_FALSE(InZoneId(4));
    EXPECT_EQ(GetMouse().ZoneCount(), 0);
    ReleaseAll();
}

using MouseRange = ShellTest;

TEST_F(MouseRange, WindowedLimitsLeaveThePointerFree)
{
    // The cast is unchecked: it relies on GetMouse() returning a TMOUSE_WINMOUSE under this
    // fixture.
    auto& mouse = static_cast<TMOUSE_WINMOUSE&>(GetMouse());
    mouse.SetMouseRange(0, 0, 639, 479);
    EXPECT_EQ(SDL_GetWindowMouseRect(ShellWindow()), nullptr);
    EXPECT_EQ(mouse.ConfineX2, 0);
}

TEST_F(MouseRange, LimitsConfineThePointerToTheRange)
{
    auto& mouse = static_cast<TMOUSE_WINMOUSE&>(GetMouse());
    mouse.SetMouseLimits(600, 2048);
    // The range's ends are inclusive and the confinement's are exclusive. Left -5 is raised to 0,
    // right 639 is cut to the limit 600 and becomes 601, and bottom 479 is under 2048 and becomes
    // 480. SDL's rectangle is then 601 - 0 = 601 wide and 480 - 10 = 470 high.
    mouse.SetMouseRange(-5, 10, 639, 479);
    EXPECT_EQ(mouse.ConfineX1, 0);
    EXPECT_EQ(mouse.ConfineY1, 10);
    EXPECT_EQ(mouse.ConfineX2, 601);
    EXPECT_EQ(mouse.ConfineY2, 480);
    const SDL_Rect* rect = SDL_GetWindowMouseRect(ShellWindow());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->x, 0);
    EXPECT_EQ(rect->y, 10);
    EXPECT_EQ(rect->w, 601);
    EXPECT_EQ(rect->h, 470);
}

} // namespace
} // namespace qz7::test
