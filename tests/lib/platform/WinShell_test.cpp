/*
 * Drives the window shell with SDL events queued by hand and checks what a pump makes of them:
 * activity, mouse and keyboard state, hook calls and the end of the program. Most tests queue
 * events, call PumpMessages and then read the shared state, with the fixture's window already
 * open. Tests that need the shell without a window stop and restart the unit first. Hooks count in
 * static variables, which each test resets before use. Closing leaves through RunProgram, so tests
 * that expect an end run their body inside it.
 */
#include "lib/platform/WinShell.h"

#include <memory>

#include "tests/lib/platform/ShellFixture.h"

namespace qz7::test {
namespace {

using WindowShell = ShellTest;

TEST_F(WindowShell, WindowedHasExactlyTheRequestedClientAreaAndSwitchesInPlace)
{
    SDL_Window* window = ShellWindow();
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_FALSE(FullScreenMode);
    EXPECT_TRUE(ShowSystemCursor);
    EXPECT_FALSE(ConfirmQuit);
    EXPECT_EQ(GetMouse().LimitX(), -1);
    EXPECT_EQ(GetMouse().LimitY(), -1);

    // Both get values that differ from those just checked, so the test can tell what the switch
    // resets (ConfirmQuit) from what it keeps (the mouse limits).
    ConfirmQuit = true;
    GetMouse().SetMouseLimits(100, 200);
    OpenFullScreen();
    EXPECT_EQ(ShellWindow(), window);
    EXPECT_TRUE(FullScreenMode);
    EXPECT_FALSE(ShowSystemCursor);
    EXPECT_FALSE(ConfirmQuit);
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    EXPECT_EQ(GetMouse().LimitX(), 100); // full screen leaves the limits alone

    OpenWindowed(640, 480);
    EXPECT_EQ(ShellWindow(), window);
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_FALSE(FullScreenMode);
}

TEST_F(WindowShell, CreatingTheWindowClearsEveryHookAndSetsThePumpHooks)
{
    // The fixture's window is already open, and the hooks are cleared when a window is created, so
    // the unit is restarted to get back to the state before that.
    StopWindowShellUnit();
    StartWindowShellUnit();
    MessageBoxHandler = RecordingBox;
    auto hook = [] {};
    OnBeforeMessageBox = OnActivate = OnPump = OnMouseEvent = OnQuit = OnAppActivated = OnErrorReport = hook;
    EXPECT_FALSE(WindowExists());
    SetWindowTitle("Carrowby");
    OpenWindowed(320, 200);
    ASSERT_TRUE(WindowExists());
    EXPECT_STREQ(SDL_GetWindowTitle(ShellWindow()), "Carrowby");
    for (TSHELLHOOK h :
         {OnBeforeMessageBox, OnActivate, OnPump, OnMouseEvent, OnQuit, OnAppActivated, OnErrorReport})
        EXPECT_EQ(h, nullptr);
    EXPECT_TRUE(AppActive);
    EXPECT_EQ(PumpHook, &PumpMessages);
    EXPECT_EQ(GetKeyboard().WaitHook, &PumpMessages);
}

TEST_F(WindowShell, PumpReturnsAtOnceWhileActiveAndCallsOnPumpFirst)
{
    static int pumps;
    pumps = 0;
    OnPump = [] { ++pumps; };
    PumpMessages();
    CallPumpHook();
    WaitMs(0);
    // Three calls give four runs of the hook, so at least one of them runs it more than once. The
    // exact count fails if any of them starts to pump more or less often.
    EXPECT_EQ(pumps, 4);
    EXPECT_TRUE(AppActive);
}

TEST_F(WindowShell, MinimisedPumpHandlesEventsUntilTheWindowIsBack)
{
    // One pump must take the whole queue. The key A and the motion arrive while minimised and are
    // still stored, and B is handled although the window is already back by then.
    QueueWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    QueueKey(SDL_SCANCODE_A, SDLK_a);
    QueueMotion(10, 20, 0);
    QueueWindowEvent(SDL_WINDOWEVENT_RESTORED);
    QueueKey(SDL_SCANCODE_B, SDLK_b);
    PumpMessages();
    EXPECT_TRUE(AppActive);
    EXPECT_EQ(BufferedKeys(), (std::vector<int32_t>{'a', 'b'}));
    EXPECT_EQ(GetMouse().Y(), 20);
}

// SDL calls this on its timer thread, from which SDL_PushEvent may be used. Returning 0 cancels
// the timer, so the event is pushed once.
uint32_t PushFocusLater(uint32_t, void*)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(ShellWindow());
    event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&event);
    return 0;
}

