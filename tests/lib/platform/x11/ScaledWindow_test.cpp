// The scalable window on a real X server of a given desktop size: where it
// opens, the frame shown at whole multiples (sharp) or filtered (smooth),
// mouse positions mapped back to exactly the frame pixel shown under them,
// before and after the window is resized from outside, the pointer at the
// frame's scale, and full screen in the desktop's own mode.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/core/Qz7Class.h"
#include "lib/platform/Mouse.h"
#include "lib/platform/ShellInternal.h"
#include "lib/platform/Video.h"
#include "lib/platform/WinShell.h"

// Xlib's macros (None, Bool, Status) would rewrite names in the headers
// above, so the window system's headers come last.
// clang-format off
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
// clang-format on

#include "tests/lib/platform/x11/XWindowTest.h"

namespace qz7 {
namespace {

// The desktops the tests are run on, and the scale the window opens at on
// each: the largest whole multiple of 640 x 480 within four fifths of it.
struct TDESKTOP {
    int Width, Height, OpeningScale;
};
constexpr TDESKTOP Desktops[] = {{2560, 1440, 2}, {1366, 768, 1}, {1024, 768, 1}};

// The player's card zones as the card table registers them: 13 slots of a
// 71 x 96 card, 20 pixels apart from (240, 380). A later slot lies over the
// earlier ones, and the card prompt takes the highest slot under the pointer.
constexpr int32_t SlotX = 240, SlotY = 380, SlotStep = 20, CardW = 71, CardH = 96, Slots = 13;

int32_t SlotUnderPointer()
{
    int32_t hit = 0;
    for (int32_t id = 1; id <= Slots; ++id)
        if (InZoneId(id))
            hit = id;
    return hit;
}

int32_t SlotByGeometry(int32_t x, int32_t y)
{
    int32_t hit = 0;
    for (int32_t i = 0; i < Slots; ++i) {
        const int32_t x1 = SlotX + i * SlotStep;
        if (x >= x1 && x <= x1 + CardW - 1 && y >= SlotY && y <= SlotY + CardH - 1)
            hit = i + 1;
    }
    return hit;
}

// Frame points on and beside the edges of every card's visible strip, the
// last card's far edges, and points just outside the hand.
std::vector<std::pair<int32_t, int32_t>> ProbePoints()
{
    std::vector<std::pair<int32_t, int32_t>> points;
    for (int32_t i = 0; i < Slots; ++i) {
        const int32_t x = SlotX + i * SlotStep;
        points.push_back({x, SlotY});
        points.push_back({x + SlotStep - 1, SlotY + CardH - 1});
    }
    const int32_t last = SlotX + (Slots - 1) * SlotStep;
    points.push_back({last + CardW - 1, SlotY + CardH / 2});
    points.push_back({last + CardW, SlotY + CardH / 2});
    points.push_back({SlotX - 1, SlotY + 10});
    points.push_back({SlotX + 30, SlotY - 1});
    points.push_back({0, 0});
    points.push_back({639, 479});
    return points;
}

// Every frame pixel its own colour, so that a wrong or blurred copy shows.
ColorValue PatternColour(int32_t x, int32_t y)
{
    return MakeRGB((x * 7 + y * 3) & 255, (x ^ y) & 255, ((x + y) & 1) ? 255 : 0);
}

class ScaledWindow : public TXWINDOWTEST {
protected:
    void SetUp() override
    {
        XSetErrorHandler(ReportXError);
        StartWindowShellUnit();
        SetWindowTitle("qz7 scaled window");
        Open(GameWindowedMode);
        const TDESKTOP* found = nullptr;
        for (const TDESKTOP& d : Desktops)
            if (d.Width == WidthOfScreen(DefaultScreenOfDisplay(Display)) &&
                d.Height == HeightOfScreen(DefaultScreenOfDisplay(Display)))
                found = &d;
        ASSERT_NE(found, nullptr) << "a desktop size without a known opening scale";
        Desktop = *found;
    }
    void TearDown() override
    {
        CloseVideo();
        StopWindowShellUnit();
        FrameScaling = TFRAMESCALING::FrameFit;
        ReleaseAll();
    }

