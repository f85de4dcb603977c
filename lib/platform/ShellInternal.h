#pragma once
// What the platform layer's own sources share about the window: the SDL
// window, the frame's placement inside it, and the shell's private hooks.
// Only lib/platform/ sources and the platform tests include this header; it
// brings SDL's declarations with it.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

namespace qz7 {

class TIMAGE;

// Initialises SDL's video (and event) part once; false when there is no
// usable video driver. The offscreen and dummy drivers count only when the
// environment asks for them (SDL_VIDEODRIVER): found by SDL's own fallback
// they mean that there is no display.
bool EnsureSdlVideo();
// Why the last EnsureSdlVideo failed; empty after one that succeeded.
const std::string& VideoUnavailableReason();
// The window, or null before it is created.
SDL_Window* ShellWindow();
// True when the video driver draws nowhere a person could see (offscreen,
// dummy): message boxes then go to standard error.
bool HeadlessDisplay();
// True when a GL renderer for the window would run on the processor (Mesa's
// llvmpipe), judged without loading the graphics library: the environment
// asks for software GL, or the X server offers no way to graphics hardware.
bool WindowGlIsSoftware(SDL_Window* window);

// Where the frame sits in the window: its size in pixels and the window
// rectangle it is shown in (scaled, aspect kept, in full screen). Without a
// placement, frame and window coordinates are the same.
void SetFramePlacement(int32_t frameWidth, int32_t frameHeight, const SDL_Rect& windowRect);
void ClearFramePlacement();
void WindowToFrame(int32_t& x, int32_t& y);
void FrameToWindow(int32_t& x, int32_t& y);
void WarpPointerToFrame(int32_t x, int32_t y);
// Confines the pointer to the frame rectangle [x1, x2) x [y1, y2).
void ConfinePointerToFrame(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The video layer's part in the window procedure: a repaint of the window
// from the last frame, and the restart after the desktop's format changed.
// Both are null while video is off.
extern void (*RepaintFromFrame)();
extern void (*RestartVideoForDisplayChange)();
// Called when a full-screen window was exposed: full screen has no repaint
// of its own (each changed frame is flipped whole), so the video layer shows
// the whole frame with the next present. Null while video is off.
extern void (*FullScreenExposed)();
// Called before the shell destroys the window, so that the video layer lets
// go of the window's renderer first.
extern void (*BeforeWindowDestroyed)();
// Called when the renderer lost the textures it held (the screen was taken
// by another program or the graphics device was reset).
extern void (*RenderTargetsLost)();

// The window procedure for one event (exposed so that the tests can hand it
// events directly; PumpMessages is the usual caller).
void DispatchShellEvent(const SDL_Event& event);

// An SDL surface owned by the program.
struct TSDLSURFACEDELETER {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using TSDLSURFACE = std::unique_ptr<SDL_Surface, TSDLSURFACEDELETER>;

// The image as a 32-bit ARGB surface, every pixel opaque in its own colour
// except where the image's colour key is active and matches, which is fully
// transparent (0). Null when SDL cannot make the surface.
TSDLSURFACE MakeIconSurface(TIMAGE& image);
// The icon the shell keeps for its window (SetWindowIcon), or null.
SDL_Surface* WindowIconSurface();
// Gives the kept icon to the window, when there are both.
void ApplyWindowIcon();
// Frees the kept icon (the shell's start and stop).
void ForgetWindowIcon();

// The desktop depth reported instead of the real one when not 0 (tests).
extern int32_t DesktopBitsOverride;

// Key code of a key-down event, or -1 when the key gives none (a key pressed
// with Alt is a system key). text is the text that the same key press typed,
// or null when none came with it.
int32_t KeyCodeFromEvent(const SDL_KeyboardEvent& key, const char* text);
// The PC keyboard scan code of an SDL scan code (0 where it has none).
int32_t PcScanCode(SDL_Scancode code);

} // namespace qz7
