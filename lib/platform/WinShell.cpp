#include "lib/platform/WinShell.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

#include "lib/platform/Keyboard.h"
#include "lib/platform/Mouse.h"
#include "lib/platform/ShellInternal.h"
#include "lib/platform/VideoCursor.h"

namespace qz7 {

std::string WindowTitle = "Qz7suite_Application";
bool AppActive = false;
bool FullScreenMode = false;
bool ShowSystemCursor = false;
bool ConfirmQuit = false;
bool ScalableWindow = false;

TSHELLHOOK OnBeforeMessageBox = nullptr;
TSHELLHOOK OnActivate = nullptr;
TSHELLHOOK OnPump = nullptr;
TSHELLHOOK OnMouseEvent = nullptr;
TSHELLHOOK OnQuit = nullptr;
TSHELLHOOK OnAppActivated = nullptr;
TSHELLHOOK OnErrorReport = nullptr;
TUSERMESSAGEHOOK OnUserMessage = nullptr;
TMESSAGEBOXHANDLER MessageBoxHandler = nullptr;
TFRAMEBOXHANDLER FrameBoxHandler = nullptr;

void (*RepaintFromFrame)() = nullptr;
void (*RestartVideoForDisplayChange)() = nullptr;
void (*FullScreenExposed)() = nullptr;
void (*BeforeWindowDestroyed)() = nullptr;
void (*RenderTargetsLost)() = nullptr;
int32_t DesktopBitsOverride = 0;

namespace {

// The window. It is destroyed only by the shell's stop: the program ends from
// inside the quit path, and the window system removes a window left behind
// when the process ends. (An owner that destroyed it from a static destructor
// would call into SDL after SDL has shut down.)
SDL_Window* Window = nullptr;

void DestroyShellWindow()
{
    if (Window) {
        SDL_SetWindowMouseRect(Window, nullptr);
        SDL_DestroyWindow(Window);
        Window = nullptr;
    }
}
bool SdlVideoStarted = false;
bool Minimised = false;
int32_t ButtonsHeld = 0; // the library's button bits, kept from the button events
// The program reads the mouse once a frame, and a frame may pump more than
// once. A quick click whose press and release both arrive before the program
// looks would never be seen as down, so a button pressed and let go that
// quickly stays down until the program has read the buttons, and its release
// is applied at the pump after that.
int32_t PressedThisPump = 0;
int32_t ReleaseAtNextPump = 0;
int CursorShown = -1; // what SDL was last told, -1 before the first pump
uint32_t UserEventType = 0;

// Frame placement: frame size and the window rectangle it is shown in.
bool Placed = false;
int32_t FrameW = 0, FrameH = 0;
SDL_Rect FrameRect{};
// The frame rectangle the pointer is confined to, kept so that it can be
// placed again when the frame moves.
bool Confined = false;
SDL_Rect ConfinedRect{};

// The scalable window's place: where it is (or was, before full screen), and
// where the shell last put it.
TWINDOWRECT Placement;
TWINDOWRECT PlacedByShell;

// The platform pointer drawn at the frame's scale, while the frame is shown
// at twice its size or more; at 1x the window system's own arrow is kept.
struct TSDLCURSORDELETER {
    void operator()(SDL_Cursor* cursor) const { SDL_FreeCursor(cursor); }
};
std::unique_ptr<SDL_Cursor, TSDLCURSORDELETER> ScaledArrow;
int32_t PointerScale = 1;

// Floor division for coordinates that may lie left of or above the frame.
int64_t FloorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The library's arrow, each of its pixels a square of scale x scale.
std::unique_ptr<SDL_Cursor, TSDLCURSORDELETER> MakeScaledArrow(int32_t scale)
{
    const TSDLSURFACE surface(SDL_CreateRGBSurfaceWithFormat(0, ArrowWidth * scale, ArrowHeight * scale, 32,
                                                             SDL_PIXELFORMAT_ARGB8888));
    if (!surface)
        return nullptr;
    for (int32_t y = 0; y < surface->h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int32_t x = 0; x < surface->w; ++x) {
            const char c = ArrowRows[y / scale][x / scale];
            row[x] = c == 'B' ? 0xFF000000u : c == 'W' ? 0xFFFFFFFFu : 0u;
        }
    }
    return std::unique_ptr<SDL_Cursor, TSDLCURSORDELETER>(SDL_CreateColorCursor(surface.get(), 0, 0));
}

// The whole multiple of the frame's pixels closest to how large the window
// shows them; 1 without a placement or in full screen, where the library's
// own cursor is drawn into the frame and scales with it.
int32_t WantedPointerScale()
{
    if (!Placed || FullScreenMode || FrameW <= 0)
        return 1;
    return std::max<int32_t>(1, (FrameRect.w + FrameW / 2) / FrameW);
}

void ApplyPointerScale()
{
    const int32_t scale = WantedPointerScale();
    if (scale == PointerScale)
        return;
    auto arrow = scale > 1 ? MakeScaledArrow(scale) : nullptr;
    if (scale > 1 && !arrow)
        return;
    SDL_SetCursor(arrow ? arrow.get() : SDL_GetDefaultCursor());
    ScaledArrow = std::move(arrow);
    PointerScale = scale;
}

void ApplySystemCursor()
{
    const int wanted = ShowSystemCursor ? SDL_ENABLE : SDL_DISABLE;
    if (CursorShown != wanted) {
        SDL_ShowCursor(wanted);
        CursorShown = wanted;
    }
    if (Window)
        ApplyPointerScale();
}

// Notes where the scalable window now is, while it is a window.
void NotePlacement()
{
    if (!Window || FullScreenMode || !ScalableWindow || (SDL_GetWindowFlags(Window) & SDL_WINDOW_FULLSCREEN))
        return;
    TWINDOWRECT now;
    SDL_GetWindowPosition(Window, &now.X, &now.Y);
    SDL_GetWindowSize(Window, &now.Width, &now.Height);
    if (now.Width > 0 && now.Height > 0)
        Placement = now;
}

bool EventIsForWindow(uint32_t windowId)
{
    return windowId == 0 || !Window || windowId == SDL_GetWindowID(Window);
}

// Common to both ways of opening: creates the window when there is none.
// Returns false when there was a window already.
bool CreateShellWindow(int x, int y, int w, int h, uint32_t flags)
{
    if (Window)
        return false;
    AppActive = true;
    OnBeforeMessageBox = OnActivate = OnPump = OnMouseEvent = OnQuit = OnAppActivated = OnErrorReport =
        nullptr;
    OnUserMessage = nullptr;
    ShowSystemCursor = false;
    if (!EnsureSdlVideo())
        return true;
    PumpHook = PumpMessages;
    Window = SDL_CreateWindow(WindowTitle.c_str(), x, y, w, h, flags | SDL_WINDOW_SHOWN);
    if (!Window)
        return true;
    Minimised = false;
    SDL_RaiseWindow(Window);
    GetKeyboard().WaitHook = PumpMessages;
    return true;
}

void ActivateMessage()
{
    AppActive = !Minimised;
    if (OnActivate)
        OnActivate();
}

void QuitPath()
{
    if (ConfirmQuit && !AskOkCancel("Exit Program", "Are you sure you want to quit?"))
        return;
    if (TSHELLHOOK quit = OnQuit) {
        OnQuit = nullptr;
        quit();
    }
    EndProgram(0);
}

void HandleWindowEvent(const SDL_WindowEvent& event)
{
    switch (event.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
        Minimised = true;
        AppActive = false;
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        Minimised = false;
        ActivateMessage();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // Activation, then the focus, then the application's activation: the
        // last makes the application active whatever the mode.
        ActivateMessage();
        AppActive = true;
        if (OnAppActivated)
            OnAppActivated();
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Losing the focus deactivates only a window on the desktop; full
        // screen stops only when it is minimised.
        ActivateMessage();
        if (!FullScreenMode)
            AppActive = false;
        break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
        if (!FullScreenMode && RepaintFromFrame) {
            AppActive = true;
            RepaintFromFrame();
        } else if (FullScreenMode && FullScreenExposed) {
            FullScreenExposed();
        }
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // The frame is placed again and shown whole in the new size, before
        // any mouse position of the new size is read.
        NotePlacement();
        if (!FullScreenMode && RepaintFromFrame)
            RepaintFromFrame();
        break;
    case SDL_WINDOWEVENT_MOVED:
        NotePlacement();
        break;
    case SDL_WINDOWEVENT_CLOSE:
        QuitPath();
        break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        if (!FullScreenMode && RestartVideoForDisplayChange)
            RestartVideoForDisplayChange();
        break;
    default:
        break;
    }
}

int32_t LibraryButtons(uint32_t sdlState)
{
    int32_t buttons = 0;
    if (sdlState & SDL_BUTTON_LMASK)
        buttons |= MouseLeft;
    if (sdlState & SDL_BUTTON_RMASK)
        buttons |= MouseRight;
    if (sdlState & SDL_BUTTON_MMASK)
        buttons |= MouseMiddle;
    return buttons;
}

void StoreMouse(int32_t x, int32_t y)
{
    WindowToFrame(x, y);
    GetMouse().SetMouseState(x, y, ButtonsHeld);
    if (OnMouseEvent)
        OnMouseEvent();
}

void HandleKeyDown(const SDL_KeyboardEvent& key)
{
    // The text a key types arrives as the event right after its key-down.
    SDL_Event next;
    const char* text = nullptr;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1) {
        SDL_Event first;
        if (SDL_PeepEvents(&first, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
            first.type == SDL_TEXTINPUT) {
            SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
            text = next.text.text;
        }
    }
    const int32_t code = KeyCodeFromEvent(key, text);
    if (code < 0)
        return;
    TKEYBD& keyboard = GetKeyboard();
    keyboard.PushKey(code >= 0x201 && code <= 0x20C ? code : keyboard.TranslateKey(code));
}

} // namespace