TEST_F(WindowShell, InactivePumpWaitsForTheNextEvent)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0);
    QueueWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    const uint64_t before = SDL_GetTicks64();
    const SDL_TimerID timer = SDL_AddTimer(30, PushFocusLater, nullptr);
    // The queued focus loss makes the program inactive, so this call blocks until the timer's
    // focus event arrives about 30 ms later. Without that event it would not come back.
    PumpMessages();
    const uint64_t waited = SDL_GetTicks64() - before;
    SDL_RemoveTimer(timer);
    SDL_QuitSubSystem(SDL_INIT_TIMER);
    EXPECT_TRUE(AppActive);
    // A little under the timer's 30 ms, to allow for the millisecond rounding of the clock.
    EXPECT_GE(waited, 25u);
}

TEST_F(WindowShell, FocusDecidesActivityOnlyInAWindow)
{
    static int activations, appActivations;
    activations = appActivations = 0;
    OnActivate = [] { ++activations; };
    OnAppActivated = [] { ++appActivations; };
    QueueWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    SDL_Event e;
    // Events are dispatched directly because PumpMessages would wait here: the focus loss leaves
    // the program inactive and no event follows to wake it.
    while (SDL_PollEvent(&e))
        DispatchShellEvent(e);
    EXPECT_FALSE(AppActive);
    EXPECT_EQ(activations, 1);

    OpenFullScreen();
    // The focus loss in the window left this false; it must be true for the next check to show
    // that full screen ignores a focus loss.
    AppActive = true;
    QueueWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PumpMessages();
    EXPECT_TRUE(AppActive);
    QueueWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PumpMessages();
    EXPECT_TRUE(AppActive);
    // Three focus events were queued in this test, but the hook ran for just one of them.
    EXPECT_EQ(appActivations, 1);
}

TEST_F(WindowShell, ClosingWithoutConfirmEndsTheProgramNormally)
{
    static int quits;
    quits = 0;
    OnQuit = [] { ++quits; };
    bool unwound = false;
    // Its destructor sets the flag, which shows that closing unwinds the stack and so runs the
    // destructors of the program's locals.
    struct TGUARD {
        bool& Flag;
        ~TGUARD() { Flag = true; }
    };
    const int code = RunProgram([&] {
        TGUARD guard{unwound};
        QueueWindowEvent(SDL_WINDOWEVENT_CLOSE);
        PumpMessages();
        return 5;
    });
    // The 5 is not reached: the pump leaves the body, and RunProgram turns that into 0.
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(unwound);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(OnQuit, nullptr);
    EXPECT_TRUE(BoxCalls.empty());
    EXPECT_TRUE(WindowExists()); // the window is not destroyed first
}

TEST_F(WindowShell, ClosingWithConfirmAsksAndCancelGoesOn)
{
    static int quits;
    quits = 0;
    OnQuit = [] { ++quits; };
    ConfirmQuit = true;
    // False stands for Cancel. The pump then returns, the body runs on to its 5, and OnQuit stays
    // set for the second round below, where OK gives 0.
    BoxAnswer = false;
    const int code = RunProgram([] {
        RequestClose();
        PumpMessages();
        return 5;
    });
    EXPECT_EQ(code, 5);
    EXPECT_EQ(quits, 0);
    ASSERT_EQ(BoxCalls.size(), 1u);
    EXPECT_EQ(BoxCalls[0].Caption, "Exit Program");
    EXPECT_EQ(BoxCalls[0].Text, "Are you sure you want to quit?");
    EXPECT_TRUE(BoxCalls[0].OkCancel);

    BoxAnswer = true;
    EXPECT_EQ(RunProgram([] {
                  RequestClose();
                  PumpMessages();
                  return 5;
              }),
              0);
    EXPECT_EQ(quits, 1);
}

