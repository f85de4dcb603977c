// The decorations: the maker's logo, the card frames, the card's shadow, the
// shadow band under strips and panels, and the emblem for the icons.

#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/resources/Emblem.h"
#include "tools/resources/Raster.h"
#include "tools/resources/StrokeFont.h"
#include "tools/resources/Tree.h"

namespace carrowby::resources {
namespace {

using qz7::ColorValue;
using qz7::MakeRGB;

const ColorValue Edge = MakeRGB(72, 72, 80);

// Marks transparent every pixel that a shape covers less than half.
void KeyOutside(TPICTURE& picture, const TSHAPE& shape)
{
    const int32_t w = picture.Image->Width, h = picture.Image->Height;
    const TCOVERAGE inside = Cover(shape, w, h);
    picture.Transparent.assign(size_t(w * h), 1);
    for (int32_t y = inside.Y1; y <= inside.Y2; y++)
        for (int32_t x = inside.X1; x <= inside.X2; x++)
            if (inside.At(x, y) >= 0.5f)
                picture.Transparent[size_t(y * w + x)] = 0;
}

// The value of a smooth step from 1 at a to 0 at b.
double Fall(double d, double a, double b)
{
    const double t = std::clamp((d - a) / (b - a), 0.0, 1.0);
    return 1 - t * t * (3 - 2 * t);
}

// Distance from (x, y) to a rounded rectangle (negative inside).
double RoundBoxDistance(double x, double y, double x1, double y1, double x2, double y2, double r)
{
    const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    const double hx = (x2 - x1) / 2 - r, hy = (y2 - y1) / 2 - r;
    const double qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
}

TPICTURE Grey(int32_t w, int32_t h, const std::function<double(int32_t, int32_t)>& level)
{
    TPICTURE g = NewPicture(w, h, MakeRGB(0, 0, 0));
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++) {
            const uint32_t v = uint32_t(std::lround(std::clamp(level(x, y), 0.0, 255.0)));
            g.Image->PutPixel(x, y, MakeRGB(v, v, v));
        }
    return g;
}

} // namespace

TPICTURE MakeLogo()
{
    const int32_t w = 160, h = 60;
    const ColorValue outline = MakeRGB(24, 20, 34);
    TPICTURE logo = NewPicture(w, h, outline);
    TPAINTER p(*logo.Image);
    DrawEmblem(p, 29, 30, 54);
    const TSHAPE nameOuter = TextShape("TESSARIN", 62, 12, 17, 2.6, 0.2);
    const TSHAPE name = TextShape("TESSARIN", 62, 12, 17, 1.5, 0.2);
    const TSHAPE subOuter = TextShape("SOFTWARE", 63, 36, 10, 2.0, 0.26);
    const TSHAPE sub = TextShape("SOFTWARE", 63, 36, 10, 1.0, 0.26);
    p.Fill(name, MakeRGB(240, 196, 72));
    p.Fill(sub, MakeRGB(236, 232, 220));
    KeyOutside(logo, Union({EmblemShape(29, 30, 54), nameOuter, subOuter}));
    return logo;
}

TPICTURE MakeEmblem(int32_t size)
{
    TPICTURE e = NewPicture(size, size, MakeRGB(28, 24, 40));
    TPAINTER p(*e.Image);
    DrawEmblem(p, size / 2.0, size / 2.0, size - 1.0);
    KeyOutside(e, EmblemShape(size / 2.0, size / 2.0, size - 1.0));
    return e;
}

TPICTURE MakeCardFrame(bool thin)
{
    const int32_t w = 71, h = 96;
    TPICTURE frame = NewPicture(w, h, Edge);
    TPAINTER p(*frame.Image);
    if (!thin)
        p.Fill(RoundBox(1, 1, w - 1, h - 1, 4), MakeRGB(255, 255, 255));
    const TCOVERAGE outer = Cover(RoundBox(0, 0, w, h, 5), w, h);
    const TCOVERAGE inner = Cover(RoundBox(1, 1, w - 1, h - 1, 4), w, h);
    frame.Transparent.assign(size_t(w * h), 0);
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++) {
            const bool window = thin ? inner.Get(x, y) >= 0.5f : (x >= 4 && x <= 67 && y >= 4 && y <= 93);
            frame.Transparent[size_t(y * w + x)] = (outer.Get(x, y) < 0.5f || window) ? 1 : 0;
        }
    return frame;
}

TPICTURE MakeCardShadow()
{
    // The shadow of a card lifted a little towards the viewer: the card's
    // outline moved 3 pixels right and down, softened over 5 pixels. The
    // card itself covers its own 71 x 96, so only the band beyond it shows.
    return Grey(79, 104, [](int32_t x, int32_t y) {
        if (x < 71 && y < 96)
            return 0.0;
        const double d = RoundBoxDistance(x + 0.5, y + 0.5, 3, 3, 73, 98, 6);
        return 120.0 * Fall(d, -3.0, 4.5);
    });
}

TPICTURE MakeEdgeShadow()
{
    return Grey(8, 8, [](int32_t, int32_t y) { return 150.0 * std::pow((8 - y) / 8.0, 1.8); });
}

} // namespace carrowby::resources
