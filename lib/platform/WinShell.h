#pragma once
// The window shell: the program's one top-level window, its message pump and
// the hooks through which the video layer and the error report take part.
//
// The window procedure runs only inside PumpMessages, on the program's one
// thread. It turns window-system events into the keyboard buffer and the
// mouse state, tracks whether the application is active and asks before
// quitting. While the application is inactive (minimised or without focus)
// the pump blocks until the next event, so the program waits for the user.

#include <cstdint>
#include <string>

#include "lib/core/PumpHook.h"
#include "lib/platform/Program.h"

namespace qz7 {

class TIMAGE;

// A hook: an optional procedure without arguments; null means "not set".
using TSHELLHOOK = void (*)();
using TUSERMESSAGEHOOK = void (*)(uint32_t message, intptr_t first, intptr_t second);

extern std::string WindowTitle; // "Qz7suite_Application" until the program sets its own
extern bool AppActive;
extern bool FullScreenMode;
extern bool ShowSystemCursor;
extern bool ConfirmQuit;

extern TSHELLHOOK OnBeforeMessageBox;
extern TSHELLHOOK OnActivate;
extern TSHELLHOOK OnPump;
extern TSHELLHOOK OnMouseEvent;
extern TSHELLHOOK OnQuit;
extern TSHELLHOOK OnAppActivated;
extern TSHELLHOOK OnErrorReport;
extern TUSERMESSAGEHOOK OnUserMessage;

// PumpHook and CallPumpHook (lib/core/PumpHook.h) are set to PumpMessages
// once the window exists.

// The first and last of the program's six private messages.
inline constexpr uint32_t FirstUserMessage = 0x464;
inline constexpr uint32_t LastUserMessage = 0x469;

// A window the player may size, move and take to a high-density display:
// the frame is shown inside it at the scale the video layer chooses
// (FrameScaling), and mouse positions are mapped back to the frame. Off by
// default, when the client area is exactly the frame's size and fixed.
extern bool ScalableWindow;

// A window's client area in the window system's coordinates (points on a
// high-density display). Width 0 means none.
struct TWINDOWRECT {
    int32_t X = 0, Y = 0, Width = 0, Height = 0;
    bool operator==(const TWINDOWRECT&) const = default;
};
// Where the next scalable window opens, kept when the program remembered it
// from an earlier run; a place on no display or a size below a quarter of
// the frame is not used. Without one the window opens at the largest whole
// multiple of the frame that fits in four fifths of the desktop, centred.
void SetWindowPlacement(const TWINDOWRECT& rect);
// Where the scalable window is, or last was before it went full screen;
// Width 0 before one has been opened.
TWINDOWRECT WindowPlacement();
// True once the player (or the window manager) has moved or sized the
// scalable window away from where the shell opened it.
bool WindowPlacementMoved();

bool WindowExists();
void SetWindowTitle(const std::string& text);
// The window's icon: the image's pixels, transparent where its colour key is.
// The shell keeps its own copy and gives it to the window now and whenever it
// opens the window again, so that the icon stays across a switch between
// window and full screen; the image may go afterwards. The shell's start and
// stop forget it.
void SetWindowIcon(TIMAGE& image);
void OpenWindowed(int32_t clientWidth, int32_t clientHeight);
void OpenFullScreen();
// Colour depth of the desktop; a 4-byte desktop format counts as 32. 16 when
// the desktop cannot be asked.
int32_t DesktopBitsPerPixel();
void ShowMessageBox(const std::string& caption, const std::string& text);
// A box that tells the player something and lets the program go on: unlike
// ShowMessageBox it leaves the video open (OnBeforeMessageBox is not called),
// so the game continues on the same display once it is dismissed.
void ShowNoticeBox(const std::string& caption, const std::string& text);
bool AskOkCancel(const std::string& caption, const std::string& text);
void PumpMessages();
void WaitMs(int32_t milliseconds);
void RequestClose();
// Queues one of the private messages 0x464-0x469 for OnUserMessage.
void PostUserMessage(uint32_t message, intptr_t first, intptr_t second);

// Start and stop of the shell as a unit of the program: the stop destroys the
// window and shuts the window system down, so that a later start begins afresh.
void StartWindowShellUnit();
void StopWindowShellUnit();

// Where message boxes go instead of the screen: tests set it to answer boxes
// themselves. The answer is true for OK. Null restores the real boxes.
using TMESSAGEBOXHANDLER = bool (*)(const std::string& caption, const std::string& text, bool okCancel);
extern TMESSAGEBOXHANDLER MessageBoxHandler;

// Where the boxes go while the program's frame is on a real display, before
// the window system's own: a box drawn in the frame (the GUI's, which the
// keys can answer). It returns false when it cannot show one (no video
// open), and the window system's box is shown instead; the answer is in ok.
// The test handler above goes before it. Null by default.
using TFRAMEBOXHANDLER = bool (*)(const std::string& caption, const std::string& text, bool okCancel,
                                  bool& ok);
extern TFRAMEBOXHANDLER FrameBoxHandler;

} // namespace qz7