TEST_F(WindowShell, EndProgramPassesOrdinaryHandlers)
{
    const int code = RunProgram([] {
        // Each outcome has its own number: 1 if the handler caught the exit, 2 if EndProgram
        // returned, 0 if it got through to RunProgram. What it throws must therefore not derive
        // from std::exception.
        try {
            EndProgram(0);
        } catch (const std::exception&) {
            return 1;
        }
        return 2;
    });
    EXPECT_EQ(code, 0);
}

TEST_F(WindowShell, MouseEventsStoreFrameCoordinatesAndButtons)
{
    static int mouseEvents;
    mouseEvents = 0;
    OnMouseEvent = [] { ++mouseEvents; };
    QueueMotion(100, 50, SDL_BUTTON_LMASK | SDL_BUTTON_MMASK);
    PumpMessages();
    int32_t x, y, b;
    GetMouse().GetState(x, y, b);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(b, MouseLeft | MouseMiddle);

    // Button events change one button each: from left and middle, right goes down and left goes
    // up, which leaves right and middle.
    QueueButton(101, 51, SDL_BUTTON_RIGHT, true);
    QueueButton(101, 51, SDL_BUTTON_LEFT, false);
    PumpMessages();
    EXPECT_EQ(GetMouse().Buttons(), MouseRight | MouseMiddle);
    EXPECT_EQ(GetMouse().X(), 101);
    // One motion and two button events, each calling the hook once.
    EXPECT_EQ(mouseEvents, 3);

    // Taking the flag also clears it, so the second take after the wheel event is false. The total
    // is kept: two notches down at 120 each make -240.
    EXPECT_FALSE(GetMouse().TakeWheelMoved());
    QueueWheel(-2);
    PumpMessages();
    EXPECT_TRUE(GetMouse().TakeWheelMoved());
    EXPECT_FALSE(GetMouse().TakeWheelMoved());
    EXPECT_EQ(GetMouse().WheelTotal(), -240);
}

// The program reads the mouse once a frame; a click whose press and release
// arrive between two reads is still seen down for one frame.
TEST_F(WindowShell, AQuickClickIsSeenDownForOneFrame)
{
    struct Case {
        const char* Name;
        std::vector<bool> Events; // left button: true down, false up, all within one pump
        bool DownAfterFirstPump;
        bool DownAfterSecondPump;
    };
    const Case cases[] = {
        {"press and release in one pump", {true, false}, true, false},
        {"press, release, press again", {true, false, true}, true, true},
        {"press only", {true}, true, true},
        {"two whole clicks", {true, false, true, false}, true, false},
    };
    for (const Case& c : cases) {
        for (bool down : c.Events)
            QueueButton(100, 50, SDL_BUTTON_LEFT, down);
        PumpMessages();
        PumpMessages(); // a second pump before the program looks
        // Reading the buttons is what lets a held-back release through. For press and release,
        // both pumps above leave the button down, this read sees it, and the next pump lets it up.
        EXPECT_EQ(GetMouse().Buttons() == MouseLeft, c.DownAfterFirstPump) << c.Name;
        PumpMessages();
        EXPECT_EQ(GetMouse().Buttons() == MouseLeft, c.DownAfterSecondPump) << c.Name;
        // Brings the button up before the next case, which would otherwise start with it down;
        // hence the ASSERT.
        QueueButton(100, 50, SDL_BUTTON_LEFT, false);
        PumpMessages();
        PumpMessages();
        ASSERT_EQ(GetMouse().Buttons(), 0) << c.Name;
    }
    // A release in a later pump than its press takes effect at once.
    QueueButton(100, 50, SDL_BUTTON_LEFT, true);
    PumpMessages();
    QueueButton(100, 50, SDL_BUTTON_LEFT, false);
    PumpMessages();
    EXPECT_EQ(GetMouse().Buttons(), 0);
}

