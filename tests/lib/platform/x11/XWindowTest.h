#pragma once
// What the real-window tests share: the X display and window under test,
// pumping the shell until something has arrived, xdotool on the test's X
// server, and the window's id as xdotool takes it. Include it after the
// window system's headers, whose macros would otherwise rewrite names here.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "lib/platform/WinShell.h"

namespace qz7 {

// The X server reports a failed request through this handler; in a test it
// is a failure, not a reason to end the program.
inline int ReportXError(::Display*, XErrorEvent* error)
{
    ADD_FAILURE() << "X error " << static_cast<int>(error->error_code);
    return 0;
}

class TXWINDOWTEST : public ::testing::Test {
protected:
    // Pumps, keeping the program active, until done() or the time is up.
    template <class F> static bool PumpFor(uint32_t milliseconds, F done)
    {
        const uint64_t end = SDL_GetTicks64() + milliseconds;
        while (SDL_GetTicks64() < end) {
            AppActive = true;
            PumpMessages();
            if (done())
                return true;
            SDL_Delay(5);
        }
        return done();
    }

    void Xdotool(const std::string& arguments) const
    {
        const std::string command = "xdotool " + arguments;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    std::string WindowId() const { return std::to_string(static_cast<unsigned long>(Window)); }

    ::Display* Display = nullptr;
    ::Window Window = 0;
};

} // namespace qz7
