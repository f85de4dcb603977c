#pragma once
// The font library's units for a program's start and stop order (see
// lib/core/Units.h). In the library's order the TrueType engine starts with
// the image readers, the fonts right after it and before images and video;
// they stop in reverse, the built-in font itself being freed by the library
// core's final release.

#include "lib/core/Units.h"

namespace qz7 {

// Starts FreeType.
void StartFontEngineUnit();
// Lets go of FreeType (fonts still open keep it until they are freed).
void StopFontEngineUnit();
// Creates the built-in font, registered for automatic release, and makes it
// the default font that TIMAGE::TextOut draws with.
void StartFontUnit();
// TextOut draws nothing from here on.
void StopFontUnit();

inline constexpr TUNIT FontEngineUnit{"TrueType engine", StartFontEngineUnit, StopFontEngineUnit};
inline constexpr TUNIT FontUnit{"fonts", StartFontUnit, StopFontUnit};

} // namespace qz7
