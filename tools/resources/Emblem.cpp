// The emblem, drawn from a few shapes scaled to any size.

#include "tools/resources/Emblem.h"

namespace carrowby::resources {
namespace {

using qz7::MakeRGB;

// A rhombus centred at (x, y) with half-diagonals r.
TSHAPE Tile(double x, double y, double r)
{
    return Polygon({{x, y - r}, {x + r, y}, {x, y + r}, {x - r, y}});
}

} // namespace

TSHAPE EmblemShape(double cx, double cy, double size)
{
    return Circle(cx, cy, size / 2);
}

void DrawEmblem(TPAINTER& p, double cx, double cy, double size)
{
    const double s = size / 2;
    p.Fill(Circle(cx, cy, s), MakeRGB(28, 24, 40));
    p.Fill(Circle(cx, cy, s * 0.92), MakeRGB(232, 184, 56));
    p.Fill(Circle(cx, cy, s * 0.80), MakeRGB(28, 24, 40));
    p.Fill(Circle(cx, cy, s * 0.74), MakeRGB(246, 240, 222));
    // Four tiles of a diamond, with mortar between them.
    const double r = s * 0.31, gap = s * 0.055;
    const qz7::ColorValue colours[] = {MakeRGB(22, 146, 150), MakeRGB(226, 170, 40), MakeRGB(192, 30, 52),
                                       MakeRGB(40, 70, 172)};
    const double dx[] = {0, r + gap, 0, -r - gap};
    const double dy[] = {-r - gap, 0, r + gap, 0};
    for (int32_t k = 0; k < 4; k++)
        p.Fill(Tile(cx + dx[k], cy + dy[k], r), colours[k]);
}

} // namespace carrowby::resources
