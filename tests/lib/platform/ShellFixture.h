/*
 * Gives a test an open window and the means to play the window system's part. SetUp starts the
 * shell, installs the recording message box and opens the window; a test then queues events and
 * pumps them through the shell, and TearDown undoes the setup. The box records are shared by the
 * whole test program, so SetUp resets them before each test.
 */
#pragma once
// A window shell for one test: an open 640 x 480 window on SDL's headless
// driver, message boxes answered by the test, and helpers that queue SDL
// events exactly as the window system would deliver them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/core/Qz7Class.h"
#include "lib/platform/Keyboard.h"
#include "lib/platform/Mouse.h"
#include "lib/platform/ShellInternal.h"
#include "lib/platform/WinShell.h"

namespace qz7::test {

struct TBOXCALL {
    std::string Caption, Text;
    bool OkCancel;
};

// What the boxes were asked and how the next ones answer.
inline std::vector<TBOXCALL> BoxCalls;
inline bool BoxAnswer = true;

// Stands in for the real message box, so a test neither blocks nor needs a user: it logs the
// request and returns the answer set beforehand.
inline bool RecordingBox(const std::string& caption, const std::string& text, bool okCancel)
{
    BoxCalls.push_back({caption, text, okCancel});
    return BoxAnswer;
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartWindowShellUnit();
        BoxCalls.clear();
        BoxAnswer = true;
        MessageBoxHandler = RecordingBox;
        OpenWindowed(640, 480);
        // A fatal failure in SetUp makes the test framework skip the test body, while TearDown
        // still runs.
        ASSERT_TRUE(WindowExists()) << SDL_GetError();
        DrainEvents();
        // Keys left in the shared keyboard by earlier code would show up as the test's own.
        GetKeyboard().FlushKeys();
    }
    void TearDown() override
    {
        MessageBoxHandler = nullptr;
        StopWindowShellUnit();
        ReleaseAll();
    }

    // Handles whatever the window system queued while the window opened.
    static void DrainEvents()
    {
        // Pumping first moves pending system events into SDL's queue, where the flush can reach
        // them. They are discarded without being dispatched to the shell.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    static uint32_t WindowId() { return SDL_GetWindowID(ShellWindow()); }

    static void QueueKey(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod = KMOD_NONE,
                         const char* text = nullptr, bool repeat = false)
    {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.windowID = WindowId();
        event.key.state = SDL_PRESSED;
        event.key.repeat = repeat ? 1 : 0;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = sym;
        event.key.keysym.mod = mod;
        SDL_PushEvent(&event);
        // SDL reports typed characters in a separate event after the key press, so the order of
        // the two pushes matters.
        if (text) {
            SDL_Event typed{};
            typed.type = SDL_TEXTINPUT;
            typed.text.windowID = WindowId();
            SDL_strlcpy(typed.text.text, text, sizeof typed.text.text);
            SDL_PushEvent(&typed);
        }
    }
    static void QueueWindowEvent(SDL_WindowEventID id)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = WindowId();
        event.window.event = static_cast<uint8_t>(id);
        SDL_PushEvent(&event);
    }
    static void QueueMotion(int x, int y, uint32_t sdlState)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = WindowId();
        event.motion.x = x;
        event.motion.y = y;
        // This is SDL's mask of the buttons held during the motion, not a mask in the library's
        // own numbering.
        event.motion.state = sdlState;
        SDL_PushEvent(&event);
    }
    static void QueueButton(int x, int y, uint8_t button, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = WindowId();
        event.button.button = button;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
    }
    static void QueueWheel(int y)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = WindowId();
        event.wheel.y = y;
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        SDL_PushEvent(&event);
    }
    // Drains the keyboard and returns its codes in the order they arrived.
    static std::vector<int32_t> BufferedKeys()
    {
        std::vector<int32_t> keys;
        TKEYBD& keyboard = GetKeyboard();
        void (*hook)() = keyboard.WaitHook;
        // KeyPressed calls the hook once the buffer is empty, which would pump more events in the
        // middle of the drain. Without the hook the result holds just what earlier pumping
        // produced; the hook is put back afterwards.
        keyboard.WaitHook = nullptr;
        while (keyboard.KeyPressed())
            keys.push_back(keyboard.ReadKey());
        keyboard.WaitHook = hook;
        return keys;
    }
};

} // namespace qz7::test
