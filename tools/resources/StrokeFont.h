#pragma once
// A small stroke font of our own for the card indices and the joker's name:
// each glyph is a few strokes in a box one unit high, drawn as thick lines.

#include <string_view>
#include <vector>

#include "tools/resources/Raster.h"

namespace carrowby::resources {

struct TGLYPH {
    double Width = 0; // in units of the height
    std::vector<std::vector<TPOINT>> Strokes;
};

// The glyph of a character (digits and the capitals A E F I J K N O Q R S T
// W), or null.
const TGLYPH* Glyph(char c);

// The text with its top-left corner at (x, y), letters height pixels high
// drawn with lines of the given half-width, spacing (in units of the height)
// between letters.
TSHAPE TextShape(std::string_view text, double x, double y, double height, double radius, double spacing);
double TextWidth(std::string_view text, double height, double spacing);

} // namespace carrowby::resources