namespace {

std::string NoDisplayReason;

bool IsInvisibleDriver(const char* name)
{
    return name && (SDL_strcasecmp(name, "offscreen") == 0 || SDL_strcasecmp(name, "dummy") == 0);
}

// Why the window system the program found is one nobody can see. SDL falls
// back to its offscreen driver when no display answers; that driver is
// wanted only when the environment names it (the tests do). Short: the
// error report keeps 255 characters of its description.
std::string InvisibleDriverReason()
{
    const char* display = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland))
        return "No display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    return std::string("No display: ") + (display && *display ? display : wayland) +
           " refused the connection";
}

} // namespace

const std::string& VideoUnavailableReason()
{
    return NoDisplayReason;
}

bool EnsureSdlVideo()
{
    if (SdlVideoStarted)
        return true;
    // Closing the window must take the program's own quit path (which may
    // ask first), not a quit event of SDL's making.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The window procedure never captures the mouse, so positions stay inside the client area.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        NoDisplayReason = SDL_GetError();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (IsInvisibleDriver(driver) && !IsInvisibleDriver(SDL_GetHint(SDL_HINT_VIDEODRIVER))) {
        NoDisplayReason = InvisibleDriverReason();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    NoDisplayReason.clear();
    SdlVideoStarted = true;
    UserEventType = SDL_RegisterEvents(1);
    // Where nobody sees the picture, SDL's software renderer is the one that
    // always works; it must be chosen before the first window exists, or the
    // window's frame buffer is set up through the graphics library instead.
    if (HeadlessDisplay()) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    return true;
}

