#pragma once
// The message pump as seen from below the window shell: parts of the library
// and the game that cannot know the shell let pending window messages through
// with CallPumpHook. The shell sets the hook when its window exists.

namespace qz7 {

using TPUMPHOOK = void (*)();

inline TPUMPHOOK PumpHook = nullptr;

// Runs the pump if one is installed; does nothing otherwise.
inline void CallPumpHook()
{
    if (PumpHook)
        PumpHook();
}

} // namespace qz7