    // A fresh shell with a scalable window (or full screen) and the pattern
    // shown; placement is where the window should open.
    void Open(uint32_t modeWord, const TWINDOWRECT& placement = {})
    {
        CloseVideo();
        StopWindowShellUnit();
        StartWindowShellUnit();
        ScalableWindow = true;
        FrameScaling = TFRAMESCALING::FrameSharp;
        SetWindowPlacement(placement);
        ASSERT_EQ(StartVideo(640, 480, 0, modeWord), 0);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(ShellWindow(), &info)) << SDL_GetError();
        Display = info.info.x11.display;
        Window = info.info.x11.window;
        for (int32_t i = 0; i < Slots; ++i)
            AddZone(i + 1, SlotX + i * SlotStep, SlotY, SlotX + i * SlotStep + CardW - 1, SlotY + CardH - 1);
        ShowPattern();
    }

    void ShowPattern()
    {
        TVIDEO& video = GetVideo();
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x)
                video.PutPixel(x, y, PatternColour(x, y));
        video.Present();
        PumpFor(300, [] { return false; });
        video.Present();
        XSync(Display, False);
    }

    void ClientSize(int& w, int& h) const
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(Display, Window, &attributes);
        w = attributes.width, h = attributes.height;
    }

    // The window pixels of a frame pixel: its square's first and last.
    static void FrameSquare(int32_t x, int32_t y, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2)
    {
        x1 = x, y1 = y, x2 = x + 1, y2 = y + 1;
        FrameToWindow(x1, y1);
        FrameToWindow(x2, y2);
        x2 -= 1, y2 -= 1;
    }

    // Moves the pointer to window pixels of every probe point's square and
    // checks that each reads back as that frame point, in the same card zone
    // as at 640 x 480; one press in every card's strip arrives there too.
    void ExpectExactPointer(const char* when)
    {
        for (const auto& [fx, fy] : ProbePoints()) {
            int32_t x1, y1, x2, y2;
            FrameSquare(fx, fy, x1, y1, x2, y2);
            for (const auto& [wx, wy] : {std::pair{x1, y1}, std::pair{x2, y2}}) {
                Xdotool("mousemove --window " + WindowId() + " " + std::to_string(wx) + " " +
                        std::to_string(wy));
                const int32_t x = fx, y = fy;
                PumpFor(2000, [&] { return MouseX() == x && MouseY() == y; });
                EXPECT_EQ(MouseX(), fx) << when << ": window " << wx << "," << wy;
                EXPECT_EQ(MouseY(), fy) << when << ": window " << wx << "," << wy;
                EXPECT_EQ(SlotUnderPointer(), SlotByGeometry(fx, fy)) << when << ": " << fx << "," << fy;
            }
        }
        static std::vector<int32_t> pressedAt;
        static bool wasDown = false;
        pressedAt.clear();
        wasDown = GetMouse().LeftDown();
        OnMouseEvent = [] {
            const bool down = GetMouse().LeftDown();
            if (down && !wasDown)
                pressedAt.push_back(SlotUnderPointer());
            wasDown = down;
        };
        for (int32_t i = 0; i < Slots; ++i) {
            int32_t x1, y1, x2, y2;
            FrameSquare(SlotX + i * SlotStep + 10, SlotY + 40, x1, y1, x2, y2);
            Xdotool("mousemove --window " + WindowId() + " " + std::to_string(x2) + " " + std::to_string(y2) +
                    " click 1");
            const size_t want = static_cast<size_t>(i) + 1;
            PumpFor(2000, [&] { return pressedAt.size() >= want && !GetMouse().LeftDown(); });
        }
        OnMouseEvent = nullptr;
        std::vector<int32_t> expected;
        for (int32_t i = 1; i <= Slots; ++i)
            expected.push_back(i);
        EXPECT_EQ(pressedAt, expected) << when;
    }

    // The window's picture: every frame pixel a square of scale x scale
    // window pixels of one colour, its own (none blurred into its
    // neighbours); returns the number of squares that are not. Without
    // checking the colours, only squares of more than one colour count (in
    // full screen the library's pointer is drawn into the frame).
    int32_t UnevenSquares(int32_t scale, bool checkColours = true)
    {
        int w = 0, h = 0;
        ClientSize(w, h);
        XImage* image = XGetImage(Display, Window, 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
        if (!image) {
            ADD_FAILURE() << "no picture";
            return -1;
        }
        int32_t ox = 0, oy = 0;
        FrameToWindow(ox, oy);
        int32_t uneven = 0;
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x) {
                const unsigned long want = checkColours
                                               ? PatternColour(x, y) & 0xFFFFFF
                                               : XGetPixel(image, ox + x * scale, oy + y * scale) & 0xFFFFFF;
                bool even = true;
                for (int32_t dy = 0; dy < scale && even; ++dy)
                    for (int32_t dx = 0; dx < scale && even; ++dx)
                        even =
                            (XGetPixel(image, ox + x * scale + dx, oy + y * scale + dy) & 0xFFFFFF) == want;
                uneven += even ? 0 : 1;
            }
        XDestroyImage(image);
        return uneven;
    }

    TDESKTOP Desktop{};
};