SDL_Window* ShellWindow()
{
    return Window;
}

bool HeadlessDisplay()
{
    if (!EnsureSdlVideo())
        return true;
    const char* driver = SDL_GetCurrentVideoDriver();
    return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

void SetFramePlacement(int32_t frameWidth, int32_t frameHeight, const SDL_Rect& windowRect)
{
    const bool placed = frameWidth > 0 && frameHeight > 0 && windowRect.w > 0 && windowRect.h > 0;
    const bool moved = placed != Placed || frameWidth != FrameW || frameHeight != FrameH ||
                       windowRect.x != FrameRect.x || windowRect.y != FrameRect.y ||
                       windowRect.w != FrameRect.w || windowRect.h != FrameRect.h;
    Placed = placed;
    FrameW = frameWidth;
    FrameH = frameHeight;
    FrameRect = windowRect;
    // A confined pointer follows the frame when the window's size settles.
    if (moved && Confined)
        ConfinePointerToFrame(ConfinedRect.x, ConfinedRect.y, ConfinedRect.x + ConfinedRect.w,
                              ConfinedRect.y + ConfinedRect.h);
}

void ClearFramePlacement()
{
    Placed = false;
}

// A window position belongs to the frame pixel whose shown area holds its
// centre, which is the pixel the scaled picture shows there: at a whole
// multiple every window pixel of a frame pixel's square maps back to it,
// and one left of or above the frame maps outside it.
void WindowToFrame(int32_t& x, int32_t& y)
{
    if (!Placed)
        return;
    x = static_cast<int32_t>(
        FloorDiv((2 * (static_cast<int64_t>(x) - FrameRect.x) + 1) * FrameW, 2 * int64_t(FrameRect.w)));
    y = static_cast<int32_t>(
        FloorDiv((2 * (static_cast<int64_t>(y) - FrameRect.y) + 1) * FrameH, 2 * int64_t(FrameRect.h)));
}

void FrameToWindow(int32_t& x, int32_t& y)
{
    if (!Placed)
        return;
    x = FrameRect.x + static_cast<int32_t>(FloorDiv(static_cast<int64_t>(x) * FrameRect.w, FrameW));
    y = FrameRect.y + static_cast<int32_t>(FloorDiv(static_cast<int64_t>(y) * FrameRect.h, FrameH));
}

void WarpPointerToFrame(int32_t x, int32_t y)
{
    if (!Window)
        return;
    FrameToWindow(x, y);
    SDL_WarpMouseInWindow(Window, x, y);
}

void ConfinePointerToFrame(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (!Window)
        return;
    Confined = x2 > x1 && y2 > y1;
    ConfinedRect = SDL_Rect{x1, y1, x2 - x1, y2 - y1};
    FrameToWindow(x1, y1);
    FrameToWindow(x2, y2);
    const SDL_Rect rect{x1, y1, x2 - x1, y2 - y1};
    SDL_SetWindowMouseRect(Window, rect.w > 0 && rect.h > 0 ? &rect : nullptr);
}

void DispatchShellEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        // The session or a signal ends the program: the normal end, code 0.
        EndProgram(0);
    case SDL_WINDOWEVENT:
        if (EventIsForWindow(event.window.windowID))
            HandleWindowEvent(event.window);
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        if (RenderTargetsLost)
            RenderTargetsLost();
        break;
    case SDL_DISPLAYEVENT:
        if (!FullScreenMode && RestartVideoForDisplayChange)
            RestartVideoForDisplayChange();
        break;
    case SDL_KEYDOWN:
        HandleKeyDown(event.key);
        break;
    case SDL_MOUSEMOTION:
        ButtonsHeld = LibraryButtons(event.motion.state) | ReleaseAtNextPump;
        StoreMouse(event.motion.x, event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int32_t bit = LibraryButtons(SDL_BUTTON(event.button.button));
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            ButtonsHeld |= bit;
            PressedThisPump |= bit;
            ReleaseAtNextPump &= ~bit;
        } else if (PressedThisPump & bit) {
            ReleaseAtNextPump |= bit;
            GetMouse().MarkButtonsUnread();
        } else {
            ButtonsHeld &= ~bit;
        }
        StoreMouse(event.button.x, event.button.y);
        break;
    }
    case SDL_MOUSEWHEEL: {
        const int32_t steps =
            event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        GetMouse().AddWheel(steps * 120); // 120 units to a notch, as wheel deltas count
        break;
    }
    default:
        if (UserEventType != 0 && event.type == UserEventType) {
            const auto message = static_cast<uint32_t>(event.user.code);
            if (message >= FirstUserMessage && message <= LastUserMessage && OnUserMessage)
                OnUserMessage(message, reinterpret_cast<intptr_t>(event.user.data1),
                              reinterpret_cast<intptr_t>(event.user.data2));
        }
        break;
    }
}

