// The window shell and the video surface on a real X server: the picture
// presented is the picture on the screen, and keys typed and buttons clicked
// by xdotool arrive as the library's key codes and mouse state.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "lib/core/Qz7Class.h"
#include "lib/platform/Keyboard.h"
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
// clang-format on

#include "tests/lib/platform/x11/XWindowTest.h"

namespace qz7 {
namespace {

class RealWindow : public TXWINDOWTEST {
protected:
    void SetUp() override
    {
        XSetErrorHandler(ReportXError);
        StartWindowShellUnit();
        SetWindowTitle("qz7 real window");
        ASSERT_EQ(StartVideo(640, 480, 0, GameWindowedMode), 0);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(ShellWindow(), &info)) << SDL_GetError();
        ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
        Display = info.info.x11.display;
        Window = info.info.x11.window;
        // Let the window be mapped and exposed before anything is read or typed.
        PumpFor(300, [] { return false; });
        GetKeyboard().FlushKeys();
    }
    void TearDown() override
    {
        CloseVideo();
        StopWindowShellUnit();
        ReleaseAll();
    }
};

TEST_F(RealWindow, ThePresentedFrameIsWhatTheScreenShows)
{
    TVIDEO& video = GetVideo();
    for (int32_t y = 0; y < 480; y += 16)
        for (int32_t x = 0; x < 640; x += 16)
            video.FillRect(x, y, x + 15, y + 15,
                           MakeRGB(x * 255 / 639, y * 255 / 479, ((x ^ y) >> 4) & 1 ? 255 : 0));
    video.Rectangle(0, 0, 639, 479, 0x02FFFFFF);
    video.Present();
    PumpFor(200, [] { return false; });
    video.Present();
    XSync(Display, False);

    XImage* image = XGetImage(Display, Window, 0, 0, 640, 480, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    int wrong = 0;
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x) {
            const unsigned long shown = XGetPixel(image, x, y);
            const TRGB expected = video.Palette.Split(
                GetDirectDraw().FrontPixels().empty()
                    ? 0
                    : (video.ReadNative(GetDirectDraw().FrontPixels().data() + video.PixelOffset(x, y)) |
                       NativeTag));
            const uint32_t r = (shown & image->red_mask) >> 16, g = (shown & image->green_mask) >> 8,
                           b = shown & image->blue_mask;
            if (r != expected.R || g != expected.G || b != expected.B) {
                if (++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " shows " << std::hex << shown;
            }
        }
    XDestroyImage(image);
    EXPECT_EQ(wrong, 0);
}

TEST_F(RealWindow, TypedKeysArriveAsKeyCodes)
{
    Xdotool("mousemove --window " + WindowId() + " 200 200");
    Xdotool("windowfocus --sync " + WindowId());
    Xdotool("key --clearmodifiers --delay 20 a shift+a F5 Delete Up Return Escape");
    std::vector<int32_t> keys;
    const std::vector<int32_t> expected{'a', 0x12A, 'A', 0x205, 0x153, 0x302, 13, 27};
    PumpFor(5000, [&] {
        while (KeyPressed())
            keys.push_back(ReadKey());
        return keys.size() >= expected.size();
    });
    EXPECT_EQ(keys, expected);
}

TEST_F(RealWindow, ClicksArriveAsMouseState)
{
    static std::vector<int32_t> buttonsSeen;
    buttonsSeen.clear();
    Xdotool("mousemove --window " + WindowId() + " 123 231");
    ASSERT_TRUE(PumpFor(3000, [] { return GetMouse().X() == 123 && GetMouse().Y() == 231; }))
        << GetMouse().X() << "," << GetMouse().Y();
    OnMouseEvent = [] { buttonsSeen.push_back(GetMouse().Buttons()); };
    Xdotool("mousedown 1");
    EXPECT_TRUE(PumpFor(3000, [] { return GetMouse().LeftDown(); }));
    Xdotool("mousedown 3");
    EXPECT_TRUE(PumpFor(3000, [] { return GetMouse().Buttons() == (MouseLeft | MouseRight); }));
    Xdotool("mouseup 1 mouseup 3");
    EXPECT_TRUE(PumpFor(3000, [] { return GetMouse().Buttons() == 0; }));
    Xdotool("click 5");
    EXPECT_TRUE(PumpFor(3000, [] { return GetMouse().TakeWheelMoved(); }));
    EXPECT_LT(GetMouse().WheelTotal(), 0);
    OnMouseEvent = nullptr;
    EXPECT_EQ(GetMouse().X(), 123);
}

// The window's _NET_WM_ICON property: width, height, then ARGB pixels row by
// row; empty when there is none.
std::vector<unsigned long> IconProperty(::Display* display, ::Window window)
{
    const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, window, icon, 0, 1 << 16, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32) {
        // Xlib hands 32-bit items over as longs, which may come sign-extended.
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i)
            values.push_back(items[i] & 0xFFFFFFFFul);
    }
    if (data)
        XFree(data);
    return values;
}

