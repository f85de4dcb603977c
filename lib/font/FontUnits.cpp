/*
 * Hooks the default font into the image's text output at start and unhooks it at stop.
 */
#include "lib/font/FontUnits.h"

#include "lib/font/Font.h"
#include "lib/font/TrueTypeFont.h"

namespace qz7 {
namespace {

void DrawWithDefaultFont(TIMAGE& target, int32_t x, int32_t y, std::string_view text, ColorValue colour)
{
    DefaultFont().DrawText(target, x, y, text, colour);
}

} // namespace

void StartFontEngineUnit()
{
    StartFontEngine();
}

void StopFontEngineUnit()
{
    StopFontEngine();
}

void StartFontUnit()
{
    BuiltinFont();
    SetTextOutFunction(DrawWithDefaultFont);
}

void StopFontUnit()
{
    // A text function that other code has installed since the start stays in place.
    if (GetTextOutFunction() == DrawWithDefaultFont)
        SetTextOutFunction(nullptr);
}

} // namespace qz7