bool WindowExists()
{
    return Window != nullptr;
}

void SetWindowTitle(const std::string& text)
{
    WindowTitle = text;
}

namespace {

// True when at least a corner of the rectangle, 64 x 32 points of it, lies
// on one of the displays: a window there can be seen and taken hold of.
bool OnSomeDisplay(const TWINDOWRECT& r)
{
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) != 0)
            continue;
        const int32_t w = std::min(r.X + r.Width, bounds.x + bounds.w) - std::max(r.X, bounds.x);
        const int32_t h = std::min(r.Y + r.Height, bounds.y + bounds.h) - std::max(r.Y, bounds.y);
        if (w >= 64 && h >= 32)
            return true;
    }
    return false;
}

// Where a scalable window for a frame of that size opens: the remembered
// place when it is usable, else the largest whole multiple of the frame
// within four fifths of the desktop, centred.
TWINDOWRECT ScalableOpening(int32_t frameW, int32_t frameH)
{
    if (Placement.Width >= frameW / 4 && Placement.Height >= frameH / 4 && OnSomeDisplay(Placement))
        return Placement;
    int32_t scale = 1;
    SDL_DisplayMode desktop;
    if (frameW > 0 && frameH > 0 && SDL_GetDesktopDisplayMode(0, &desktop) == 0)
        scale = std::max(1, std::min(desktop.w * 4 / 5 / frameW, desktop.h * 4 / 5 / frameH));
    return TWINDOWRECT{int32_t(SDL_WINDOWPOS_CENTERED), int32_t(SDL_WINDOWPOS_CENTERED), scale * frameW,
                       scale * frameH};
}