TEST_F(WindowShell, ScaledFrameMapsWindowPositionsBack)
{
    // A 640 x 480 frame shown at (160, 0) in a 1280 x 960 area of a wide screen.
    SetFramePlacement(640, 480, SDL_Rect{160, 0, 1280, 960});
    // The scale is 1280 / 640 = 2 with a left margin of 160, so frame (300, 100) is window (160 +
    // 600, 200) = (760, 200), and the mapping must hold both ways.
    QueueMotion(160 + 2 * 300, 2 * 100, 0);
    PumpMessages();
    EXPECT_EQ(GetMouse().X(), 300);
    EXPECT_EQ(GetMouse().Y(), 100);
    int32_t x = 300, y = 100;
    FrameToWindow(x, y);
    EXPECT_EQ(x, 760);
    EXPECT_EQ(y, 200);
    ClearFramePlacement();
}

TEST_F(WindowShell, UserMessagesInTheirRangeReachTheHook)
{
    static std::vector<uint32_t> seen;
    seen.clear();
    OnUserMessage = [](uint32_t message, intptr_t first, intptr_t second) {
        seen.push_back(message);
        EXPECT_EQ(first, 7);
        EXPECT_EQ(second, -3);
    };
    // 0x463 and 0x46A lie just outside the range and are dropped; 0x464 and 0x469 are its two ends
    // and both get through.
    PostUserMessage(0x463, 7, -3);
    PostUserMessage(0x464, 7, -3);
    PostUserMessage(0x469, 7, -3);
    PostUserMessage(0x46A, 7, -3);
    PumpMessages();
    EXPECT_EQ(seen, (std::vector<uint32_t>{0x464, 0x469}));
}

TEST_F(WindowShell, MessageBoxesOnAHeadlessDisplayGoToStandardError)
{
    static int before;
    before = 0;
    OnBeforeMessageBox = [] { ++before; };
    // With no handler set the shell uses its own output, and on a headless display a question is
    // answered with OK.
    MessageBoxHandler = nullptr;
    testing::internal::CaptureStderr();
    ShowMessageBox("Caption", "Some text");
    const bool ok = AskOkCancel("Exit Program", "Are you sure you want to quit?");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ok);
    EXPECT_EQ(before, 1);
    EXPECT_NE(err.find("Caption\nSome text"), std::string::npos);
    EXPECT_NE(err.find("Are you sure you want to quit?"), std::string::npos);
}

TEST_F(WindowShell, WithoutAWindowAskingAnswersCancelAndCloseDoesNothing)
{
    StopWindowShellUnit();
    StartWindowShellUnit();
    MessageBoxHandler = RecordingBox;
    static int before;
    before = 0;
    OnBeforeMessageBox = [] { ++before; };
    // Answered without reaching the handler, so the one box recorded below comes from
    // ShowMessageBox.
    EXPECT_FALSE(AskOkCancel("Exit Program", "Are you sure you want to quit?"));
    ShowMessageBox("a", "b");
    // No RunProgram surrounds this, so a close that took effect would leave the test body here.
    RequestClose();
    PumpMessages();
    EXPECT_EQ(before, 0);
    ASSERT_EQ(BoxCalls.size(), 1u);
    EXPECT_FALSE(BoxCalls[0].OkCancel);
}

TEST_F(WindowShell, DesktopDepthIsHighColourHeadless)
{
    const int32_t bits = DesktopBitsPerPixel();
    EXPECT_TRUE(bits == 15 || bits == 16 || bits == 32) << bits;
    // A nonzero override takes the place of the detected depth; it is set back to 0 afterwards.
    DesktopBitsOverride = 8;
    EXPECT_EQ(DesktopBitsPerPixel(), 8);
    DesktopBitsOverride = 0;
}

} // namespace
} // namespace qz7::test
