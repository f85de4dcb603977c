#include "lib/platform/Video.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lib/core/Errors.h"
#include "lib/platform/ErrorReport.h"
#include "lib/platform/PlatformUnits.h"
#include "lib/platform/Timer.h"
#include "lib/platform/VideoCursor.h"
#include "tests/lib/platform/ShellFixture.h"

namespace qz7::test {
namespace {

constexpr ColorValue Red = 0x02FF0000;
constexpr ColorValue Blue = 0x020000FF;

class VideoTest : public ShellTest {
protected:
    void TearDown() override
    {
        CloseVideo();
        DesktopBitsOverride = 0;
        ShellTest::TearDown();
    }
    // The back buffer's bytes, read while the surface is mapped.
    static std::vector<uint8_t> BackBytes()
    {
        TVIDEO& video = GetVideo();
        video.Lock();
        std::vector<uint8_t> bytes(video.PixelAddress(0, 0), video.PixelAddress(0, 0) + video.DataSize);
        video.Unlock();
        return bytes;
    }
    static uint32_t FrontPixel(int32_t x, int32_t y)
    {
        const TVIDEO& video = GetVideo();
        const auto& front = GetDirectDraw().FrontPixels();
        return video.ReadNative(front.data() + video.PixelOffset(x, y));
    }
    // A picture of four coloured quarters with a white square in the middle.
    static void DrawKnownPicture(TIMAGE& image)
    {
        const int32_t w = image.Width, h = image.Height;
        image.FillRect(0, 0, w / 2 - 1, h / 2 - 1, Red);
        image.FillRect(w / 2, 0, w - 1, h / 2 - 1, 0x0200FF00);
        image.FillRect(0, h / 2, w / 2 - 1, h - 1, Blue);
        image.FillRect(w / 2, h / 2, w - 1, h - 1, 0x02808080);
        image.FillRect(w / 2 - 10, h / 2 - 10, w / 2 + 9, h / 2 + 9, 0x02FFFFFF);
    }
};

TEST_F(VideoTest, WindowedStartOpensTheSurfaceInTheDesktopFormat)
{
    ASSERT_EQ(StartVideo(640, 480, 0, GameWindowedMode), 0);
    ASSERT_TRUE(VideoExists());
    TVIDEO& video = GetVideo();
    EXPECT_EQ(DisplaySurface(), &video);
    EXPECT_EQ(video.Width, 640);
    EXPECT_EQ(video.Height, 480);
    EXPECT_EQ(video.DriverKind, 3);
    EXPECT_NE(video.ModeWord & vmBackBuffer, 0u);
    EXPECT_TRUE(video.TracksChanges());
    EXPECT_EQ(video.BitsPerPixel, DesktopBitsPerPixel() == 16 ? 16 : 32);
    EXPECT_EQ(video.Pitch, 640 * video.BytesPerPixel);
    EXPECT_FALSE(video.Cursor);
    EXPECT_NE(OnPump, nullptr);
    EXPECT_EQ(OnQuit, &CloseVideo);
    EXPECT_EQ(OnErrorReport, &CloseVideo);
    EXPECT_EQ(OnBeforeMessageBox, &CloseVideo);
    // The mouse was centred for the surface.
    EXPECT_EQ(GetMouse().X(), 320);
    EXPECT_EQ(GetMouse().Y(), 240);
    // New images take the display's format.
    TIMAGE picture(4, 4);
    EXPECT_EQ(picture.BitsPerPixel, video.BitsPerPixel);
    CloseVideo();
    EXPECT_FALSE(VideoExists());
    EXPECT_EQ(DisplaySurface(), nullptr);
    EXPECT_EQ(OnPump, nullptr);
}

TEST_F(VideoTest, PresentShowsExactlyTheDrawnFrame)
{
    ASSERT_EQ(StartVideo(640, 480, 0, GameWindowedMode), 0);
    TVIDEO& video = GetVideo();
    DrawKnownPicture(video);
    video.Present();
    EXPECT_EQ(GetDirectDraw().FrontPixels(), BackBytes());
    EXPECT_EQ(FrontPixel(0, 0), video.ToNative(Red));
    EXPECT_EQ(FrontPixel(0, 479), video.ToNative(Blue));
    EXPECT_EQ(FrontPixel(320, 240), video.ToNative(0x02FFFFFF));
}

TEST_F(VideoTest, AHighColourDesktopGivesAFiveSixFiveWindow)
{
    DesktopBitsOverride = 16;
    ASSERT_EQ(StartVideo(640, 480, 0, GameWindowedMode), 0);
    TVIDEO& video = GetVideo();
    EXPECT_EQ(video.BitsPerPixel, 16);
    EXPECT_EQ(video.Pitch, 1280);
    EXPECT_EQ(video.Palette.FormatCode, 0x965014C5u);
    DrawKnownPicture(video);
    video.Present();
    EXPECT_EQ(GetDirectDraw().FrontPixels(), BackBytes());
    EXPECT_EQ(FrontPixel(0, 0), 0xF800u);
}

TEST_F(VideoTest, TrackedPresentCopiesOnlyChangedSpans)
{
    ASSERT_EQ(StartVideo(640, 480, 0, GameWindowedMode), 0);
    auto& video = static_cast<TVIDEO_DIRECTX&>(GetVideo());
    video.Present();
    EXPECT_EQ(video.LastCopied, 640 * 480); // switching tracking on marks everything
    video.Present();
    EXPECT_EQ(video.LastCopied, 0); // a frame with no drawing copies nothing
    video.FillRect(10, 20, 19, 29, Red);
    video.PutPixel(600, 400, Blue);
    video.Present();
    EXPECT_EQ(video.LastCopied, 101);
    EXPECT_EQ(FrontPixel(15, 25), video.ToNative(Red));
    EXPECT_EQ(FrontPixel(600, 400), video.ToNative(Blue));
    video.Present();
    EXPECT_EQ(video.LastCopied, 0); // the spans were reset
    // Drawing that goes unpresented is not on the window.
    video.Lock();
    video.WriteNative(video.PixelAddress(5, 5), video.ToNative(Blue));
    video.Unlock();
    EXPECT_NE(FrontPixel(5, 5), video.ToNative(Blue));
}

TEST_F(VideoTest, KeepLockedLeavesTheSurfaceMappedUntilPresent)
{
    ASSERT_EQ(StartVideo(640, 480, 0, GameFullScreenMode), 0);
    TVIDEO& video = GetVideo();
    ASSERT_NE(video.ModeWord & vmKeepLocked, 0u);
    EXPECT_FALSE(video.SurfaceAttached());
    video.Lock();
    EXPECT_TRUE(video.SurfaceAttached());
    EXPECT_TRUE(video.IsSurfaceLocked());
    video.Unlock();
    EXPECT_EQ(video.LockCount, 0);
    EXPECT_TRUE(video.SurfaceAttached()); // kept mapped at a count of 0
    video.Present();
    EXPECT_FALSE(video.SurfaceAttached()); // unmapped, not mapped again: it was not locked
    EXPECT_FALSE(video.IsSurfaceLocked());

    video.Lock();
    video.Lock();
    video.Present();
    EXPECT_TRUE(video.SurfaceAttached());
    EXPECT_EQ(video.LockCount, 2);
    // Filling while locked keeps the lock as it was.
    video.FillRect(0, 0, 9, 9, Red);
    EXPECT_TRUE(video.SurfaceAttached());
    EXPECT_EQ(video.LockCount, 2);
    EXPECT_EQ(video.GetPixel(9, 9), video.ToTaggedNative(Red));
    // A pump unmaps the surface (the window procedure may need the screen).
    PumpMessages();
    EXPECT_FALSE(video.SurfaceAttached());
}

TEST_F(VideoTest, WithoutKeepLockedTheLastUnlockUnmaps)
{
    ASSERT_EQ(StartVideo(640, 480, 0, GameWindowedMode), 0);
    TVIDEO& video = GetVideo();
    video.Lock();
    video.Lock();
    video.Unlock();
    EXPECT_TRUE(video.SurfaceAttached());
    video.Unlock();
    EXPECT_FALSE(video.SurfaceAttached());
    video.Unlock(); // below 0 stays 0
    EXPECT_EQ(video.LockCount, 0);
}

TEST_F(VideoTest, FullScreenTakesTheRequestedOrTheDeepestMode)
{
    ASSERT_EQ(StartVideo(640, 480, 16, GameFullScreenMode), 0);
    EXPECT_EQ(GetVideo().BitsPerPixel, 16);
    EXPECT_EQ(GetVideo().Palette.FormatCode, 0x965014C5u);
    EXPECT_TRUE(FullScreenMode);
    ASSERT_EQ(StartVideo(640, 480, 24, GameFullScreenMode),
              0); // no 24-bit mode: vmAnyDepth takes the deepest
    EXPECT_EQ(GetVideo().BitsPerPixel, 32);
    EXPECT_EQ(GetVideo().Palette.FormatCode, 0x20802108u);
    EXPECT_NE(GetVideo().Cursor, nullptr);

    const uint32_t strict = GameFullScreenMode & ~vmAnyDepth;
    EXPECT_EQ(StartVideo(640, 480, 24, strict & ~vmRaiseErrors), errVideoModeUnsupported);
    EXPECT_FALSE(VideoExists());
    try {
        StartVideo(640, 480, 24, strict);
        ADD_FAILURE() << "no error raised";
    } catch (const EQZ7EXCEPTION& e) {
        EXPECT_EQ(e.ErrorCode, errVideoModeUnsupported);
        EXPECT_STREQ(e.what(), "640x480x24");
    }
}

// A display that lists a packed 24-bit mode gets a surface of 4 bytes a pixel
// throughout: the image's format, the back buffer and what is shown agree.
TEST_F(VideoTest, ATwentyFourBitModeIsStoredInThirtyTwoBits)
{
    GetModeList().Append({640, 480, 24, 3, 0});
    ASSERT_EQ(StartVideo(640, 480, 24, GameFullScreenMode & ~(vmAnyDepth | vmSoftCursor)), 0);
    TVIDEO& video = GetVideo();
    EXPECT_EQ(video.BitsPerPixel, 32);
    EXPECT_EQ(video.Pitch, 640 * 4);
    EXPECT_EQ(video.DataSize, 640 * 480 * 4);
    DrawKnownPicture(video);
    video.Present();
    ASSERT_EQ(GetDirectDraw().FrontPixels().size(), size_t(640 * 480 * 4));
    EXPECT_EQ(GetDirectDraw().FrontPixels(), BackBytes());
    EXPECT_EQ(FrontPixel(639, 0), video.ToNative(0x0200FF00));
    EXPECT_EQ(FrontPixel(0, 479), video.ToNative(Blue));
}

// Depth 0 asks for the desktop's depth; full screen on a desktop below high
// colour asks for 16 bits instead.
TEST_F(VideoTest, FullScreenDepthZeroFollowsTheDesktop)
{
    struct Case {
        int32_t desktop, depth;
    };
    for (const Case c : {Case{32, 32}, Case{16, 16}, Case{8, 16}}) {
        DesktopBitsOverride = c.desktop;
        ASSERT_EQ(StartVideo(640, 480, 0, GameFullScreenMode & ~vmAnyDepth), 0) << c.desktop;
        EXPECT_EQ(GetVideo().BitsPerPixel, c.depth) << c.desktop;
    }
}

TEST_F(VideoTest, FullScreenScalesTheFrameAndMapsTheMouseBack)
{
    ASSERT_EQ(StartVideo(640, 480, 0, GameFullScreenMode), 0);
    GetVideo().Present();
    int w = 0, h = 0;
    SDL_GetWindowSize(ShellWindow(), &w, &h);
    int32_t x = 0, y = 0;
    FrameToWindow(x, y);
    int32_t x2 = 640, y2 = 480;
    FrameToWindow(x2, y2);
    // Aspect kept, centred, touching two opposite edges.
    EXPECT_EQ((x2 - x) * 480, (y2 - y) * 640);
    EXPECT_TRUE((x == 0 && x2 == w) || (y == 0 && y2 == h)) << x << "," << y << " " << x2 << "," << y2;
    QueueMotion(x2 - 1, y2 - 1, 0);
    PumpMessages();
    EXPECT_EQ(GetMouse().X(), 639);
    EXPECT_EQ(GetMouse().Y(), 479);
}

// A game started full screen confines the pointer to the frame; switching to
// a window takes the limits away, and with them the confinement, so that the
// pointer can leave the window again.
TEST_F(VideoTest, SwitchingFromFullScreenToAWindowFreesThePointer)
{
    SetMouseLimits(2560, 2048); // as a program that opens full screen first has them
    ASSERT_EQ(StartVideo(640, 480, 0, GameFullScreenMode), 0);
    GetVideo().Present();
    EXPECT_NE(SDL_GetWindowMouseRect(ShellWindow()), nullptr);
    ASSERT_EQ(StartVideo(640, 480, 16, 0x4000100A), 0);
    GetVideo().Present();
    EXPECT_FALSE(FullScreenMode);
    EXPECT_EQ(SDL_GetWindowMouseRect(ShellWindow()), nullptr);
}

TEST_F(VideoTest, WindowedOnALowColourDesktopFails)
{
    DesktopBitsOverride = 8;
    try {
        StartVideo(640, 480, 0, GameWindowedMode);
        ADD_FAILURE() << "no error raised";
    } catch (const EQZ7EXCEPTION& e) {
        EXPECT_EQ(e.ErrorCode, errDesktopNotHighColour);
    }
    EXPECT_FALSE(VideoExists());
    EXPECT_EQ(DisplaySurface(), nullptr);
    EXPECT_EQ(StartVideo(640, 480, 0, GameWindowedMode & ~vmRaiseErrors), errDesktopNotHighColour);
}

TEST_F(VideoTest, AskingForAbsentVideoRaises)
{
    try {
        GetVideo();
        ADD_FAILURE() << "no error raised";
    } catch (const EQZ7EXCEPTION& e) {
        EXPECT_EQ(e.ErrorCode, errVideoNotInitialised);
        EXPECT_STREQ(e.what(), "");
    }
    PresentVideo(); // nothing to present, nothing happens
}

TEST_F(VideoTest, SoftCursorIsInTheShownFrameButNotInTheSurface)
{
    ASSERT_EQ(StartVideo(640, 480, 0, GameFullScreenMode), 0);
    TVIDEO& video = GetVideo();
    DrawKnownPicture(video);
    const std::vector<uint8_t> drawn = BackBytes();
    PumpMessages(); // the pointer's move to the centre arrives first
    GetMouse().SetMouseState(635, 475, 0);
    video.Present();
    EXPECT_EQ(BackBytes(), drawn);
    EXPECT_EQ(FrontPixel(635, 475), video.ToNative(0x02000000));
    EXPECT_EQ(FrontPixel(636, 476), video.ToNative(0x02FFFFFF));
    EXPECT_EQ(FrontPixel(639, 476), video.ToNative(0x02808080)); // transparent part of the arrow
    EXPECT_EQ(FrontPixel(634, 475), video.ToNative(0x02808080));
}

TEST_F(VideoTest, TheQuitPathAndTheErrorReportCloseVideoFirst)
{
    ASSERT_EQ(StartVideo(640, 480, 0, GameWindowedMode), 0);
    EXPECT_EQ(RunProgram([] {
                  RequestClose();
                  PumpMessages();
                  return 3;
              }),
              0);
    EXPECT_FALSE(VideoExists());

    ASSERT_EQ(StartVideo(640, 480, 0, GameWindowedMode), 0);
    static bool videoAtBox;
    videoAtBox = true;
    MessageBoxHandler = [](const std::string&, const std::string&, bool) {
        videoAtBox = VideoExists();
        return true;
    };
    EXPECT_EQ(RunProgram([]() -> int { RaiseLibraryError("x", errUnknown); }), 217);
    EXPECT_FALSE(videoAtBox);
    EXPECT_FALSE(VideoExists());
}

TEST_F(VideoTest, StorageRestartsVideoInTheSameModeWithThePicture)
{
    ASSERT_EQ(StartVideo(640, 480, 16, GameFullScreenMode), 0);
    TVIDEOCURSOR* cursor = GetVideo().Cursor.get();
    DrawKnownPicture(GetVideo());
    const std::vector<uint8_t> drawn = BackBytes();
    {
        TVIDEOSTORAGE storage(true);
        EXPECT_FALSE(VideoExists());
    }
    ASSERT_TRUE(VideoExists());
    TVIDEO& video = GetVideo();
    EXPECT_EQ(video.BitsPerPixel, 16);
    EXPECT_EQ(video.ModeWord, GameFullScreenMode);
    EXPECT_EQ(video.Cursor.get(), cursor);
    EXPECT_EQ(cursor->Target, &video);
    EXPECT_EQ(BackBytes(), drawn);
}

// A restart that cannot start video again says so as the saved word asks:
// raised with vmRaiseErrors (the game's words), returned without it.
TEST_F(VideoTest, ARestartThatFailsRaisesAsTheModeWordSays)
{
    struct Case {
        const char* what;
        uint32_t word;
        bool throughDisplayChange;
    };
    const Case cases[] = {
        {"restore of the storage", GameWindowedMode, false},
        {"restart after a display change", GameWindowedMode, true},
        {"restore without vmRaiseErrors", GameWindowedMode & ~vmRaiseErrors, false},
    };
    for (const Case& c : cases) {
        DesktopBitsOverride = 0;
        ASSERT_EQ(StartVideo(640, 480, 0, c.word), 0) << c.what;
        int32_t result = 0;
        try {
            if (c.throughDisplayChange) {
                SDL_Event change{};
                change.type = SDL_DISPLAYEVENT;
                change.display.event = SDL_DISPLAYEVENT_ORIENTATION;
                SDL_PushEvent(&change);
                PumpMessages();
                DesktopBitsOverride = 8; // the desktop went to 256 colours
                PresentVideo();
            } else {
                TVIDEOSTORAGE storage(false);
                DesktopBitsOverride = 8;
                result = storage.Restore();
            }
            EXPECT_EQ(c.word & vmRaiseErrors, 0u) << c.what << ": nothing raised";
        } catch (const EQZ7EXCEPTION& e) {
            EXPECT_NE(c.word & vmRaiseErrors, 0u) << c.what;
            result = e.ErrorCode;
        }
        EXPECT_EQ(result, errDesktopNotHighColour) << c.what;
        EXPECT_FALSE(VideoExists()) << c.what;
    }
}

TEST_F(VideoTest, ARepaintMarksTheWholeFrameChanged)
{
    ASSERT_EQ(StartVideo(640, 480, 0, GameWindowedMode), 0);
    auto& video = static_cast<TVIDEO_DIRECTX&>(GetVideo());
    video.Present();
    video.Present();
    ASSERT_EQ(video.LastCopied, 0);
    QueueWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    video.Present();
    EXPECT_EQ(video.LastCopied, 640 * 480);
}

TEST_F(VideoTest, ALostRendererIsRestoredByTheNextPresent)
{
    ASSERT_EQ(StartVideo(640, 480, 0, GameWindowedMode), 0);
    auto& video = static_cast<TVIDEO_DIRECTX&>(GetVideo());
    video.FillRect(0, 0, 639, 479, Blue);
    video.Present();
    SDL_Event reset{};
    reset.type = SDL_RENDER_TARGETS_RESET;
    SDL_PushEvent(&reset);
    PumpMessages();
    EXPECT_TRUE(GetDirectDraw().SurfaceLost);
    video.PutPixel(1, 1, Red);
    video.Present();
    EXPECT_FALSE(GetDirectDraw().SurfaceLost);
    EXPECT_EQ(video.LastCopied, 1);
    EXPECT_EQ(FrontPixel(1, 1), video.ToNative(Red));
    EXPECT_EQ(FrontPixel(2, 2), video.ToNative(Blue));
}

TEST_F(VideoTest, ThePlatformPointerIsHiddenOnlyInFullScreen)
{
    ASSERT_EQ(StartVideo(640, 480, 0, GameWindowedMode), 0);
    PumpMessages();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    ASSERT_EQ(StartVideo(640, 480, 0, GameFullScreenMode), 0);
    PumpMessages();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

// The library timer's clock, moved by the test: 600000 ticks a second, so
// that a frame of 1/60 s is 10000 ticks. A sleep moves the clock to its
// deadline and is recorded.
int64_t PaceClock = 0;
std::vector<int64_t> PaceSleeps;

class PacedVideoTest : public VideoTest {
protected:
    void SetUp() override
    {
        VideoTest::SetUp();
        PaceClock = 1000000;
        PaceSleeps.clear();
        TCLOCKSOURCE clock;
        clock.PerformanceCounter = [] { return PaceClock; };
        clock.PerformanceFrequency = 600000;
        clock.SleepUntil = [](int64_t deadline) {
            PaceSleeps.push_back(deadline);
            PaceClock = std::max(PaceClock, deadline);
        };
        SetClockSource(clock);
    }
    void TearDown() override
    {
        SetClockSource(TCLOCKSOURCE{});
        VideoTest::TearDown();
    }
    // Starts video with pacing on, as a program without QZ7_NO_VSYNC has it.
    static void StartPaced(uint32_t word)
    {
        ASSERT_EQ(setenv("QZ7_NO_VSYNC", "0", 1), 0);
        const int32_t started = StartVideo(640, 480, 0, word);
        ASSERT_EQ(setenv("QZ7_NO_VSYNC", "1", 1), 0);
        ASSERT_EQ(started, 0);
        ASSERT_TRUE(GetDirectDraw().PacesFrames());
    }
};

// Each frame sleeps to its own deadline, one period after the last one, so
// the time spent drawing is not added to the period; a frame that came late
// is not slept for, and the count starts afresh from it.
TEST_F(PacedVideoTest, PresentingSleepsToEachFramesDeadline)
{
    StartPaced(GameWindowedMode);
    struct Step {
        int64_t drawing; // ticks spent before the present
        std::vector<int64_t> sleeps;
    };
    const int64_t t0 = PaceClock;
    const Step steps[] = {
        {0, {}}, // the first frame has nothing to wait for
        {3000, {t0 + 10000}},
        {9000, {t0 + 20000}},
        {25000, {}},          // late: 45000 > 30000, shown at once
        {2000, {t0 + 55000}}, // a period after the late frame
    };
    for (const Step& step : steps) {
        PaceClock += step.drawing;
        PaceSleeps.clear();
        GetVideo().PutPixel(1, 1, Red); // a change, so that the frame is shown
        GetVideo().Present();
        EXPECT_EQ(PaceSleeps, step.sleeps) << "after " << step.drawing << " ticks of drawing";
    }
    // vmNoVSync presents at once; QZ7_NO_VSYNC=1 switches pacing off.
    StartPaced(GameWindowedMode | vmNoVSync);
    PaceSleeps.clear();
    for (int frame = 0; frame < 3; ++frame)
        GetVideo().Present();
    EXPECT_TRUE(PaceSleeps.empty());
    ASSERT_EQ(StartVideo(640, 480, 0, GameWindowedMode), 0);
    EXPECT_FALSE(GetDirectDraw().PacesFrames());
}

// A frame in which nothing changed is paced but never handed to the display:
// an idle screen costs its sleep. The pointer, a drawing, a repaint of the
// window and a lost renderer each bring one present.
TEST_F(PacedVideoTest, AnUnchangedFrameIsPacedButNotPresented)
{
    StartPaced(GameWindowedMode | vmSoftCursor);
    TVIDEO_DIRECTX& video = static_cast<TVIDEO_DIRECTX&>(GetVideo());
    TDIRECTDRAW& device = GetDirectDraw();
    video.Clear(Blue);
    video.Present(); // the first frame shows everything, the pointer at the centre
    ASSERT_EQ(FrontPixel(320, 240), video.ToNative(0x02000000));
    struct Step {
        const char* what;
        void (*action)();
        bool presented;
    };
    const Step steps[] = {
        {"nothing happened", [] {}, false},
        {"still nothing", [] {}, false},
        {"the mouse moved", [] { GetMouse().SetMouseState(100, 100, 0); }, true},
        {"the mouse stayed", [] {}, false},
        {"a pixel was drawn", [] { GetVideo().PutPixel(600, 400, Red); }, true},
        {"the window was exposed",
         [] {
             SDL_Event expose{};
             expose.type = SDL_WINDOWEVENT;
             expose.window.windowID = SDL_GetWindowID(ShellWindow());
             expose.window.event = SDL_WINDOWEVENT_EXPOSED;
             SDL_PushEvent(&expose);
         },
         true},
        {"the renderer lost its texture", [] { GetDirectDraw().SurfaceLost = true; }, true},
        {"nothing again", [] {}, false},
    };
    for (const Step& step : steps) {
        step.action();
        const int64_t before = device.PresentCount;
        PaceSleeps.clear();
        PaceClock += 1000;
        video.Present();
        EXPECT_EQ(device.PresentCount > before, step.presented) << step.what;
        EXPECT_EQ(PaceSleeps.size(), 1u) << step.what << ": every frame keeps its pace";
    }
    // The pointer left the centre: the shown frame has the background there
    // again, and the pointer at its new place, the drawn pixel as well.
    EXPECT_EQ(FrontPixel(320, 240), video.ToNative(Blue));
    EXPECT_EQ(FrontPixel(100, 100), video.ToNative(0x02000000));
    EXPECT_EQ(FrontPixel(600, 400), video.ToNative(Red));
    EXPECT_EQ(BackBytes()[size_t(video.PixelOffset(100, 100))], uint8_t(video.ToNative(Blue)));
}

// Full screen flips only frames that changed, and has no repaint of its own:
// an exposed full-screen window is shown whole by the next present.
TEST_F(PacedVideoTest, AnUnchangedFullScreenFrameIsNotFlippedUntilExposed)
{
    StartPaced(GameFullScreenMode);
    TDIRECTDRAW& device = GetDirectDraw();
    GetVideo().Present();
    struct Step {
        const char* what;
        bool expose;
        bool presented;
    };
    const Step steps[] = {
        {"nothing happened", false, false},
        {"the window was exposed", true, true},
        {"nothing again", false, false},
    };
    for (const Step& step : steps) {
        if (step.expose) {
            SDL_Event expose{};
            expose.type = SDL_WINDOWEVENT;
            expose.window.windowID = SDL_GetWindowID(ShellWindow());
            expose.window.event = SDL_WINDOWEVENT_EXPOSED;
            SDL_PushEvent(&expose);
        }
        const int64_t before = device.PresentCount;
        PaceSleeps.clear();
        PaceClock += 1000;
        GetVideo().Present();
        EXPECT_EQ(device.PresentCount > before, step.presented) << step.what;
        EXPECT_EQ(PaceSleeps.size(), 1u) << step.what;
    }
}

TEST_F(VideoTest, ADisplayChangeRestartsWindowedVideoAfterThePresent)
{
    ASSERT_EQ(StartVideo(640, 480, 0, GameWindowedMode | vmSoftCursor), 0);
    TVIDEOCURSOR* cursor = GetVideo().Cursor.get();
    SDL_Event change{};
    change.type = SDL_DISPLAYEVENT;
    change.display.event = SDL_DISPLAYEVENT_ORIENTATION;
    SDL_PushEvent(&change);
    PresentVideo();
    ASSERT_TRUE(VideoExists());
    TVIDEO& video = GetVideo();
    EXPECT_EQ(video.ModeWord, GameWindowedMode | vmSoftCursor);
    EXPECT_EQ(video.Width, 640);
    EXPECT_EQ(video.Cursor.get(), cursor); // the cursor object moved over
    EXPECT_EQ(cursor->Target, &video);
    video.Clear(Red);
    video.Present();
    EXPECT_EQ(FrontPixel(639, 479), video.ToNative(Red));
}

// A program that shows one frame, entered as a program is: its units in their
// order and the body under RunProgram.
int ShowOneFrame()
{
    static constexpr TUNIT Units[] = {VideoUnit, WindowShellUnit, ErrorReportUnit};
    TUNITSEQUENCE units(Units);
    return RunProgram([] {
        StartVideo(640, 480, 0, GameWindowedMode);
        PresentVideo();
        return 0;
    });
}

// Without a display SDL would quietly fall back to its invisible offscreen
// driver. The invisible drivers serve only a program whose environment names
// them; otherwise starting video is the driver error, reported, and the
// program ends with the report's exit status.
TEST(NoDisplayDeathTest, StartingVideoWithoutADisplayIsTheDriverError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* what;
        const char* driver;  // SDL_VIDEODRIVER, null: unset
        const char* display; // DISPLAY, null: unset
        int exitCode;
        const char* reason;
    };
    const Case cases[] = {
        {"no display at all", nullptr, nullptr, 217, "neither DISPLAY nor WAYLAND_DISPLAY is set\n"},
        {"a display that refuses", nullptr, ":4711", 217, ":4711 refused the connection\n"},
        {"the environment asks for offscreen", "offscreen", nullptr, 0, ""},
        {"the environment asks for dummy", "dummy", nullptr, 0, ""},
    };
    const std::string driverError = "Required graphical driver support not found or accessible.\n"
                                    "Check video card drivers, or operating system compatibility.\n"
                                    "DirectDrawCreate Failed\nNo display: ";
    for (const Case& c : cases) {
        const auto output = c.exitCode == 0
                                ? ::testing::Matcher<const std::string&>(
                                      ::testing::Not(::testing::HasSubstr("Application error")))
                                : ::testing::Matcher<const std::string&>(::testing::AllOf(
                                      ::testing::HasSubstr(driverError), ::testing::HasSubstr(c.reason)));
        EXPECT_EXIT(
            {
                unsetenv("WAYLAND_DISPLAY");
                c.driver ? setenv("SDL_VIDEODRIVER", c.driver, 1) : unsetenv("SDL_VIDEODRIVER");
                c.display ? setenv("DISPLAY", c.display, 1) : unsetenv("DISPLAY");
                std::exit(ShowOneFrame());
            },
            ::testing::ExitedWithCode(c.exitCode), output)
            << c.what;
    }
}

TEST(VideoModeList, FindModeTakesExactDepthsOrTheDeepest)
{
    TVIDEOMODELIST list;
    for (int32_t depth : {8, 16, 32, 16})
        list.Append({640, 480, depth, 3, 0});
    list.Append({800, 600, 16, 3, 0});
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list.FindMode(640, 480, 0)->Depth, 32);
    EXPECT_EQ(list.FindMode(640, 480, 16), &list.Entry(2));
    EXPECT_EQ(list.FindMode(800, 600, 0)->Depth, 16);
    EXPECT_EQ(list.FindMode(800, 600, 32), nullptr);
    EXPECT_EQ(list.FindMode(1024, 768, 0), nullptr);
}

class CursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x)
                Screen.PutPixel(x, y, MakeRGB(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF));
        Original = Bytes();
    }
    std::vector<uint8_t> Bytes()
    {
        return std::vector<uint8_t>(Screen.PixelAddress(0, 0), Screen.PixelAddress(0, 0) + Screen.DataSize);
    }
    TIMAGE Screen{640, 480};
    std::vector<uint8_t> Original;
};