void OpenScalable(int32_t frameW, int32_t frameH)
{
    if (!EnsureSdlVideo())
        return;
    const TWINDOWRECT r = ScalableOpening(frameW, frameH);
    constexpr uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!CreateShellWindow(r.X, r.Y, r.Width, r.Height, flags) && Window) {
        SDL_Window* w = Window;
        SDL_SetWindowFullscreen(w, 0);
        SDL_SetWindowBordered(w, SDL_TRUE);
        SDL_SetWindowAlwaysOnTop(w, SDL_FALSE);
        SDL_SetWindowResizable(w, SDL_TRUE);
        SDL_SetWindowSize(w, r.Width, r.Height);
        SDL_SetWindowPosition(w, r.X, r.Y);
        SDL_ShowWindow(w);
        SDL_RaiseWindow(w);
    }
    if (!Window)
        return;
    // Smaller than half the frame nothing can be read any more.
    SDL_SetWindowMinimumSize(Window, std::max(1, frameW / 2), std::max(1, frameH / 2));
    FullScreenMode = false;
    NotePlacement();
    PlacedByShell = Placement;
}

} // namespace

void SetWindowPlacement(const TWINDOWRECT& rect)
{
    Placement = rect;
}

TWINDOWRECT WindowPlacement()
{
    return Placement;
}

bool WindowPlacementMoved()
{
    return Placement.Width > 0 && !(Placement == PlacedByShell);
}

void OpenWindowed(int32_t clientWidth, int32_t clientHeight)
{
    if (ScalableWindow) {
        OpenScalable(clientWidth, clientHeight);
    } else if (!CreateShellWindow(SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, clientWidth, clientHeight,
                                  0) &&
               Window) {
        SDL_Window* w = Window;
        SDL_SetWindowFullscreen(w, 0);
        SDL_SetWindowBordered(w, SDL_TRUE);
        SDL_SetWindowAlwaysOnTop(w, SDL_FALSE);
        SDL_SetWindowSize(w, clientWidth, clientHeight);
        int top = 0, left = 0;
        SDL_GetWindowBordersSize(w, &top, &left, nullptr, nullptr);
        SDL_SetWindowPosition(w, left, top);
        SDL_ShowWindow(w);
        SDL_RaiseWindow(w);
    }
    ApplyWindowIcon();
    FullScreenMode = false;
    ShowSystemCursor = true;
    ConfirmQuit = false;
    GetMouse().SetMouseLimits(-1, -1);
    // No limits means a free pointer: a confinement left from full screen
    // would otherwise keep the pointer inside the window.
    ConfinePointerToFrame(0, 0, 0, 0);
}

void OpenFullScreen()
{
    int w = 640, h = 480;
    SDL_DisplayMode mode;
    if (EnsureSdlVideo() && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        w = mode.w;
        h = mode.h;
    }
    if (!CreateShellWindow(0, 0, w, h, SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_ALWAYS_ON_TOP) && Window) {
        SDL_Window* win = Window;
        SDL_SetWindowBordered(win, SDL_FALSE);
        SDL_SetWindowAlwaysOnTop(win, SDL_TRUE);
        SDL_SetWindowFullscreen(win, SDL_WINDOW_FULLSCREEN_DESKTOP);
        SDL_ShowWindow(win);
        SDL_RaiseWindow(win);
    }
    ApplyWindowIcon();
    FullScreenMode = true;
    ShowSystemCursor = false;
    ConfirmQuit = false;
}

int32_t DesktopBitsPerPixel()
{
    if (DesktopBitsOverride != 0)
        return DesktopBitsOverride;
    SDL_DisplayMode mode;
    if (!EnsureSdlVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.format == 0)
        return 16;
    if (SDL_BYTESPERPIXEL(mode.format) == 4)
        return 32;
    const int bits = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    return bits > 0 ? bits : 16;
}

namespace {

// Shows a box; false when none could be shown. okCancel asks, and the answer
// comes back in ok.
bool ShowSdlBox(const std::string& caption, const std::string& text, bool okCancel, bool& ok)
{
    if (HeadlessDisplay())
        return false;
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
    };
    const SDL_MessageBoxData data{SDL_MESSAGEBOX_INFORMATION, Window,  caption.c_str(), text.c_str(),
                                  okCancel ? 2 : 1,           buttons, nullptr};
    int chosen = -1;
    if (SDL_ShowMessageBox(&data, &chosen) != 0)
        return false;
    ok = chosen == 1 || (!okCancel && chosen == -1);
    return true;
}