TEST_F(ScaledWindow, OpensAtTheLargestWholeMultipleWithinFourFifthsOfTheDesktop)
{
    int w = 0, h = 0;
    ClientSize(w, h);
    EXPECT_EQ(w, 640 * Desktop.OpeningScale);
    EXPECT_EQ(h, 480 * Desktop.OpeningScale);
    int32_t x = 0, y = 0, x2 = 640, y2 = 480;
    FrameToWindow(x, y);
    FrameToWindow(x2, y2);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(x2, w);
    EXPECT_EQ(y2, h);
    EXPECT_FALSE(WindowPlacementMoved());
}

TEST_F(ScaledWindow, PointerPositionsAndClicksHitTheSameCardZonesAsAtTheFramesOwnSize)
{
    ExpectExactPointer("as opened");
}

TEST_F(ScaledWindow, TheFrameIsSharpAtWholeMultiplesAndFilteredWhenSmooth)
{
    EXPECT_EQ(UnevenSquares(Desktop.OpeningScale), 0);
    if (Desktop.OpeningScale < 2)
        return;
    FrameScaling = TFRAMESCALING::FrameSmooth;
    ShowPattern();
    EXPECT_GT(UnevenSquares(Desktop.OpeningScale), 640 * 480 / 2);
}

// Sizes the window manager (here xdotool, as one would) gives the window,
// each within the desktop, and the scale each shows the frame at; the window
// is moved to the desktop's corner first so that all of it can be pointed at.
TEST_F(ScaledWindow, AResizeFromOutsideKeepsTheFrameSharpAndThePointerExact)
{
    struct TRESIZE {
        int Width, Height, Scale;
    };
    std::vector<TRESIZE> sizes = {{1300, 700, 1}, {700, 500, 1}};
    if (Desktop.Width >= 2000)
        sizes = {{1500, 1000, 2}, {2000, 1440, 3}, {700, 500, 1}};
    Xdotool("windowmove --sync " + WindowId() + " 0 0");
    for (const TRESIZE& r : sizes) {
        const std::string size = std::to_string(r.Width) + "x" + std::to_string(r.Height);
        Xdotool("windowsize --sync " + WindowId() + " " + std::to_string(r.Width) + " " +
                std::to_string(r.Height));
        ASSERT_TRUE(PumpFor(3000, [&] {
            int32_t x = 640, y = 480;
            FrameToWindow(x, y);
            int32_t x0 = 0, y0 = 0;
            FrameToWindow(x0, y0);
            return x - x0 == 640 * r.Scale && y - y0 == 480 * r.Scale;
        })) << size;
        int32_t x0 = 0, y0 = 0;
        FrameToWindow(x0, y0);
        EXPECT_EQ(x0, (r.Width - 640 * r.Scale) / 2) << size;
        EXPECT_EQ(y0, (r.Height - 480 * r.Scale) / 2) << size;
        ShowPattern();
        EXPECT_EQ(UnevenSquares(r.Scale), 0) << size;
        ExpectExactPointer(size.c_str());
        EXPECT_TRUE(WindowPlacementMoved());
        const TWINDOWRECT placed = WindowPlacement();
        EXPECT_EQ(placed.Width, r.Width);
        EXPECT_EQ(placed.Height, r.Height);
    }
}