TEST_F(CursorTest, TheArrowIsTheBuiltInPicture)
{
    TVIDEOCURSOR cursor(&Screen);
    cursor.LoadArrow();
    ASSERT_TRUE(cursor.CursorPicture);
    TIMAGE& arrow = *cursor.CursorPicture;
    EXPECT_EQ(arrow.Width, 12);
    EXPECT_EQ(arrow.Height, 16);
    EXPECT_TRUE(arrow.HasColorKey());
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 12; ++x) {
            const char c = ArrowRows[y][x];
            const ColorValue expected = c == 'B' ? 0x02000000 : c == 'W' ? 0x02FFFFFF : 0x02FF00FF;
            EXPECT_EQ(arrow.GetPixel(x, y), arrow.ToTaggedNative(expected)) << x << "," << y;
        }
    EXPECT_EQ(cursor.CursorBackground->Width, 12);
}

TEST_F(CursorTest, AtTheScreenEdgeOnlyTheVisiblePartIsSavedAndRestored)
{
    TVIDEOCURSOR cursor(&Screen);
    cursor.LoadArrow();
    for (const auto& [x, y] :
         {std::pair{635, 475}, std::pair{-5, -7}, std::pair{639, 0}, std::pair{700, 500}}) {
        cursor.ShowCursorAt(x, y);
        if (x >= 0 && y >= 0 && x < 640 && y < 480) {
            EXPECT_EQ(Screen.GetPixel(x, y), Screen.ToTaggedNative(0x02000000));
        }
        cursor.HideCursor();
        EXPECT_FALSE(cursor.Drawn);
        EXPECT_TRUE(Bytes() == Original) << x << "," << y;
    }
}

TEST_F(CursorTest, ShowingAgainRestoresTheFirstPlaceFirst)
{
    TVIDEOCURSOR cursor(&Screen);
    cursor.LoadArrow();
    cursor.ShowCursorAt(100, 100);
    cursor.ShowCursorAt(105, 103); // overlaps the first
    EXPECT_EQ(Screen.GetPixel(100, 100), Screen.ToTaggedNative(MakeRGB(100, 100, 0)));
    EXPECT_EQ(Screen.GetPixel(105, 103), Screen.ToTaggedNative(0x02000000));
    cursor.HideCursor();
    EXPECT_TRUE(Bytes() == Original);
    cursor.SetHotspot(-3, -4);
    cursor.ShowCursorAt(50, 50);
    EXPECT_EQ(cursor.DrawnX, 47);
    EXPECT_EQ(Screen.GetPixel(47, 46), Screen.ToTaggedNative(0x02000000));
}

TEST_F(CursorTest, TheDestructorTakesADrawnCursorAway)
{
    {
        TVIDEOCURSOR cursor(&Screen);
        cursor.LoadArrow();
        cursor.ShowCursorAt(10, 10);
    }
    EXPECT_TRUE(Bytes() == Original);
}

} // namespace
} // namespace qz7::test