// The icon reaches the window system, clear where the image's key is, and
// the same icon is on the window after a switch to full screen and back.
TEST_F(RealWindow, TheWindowShowsItsIconAlsoAfterAModeSwitch)
{
    TIMAGE image(2, 2);
    image.PutPixel(0, 0, MakeRGB(255, 0, 0));
    image.PutPixel(1, 0, MakeRGB(255, 0, 255));
    image.PutPixel(0, 1, MakeRGB(0, 255, 0));
    image.PutPixel(1, 1, MakeRGB(0, 0, 255));
    image.SetColorKey(MakeRGB(255, 0, 255));
    SetWindowIcon(image);
    XSync(Display, False);
    const std::vector<unsigned long> expected = {2, 2, 0xFFFF0000, 0, 0xFF00FF00, 0xFF0000FF};
    EXPECT_EQ(IconProperty(Display, Window), expected);

    CloseVideo();
    ASSERT_EQ(StartVideo(640, 480, 0, GameFullScreenMode), 0);
    CloseVideo();
    ASSERT_EQ(StartVideo(640, 480, 0, GameWindowedMode), 0);
    PumpFor(100, [] { return false; });
    XSync(Display, False);
    EXPECT_EQ(IconProperty(Display, Window), expected);
}

// Without a window manager only a window created full screen covers the
// screen, so this test opens its own.
TEST_F(RealWindow, FullScreenShowsTheFrameScaledAndMapsThePointerBack)
{
    CloseVideo();
    StopWindowShellUnit();
    StartWindowShellUnit();
    ASSERT_EQ(StartVideo(640, 480, 0, GameFullScreenMode), 0);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(ShellWindow(), &info));
    Display = info.info.x11.display;
    Window = info.info.x11.window;
    TVIDEO& video = GetVideo();
    video.FillRect(0, 0, 319, 479, MakeRGB(255, 0, 0));
    video.FillRect(320, 0, 639, 479, MakeRGB(0, 0, 255));
    PumpFor(300, [] {
        GetVideo().Present();
        return false;
    });
    XSync(Display, False);
    XWindowAttributes attributes{};
    ASSERT_NE(XGetWindowAttributes(Display, Window, &attributes), 0);
    ASSERT_EQ(attributes.width, WidthOfScreen(attributes.screen));
    ASSERT_EQ(attributes.height, HeightOfScreen(attributes.screen));
    int32_t left = 100, right = 540, y = 240;
    FrameToWindow(left, y);
    FrameToWindow(right, y);
    XImage* image = XGetImage(Display, Window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    EXPECT_GT(right - left, 440); // scaled up
    EXPECT_EQ(XGetPixel(image, left, y) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(XGetPixel(image, right, y) & 0xFFFFFF, 0x0000FFu);
    XDestroyImage(image);

    int32_t x = 500, yy = 250;
    FrameToWindow(x, yy);
    Xdotool("mousemove --window " + WindowId() + " " + std::to_string(x) + " " + std::to_string(yy));
    EXPECT_TRUE(PumpFor(3000, [] { return std::abs(MouseX() - 500) <= 1 && std::abs(MouseY() - 250) <= 1; }))
        << MouseX() << "," << MouseY();
}

// Xvfb's GL is Mesa's llvmpipe. Left to choose for itself (no render driver
// named in the environment), the video layer takes SDL's software renderer
// without loading the graphics library at all: once loaded, it stays with
// its rasteriser threads for the life of the process.
TEST_F(RealWindow, OnAServerWithoutGraphicsHardwareNoGlLibraryIsLoaded)
{
    CloseVideo();
    const std::string driver = SDL_getenv("SDL_RENDER_DRIVER") ? SDL_getenv("SDL_RENDER_DRIVER") : "";
    unsetenv("SDL_RENDER_DRIVER");
    const int started = StartVideo(640, 480, 0, GameWindowedMode);
    if (!driver.empty())
        setenv("SDL_RENDER_DRIVER", driver.c_str(), 1);
    ASSERT_EQ(started, 0);
    GetVideo().Clear(MakeRGB(0, 99, 0));
    GetVideo().Present();
    SDL_RendererInfo info{};
    ASSERT_EQ(SDL_GetRendererInfo(SDL_GetRenderer(ShellWindow()), &info), 0);
    EXPECT_STREQ(info.name, "software");
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        for (const char* library : {"libGLX_mesa", "swrast_dri", "libLLVM"})
            EXPECT_EQ(line.find(library), std::string::npos) << line;
}

} // namespace
} // namespace qz7
