#pragma once
// The maker's emblem: a ring around a diamond of four mosaic tiles, the
// sign of Tessarin Software on the logo, the default card back and the icon.

#include "tools/resources/Raster.h"

namespace carrowby::resources {

// Draws the emblem centred at (cx, cy), size pixels across.
void DrawEmblem(TPAINTER& painter, double cx, double cy, double size);
// The emblem's outer shape (everything it covers).
TSHAPE EmblemShape(double cx, double cy, double size);

} // namespace carrowby::resources
