#pragma once
// The platform layer's units for a program's start and stop order (see
// lib/core/Units.h). In the library's order video comes before the window
// shell, the error report right after it, and the timer with the program's
// own units; they stop in reverse, so the error report's hook goes first and
// video closes after the window shell has let go of the window.

#include "lib/core/Units.h"
#include "lib/platform/ErrorReport.h"
#include "lib/platform/Timer.h"
#include "lib/platform/WinShell.h"

namespace qz7 {

// Closes video and frees the display device if the program left them open.
void StopVideoUnit();

inline constexpr TUNIT VideoUnit{"video", nullptr, StopVideoUnit};
inline constexpr TUNIT WindowShellUnit{"window shell", StartWindowShellUnit, StopWindowShellUnit};
inline constexpr TUNIT ErrorReportUnit{"error report", StartErrorReportUnit, StopErrorReportUnit};
inline constexpr TUNIT TimerUnit{"timer", StartTimerUnit, StopTimerUnit};

} // namespace qz7
