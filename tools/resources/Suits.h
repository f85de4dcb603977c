#pragma once
// The four suit signs as shapes about the origin, one unit high (and at most
// one unit wide), pointing up.

#include "tools/resources/Raster.h"

namespace carrowby::resources {

enum class TSUIT { Spades = 0, Clubs = 1, Diamonds = 2, Hearts = 3 };

TSHAPE SuitShape(TSUIT suit);
bool IsRed(TSUIT suit);

// The sign centred at (cx, cy), size pixels high, turned upside down when asked.
TSHAPE Pip(TSUIT suit, double cx, double cy, double size, bool turned = false);

} // namespace carrowby::resources
