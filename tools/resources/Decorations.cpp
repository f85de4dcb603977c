// The decorations: the maker's logo, the card frames, the card's shadow, the
// shadow band under strips and panels, and the emblem for the icons.

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "lib/font/Font.h"
#include "tools/resources/Emblem.h"
#include "tools/resources/Raster.h"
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

// The grey levels of text drawn in white on black, as coverage, with every
// pixel within radius of the text when radius is above 0 (an outline).
TCOVERAGE TextCoverage(qz7::TFONT& font, int32_t w, int32_t h, int32_t x, int32_t y, const std::string& text,
                       int32_t radius)
{
    qz7::TIMAGE canvas(w, h);
    canvas.Clear(MakeRGB(0, 0, 0));
    for (int32_t dy = -radius; dy <= radius; dy++)
        for (int32_t dx = -radius; dx <= radius; dx++)
            if (dx * dx + dy * dy <= radius * radius + 1)
                font.DrawText(canvas, x + dx, y + dy, text, MakeRGB(255, 255, 255));
    TCOVERAGE c(0, 0, w - 1, h - 1);
    for (int32_t j = 0; j < h; j++)
        for (int32_t i = 0; i < w; i++)
            c.At(i, j) = float(canvas.Palette.GreyLevel(canvas.GetPixel(i, j))) / 255.0f;
    return c;
}

// The largest size from most downwards at which text fits width.
int32_t FittingSize(qz7::TFONT& font, const std::string& text, int32_t most, int32_t width)
{
    int32_t size = most;
    for (; size > 6; size--) {
        font.SetSize(size, size);
        if (font.TextWidth(text) <= width)
            break;
    }
    return size;
}

} // namespace

TPICTURE MakeLogo(const std::string& fontFile)
{
    const int32_t w = 160, h = 60;
    const ColorValue outline = MakeRGB(24, 20, 34);
    TPICTURE logo = NewPicture(w, h, outline);
    TPAINTER p(*logo.Image);
    DrawEmblem(p, 29, 30, 54);
    const std::unique_ptr<qz7::TFONT> font = qz7::LoadFont(fontFile, 24, 24);
    if (!font)
        throw std::runtime_error("cannot open the logo's font " + fontFile);
    font->SetSmooth(true);
    // "Tessarin" large and "Software" below it, each in the room right of the emblem.
    const int32_t left = 61, room = w - left - 3;
    FittingSize(*font, "Tessarin", 28, room);
    const TCOVERAGE name = TextCoverage(*font, w, h, left, 4, "Tessarin", 0);
    const TCOVERAGE nameOutline = TextCoverage(*font, w, h, left, 4, "Tessarin", 2);
    FittingSize(*font, "Software", 17, room - 8);
    const TCOVERAGE sub = TextCoverage(*font, w, h, left + 6, 34, "Software", 0);
    const TCOVERAGE subOutline = TextCoverage(*font, w, h, left + 6, 34, "Software", 2);
    p.FillCoverage(name, MakeRGB(242, 198, 74));
    p.FillCoverage(sub, MakeRGB(236, 232, 220));
    const TCOVERAGE emblem = Cover(EmblemShape(29, 30, 54), w, h);
    logo.Transparent.assign(size_t(w * h), 1);
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++)
            if (emblem.Get(x, y) >= 0.5f || nameOutline.At(x, y) >= 0.5f || subOutline.At(x, y) >= 0.5f)
                logo.Transparent[size_t(y * w + x)] = 0;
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