// The pointer the window system draws over the window is the library's
// arrow at the frame's scale (the window system's own at 1x).
TEST_F(ScaledWindow, ThePointerIsDrawnAtTheFramesScale)
{
    Xdotool("mousemove --window " + WindowId() + " 300 300");
    PumpFor(300, [] { return false; });
    XFixesCursorImage* cursor = XFixesGetCursorImage(Display);
    ASSERT_NE(cursor, nullptr);
    const int w = cursor->width, h = cursor->height;
    const unsigned long hotX = cursor->xhot, hotY = cursor->yhot;
    XFree(cursor);
    if (Desktop.OpeningScale == 1) {
        EXPECT_FALSE(w == 12 && h == 16) << "the window system's own pointer at 1x";
        return;
    }
    EXPECT_EQ(w, 12 * Desktop.OpeningScale);
    EXPECT_EQ(h, 16 * Desktop.OpeningScale);
    EXPECT_EQ(hotX, 0u);
    EXPECT_EQ(hotY, 0u);
}

TEST_F(ScaledWindow, ARememberedPlaceIsUsedWhenItLiesOnTheDesktop)
{
    Open(GameWindowedMode, TWINDOWRECT{100, 60, 900, 700});
    int w = 0, h = 0;
    ClientSize(w, h);
    EXPECT_EQ(w, 900);
    EXPECT_EQ(h, 700);
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(Display, Window, DefaultRootWindow(Display), 0, 0, &x, &y, &child);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 60);
    EXPECT_FALSE(WindowPlacementMoved());

    Open(GameWindowedMode, TWINDOWRECT{Desktop.Width + 500, 60, 900, 700});
    ClientSize(w, h);
    EXPECT_EQ(w, 640 * Desktop.OpeningScale) << "a place on no display is not used";
    Open(GameWindowedMode, TWINDOWRECT{100, 60, 100, 50});
    ClientSize(w, h);
    EXPECT_EQ(w, 640 * Desktop.OpeningScale) << "nor a size too small to play in";
}

// Full screen covers the desktop in its own mode (the screen keeps its
// size) with the frame at the largest whole multiple, sharp, and the
// pointer mapped back exactly.
TEST_F(ScaledWindow, FullScreenKeepsTheDesktopsModeAndShowsTheFrameSharp)
{
    Open(GameFullScreenMode);
    int w = 0, h = 0;
    ClientSize(w, h);
    ASSERT_EQ(w, Desktop.Width);
    ASSERT_EQ(h, Desktop.Height);
    EXPECT_EQ(WidthOfScreen(DefaultScreenOfDisplay(Display)), Desktop.Width);
    const int32_t scale = std::min(Desktop.Width / 640, Desktop.Height / 480);
    int32_t x0 = 0, y0 = 0;
    FrameToWindow(x0, y0);
    EXPECT_EQ(x0, (Desktop.Width - 640 * scale) / 2);
    EXPECT_EQ(y0, (Desktop.Height - 480 * scale) / 2);
    EXPECT_EQ(UnevenSquares(scale, false), 0);
    int32_t x1, y1, x2, y2;
    FrameSquare(SlotX + 5 * SlotStep, SlotY, x1, y1, x2, y2);
    Xdotool("mousemove --window " + WindowId() + " " + std::to_string(x2) + " " + std::to_string(y2));
    EXPECT_TRUE(PumpFor(2000, [] { return MouseX() == SlotX + 5 * SlotStep && MouseY() == SlotY; }))
        << MouseX() << "," << MouseY();
}

} // namespace
} // namespace qz7