bool MessageBox(const std::string& caption, const std::string& text, bool okCancel)
{
    if (MessageBoxHandler)
        return MessageBoxHandler(caption, text, okCancel);
    bool ok = true;
    if (Window && !HeadlessDisplay() && FrameBoxHandler && FrameBoxHandler(caption, text, okCancel, ok))
        return ok;
    if (!ShowSdlBox(caption, text, okCancel, ok)) {
        std::cerr << caption << "\n" << text << std::endl;
        return true;
    }
    return ok;
}

} // namespace

void ShowMessageBox(const std::string& caption, const std::string& text)
{
    if (Window && OnBeforeMessageBox)
        OnBeforeMessageBox();
    MessageBox(caption, text, false);
}

void ShowNoticeBox(const std::string& caption, const std::string& text)
{
    MessageBox(caption, text, false);
}

bool AskOkCancel(const std::string& caption, const std::string& text)
{
    if (!Window)
        return false;
    return MessageBox(caption, text, true);
}

namespace {

// The releases of buttons that were pressed and let go before the program
// looked, once it has seen them down.
void ApplyDeferredReleases()
{
    PressedThisPump = 0;
    TMOUSE& mouse = GetMouse();
    if (ReleaseAtNextPump == 0 || !mouse.ButtonsWereRead())
        return;
    ButtonsHeld &= ~ReleaseAtNextPump;
    ReleaseAtNextPump = 0;
    int32_t x, y, buttons;
    mouse.GetState(x, y, buttons);
    mouse.SetMouseState(x, y, ButtonsHeld);
    if (OnMouseEvent)
        OnMouseEvent();
}

} // namespace

void PumpMessages()
{
    if (OnPump)
        OnPump();
    if (!SdlVideoStarted)
        return;
    ApplySystemCursor();
    ApplyDeferredReleases();
    SDL_Event event;
    for (;;) {
        SDL_PumpEvents();
        if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
            DispatchShellEvent(event);
            continue;
        }
        if (AppActive)
            return;
        if (SDL_WaitEvent(&event) == 1)
            DispatchShellEvent(event);
    }
}

void WaitMs(int32_t milliseconds)
{
    PumpMessages();
    if (milliseconds > 0)
        SDL_Delay(static_cast<uint32_t>(milliseconds));
    PumpMessages();
}

void RequestClose()
{
    if (!Window)
        return;
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = SDL_GetWindowID(Window);
    SDL_PushEvent(&event);
}

void PostUserMessage(uint32_t message, intptr_t first, intptr_t second)
{
    if (!EnsureSdlVideo() || UserEventType == 0)
        return;
    SDL_Event event{};
    event.type = UserEventType;
    event.user.code = static_cast<int32_t>(message);
    event.user.data1 = reinterpret_cast<void*>(first);
    event.user.data2 = reinterpret_cast<void*>(second);
    SDL_PushEvent(&event);
}

void StartWindowShellUnit()
{
    WindowTitle = "Qz7suite_Application";
    DestroyShellWindow();
    ForgetWindowIcon();
}

void StopWindowShellUnit()
{
    if (BeforeWindowDestroyed) {
        void (*before)() = BeforeWindowDestroyed;
        BeforeWindowDestroyed = nullptr;
        before();
    }
    DestroyShellWindow();
    ForgetWindowIcon();
    if (PumpHook == PumpMessages)
        PumpHook = nullptr;
    // Without the window nothing can type a key, so a waiting ReadKey must
    // not pump forever.
    if (TKEYBD* keyboard = ExistingKeyboard(); keyboard && keyboard->WaitHook == PumpMessages)
        keyboard->WaitHook = nullptr;
    OnBeforeMessageBox = OnActivate = OnPump = OnMouseEvent = OnQuit = OnAppActivated = OnErrorReport =
        nullptr;
    OnUserMessage = nullptr;
    ClearFramePlacement();
    Confined = false;
    ScaledArrow.reset();
    PointerScale = 1;
    PlacedByShell = Placement = TWINDOWRECT{};
    ScalableWindow = false;
    ButtonsHeld = 0;
    PressedThisPump = 0;
    ReleaseAtNextPump = 0;
    CursorShown = -1;
    AppActive = false;
    FullScreenMode = false;
    ConfirmQuit = false;
    if (SdlVideoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SdlVideoStarted = false;
        UserEventType = 0;
    }
    WindowTitle.clear();
    WindowTitle.shrink_to_fit();
}

} // namespace qz7
