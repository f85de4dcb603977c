// Solid fills and lines, translucent fills and the shapes built from them.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "lib/core/Helpers.h"
#include "lib/image/Image.h"
#include "lib/image/PixelOps.h"
#include "lib/image/RowKernels.h"

namespace qz7 {
namespace {

using namespace pixelops;

// Stores the native value in count pixels from p.
void FillRow(uint8_t* p, int32_t count, int32_t bytesPerPixel, uint32_t native)
{
    // Pixel sizes other than 1, 2 and 4 bytes write nothing. The narrower formats take only the
    // low 8 or 16 bits of native.
    switch (bytesPerPixel) {
    case 1:
        std::memset(p, static_cast<int>(native & 0xFF), size_t(count));
        break;
    case 2:
        kernels::Fill16(reinterpret_cast<uint16_t*>(p), count, static_cast<uint16_t>(native));
        break;
    case 4:
        kernels::Fill32(reinterpret_cast<uint32_t*>(p), count, native);
        break;
    default:
        break;
    }
}

// Lays the native colour v over r. The rectangle has to be clipped already, because rows are
// addressed without a further check, and alpha has to lie within 1 to 254, as FillRectTranslucent
// ensures: above 255 the unsigned inv would wrap.
void TranslucentRows(TIMAGE& image, const TRECT64& r, uint32_t v, int32_t alpha)
{
    // The two weights add up to 256, so a sum shifted down by 8 stays within its channel. Alpha
    // 127 gives 128 and 128.
    uint32_t a = uint32_t(alpha) + 1;
    uint32_t inv = 255 - uint32_t(alpha);
    const int32_t count = int32_t(r.X2 - r.X1 + 1);
    switch (image.Palette.FormatCode) {
    case FormatCode32:
        for (int64_t y = r.Y1; y <= r.Y2; ++y)
            kernels::BlendConst32(reinterpret_cast<uint32_t*>(image.PixelAddress(int32_t(r.X1), int32_t(y))),
                                  count, (v & RB32) * a, (v & G32) * a, inv);
        break;
    case FormatCode565:
        // Weights here are out of 64. Alpha 127 gives 32 and 32, while alpha 128 gives 129 >> 2 =
        // 32 and 127 >> 2 = 31, so the truncated pair adds up to 64 or 63 and never more.
        a >>= 2;
        inv >>= 2;
        for (int64_t y = r.Y1; y <= r.Y2; ++y)
            kernels::BlendConst565(reinterpret_cast<uint16_t*>(image.PixelAddress(int32_t(r.X1), int32_t(y))),
                                   count, (v & RB565) * a, (v & G565) * a, inv);
        break;
    default: {
        const TPALETTE& pal = image.Palette;
        for (int64_t y = r.Y1; y <= r.Y2; ++y) {
            uint8_t* p = image.PixelAddress(int32_t(r.X1), int32_t(y));
            for (int64_t x = r.X1; x <= r.X2; ++x, p += image.BytesPerPixel)
                image.WriteNative(p, BlendChannels(pal, image.ReadNative(p), v, inv, a));
        }
    }
    }
}

} // namespace

void TIMAGE::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ColorValue colour)
{
    const TRECT64 r = ClipToTarget(*this, x1, y1, x2, y2);
    // Leaving here means an empty rectangle neither locks the image nor marks a change.
    if (r.Empty())
        return;
    const uint32_t native = ToNative(colour);
    {
        // The lock belongs to the inner block, so it has ended before MarkChanged runs. HLine and
        // FillRectTranslucent mark while still holding theirs.
        TLOCK lock(*this);
        const int32_t count = int32_t(r.X2 - r.X1 + 1);
        // A fill 4 pixels wide and 3 rows high that spans whole rows becomes a single FillRow of
        // 12 pixels; otherwise each row is addressed on its own.
        if (SpansWholeRows(*this, r)) {
            // Whole rows without padding are one run of pixels.
            FillRow(PixelAddress(0, int32_t(r.Y1)), count * int32_t(r.Y2 - r.Y1 + 1), BytesPerPixel, native);
        } else {
            for (int64_t y = r.Y1; y <= r.Y2; ++y)
                FillRow(PixelAddress(int32_t(r.X1), int32_t(y)), count, BytesPerPixel, native);
        }
    }
    MarkChanged(int32_t(r.X1), int32_t(r.Y1), int32_t(r.X2), int32_t(r.Y2));
}

void TIMAGE::HLine(int32_t x1, int32_t y, int32_t x2, ColorValue colour)
{
    const uint32_t native = ToNative(colour);
    TLOCK lock(*this);
    if (y >= ClipY1 && y <= ClipY2) {
        // With a clip range of 0 to 9, a line from -5 to 3 becomes 0 to 3, four pixels. The ends
        // are not swapped, so x1 > x2 draws nothing.
        x1 = MaxInt(x1, ClipX1);
        x2 = MinInt(x2, ClipX2);
        if (x1 <= x2) {
            FillRow(PixelAddress(x1, y), x2 - x1 + 1, BytesPerPixel, native);
            MarkChanged(x1, y, x2, y);
        }
    }
}

void TIMAGE::VLine(int32_t x, int32_t y1, int32_t y2, ColorValue colour)
{
    // The tag marks a value already in the image's format, so the colour is converted once and not
    // again for each pixel.
    const uint32_t native = ToTaggedNative(colour);
    // Only the rows inside the clip rectangle can change; PutPixel drops the rest.
    const int32_t from = MaxInt(y1, ClipY1);
    const int32_t to = MinInt(y2, ClipY2);
    for (int32_t y = from; y <= to; ++y)
        PutPixel(x, y, native);
}

// The rows own all four corners: the top pair gets topLeft and the bottom pair bottomRight. The
// columns run only between the rows. On a rectangle one row high the bottom row is drawn last and
// its colour stays; on one a single column wide the right side covers the left between the rows.
void TIMAGE::BevelRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ColorValue topLeft,
                            ColorValue bottomRight)
{
    HLine(x1, y1, x2, topLeft);
    VLine(x1, y1 + 1, y2 - 1, topLeft);
    HLine(x1, y2, x2, bottomRight);
    VLine(x2, y1 + 1, y2 - 1, bottomRight);
}

void TIMAGE::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ColorValue colour)
{
    BevelRectangle(x1, y1, x2, y2, colour, colour);
}

void TIMAGE::FillRectTranslucent(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ColorValue colour,
                                 int32_t alpha)
{
    if (alpha <= 0)
        return;
    // Full strength needs no reading of the old pixels, and this also keeps values above 255 away
    // from the weights.
    if (alpha >= 255) {
        FillRect(x1, y1, x2, y2, colour);
        return;
    }
    const TRECT64 r = ClipToTarget(*this, x1, y1, x2, y2);
    if (r.Empty())
        return;
    TLOCK lock(*this);
    TranslucentRows(*this, r, ToNative(colour), alpha);
    MarkChanged(int32_t(r.X1), int32_t(r.Y1), int32_t(r.X2), int32_t(r.Y2));
}

void TIMAGE::RectangleTranslucent(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ColorValue colour,
                                  int32_t alpha)
{
    // An inverted rectangle draws nothing, its top row included.
    if (y2 < y1)
        return;
    // FillRectTranslucent accepts the tagged value as a colour, so the four sides share one
    // conversion.
    const uint32_t native = ToTaggedNative(colour);
    FillRectTranslucent(x1, y1, x2, y1, native, alpha);
    // A rectangle one row high has no separate bottom row; laying it twice
    // would blend that row twice.
    if (y2 > y1)
        FillRectTranslucent(x1, y2, x2, y2, native, alpha);
    // The columns leave out the first and last row, since a corner covered by two sides would be
    // blended twice. For the same reason a rectangle one column wide gets no second column.
    FillRectTranslucent(x1, y1 + 1, x1, y2 - 1, native, alpha);
    if (x1 < x2)
        FillRectTranslucent(x2, y1 + 1, x2, y2 - 1, native, alpha);
}

void TIMAGE::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ColorValue colour)
{
    const uint32_t native = ToTaggedNative(colour);
    // The difference of two 32-bit coordinates may not fit in 32 bits, hence the 64-bit lengths.
    const int64_t lx = std::abs(int64_t(x2) - x1);
    const int64_t ly = std::abs(int64_t(y2) - y1);
    const int32_t sx = x2 >= x1 ? 1 : -1;
    const int32_t sy = y2 >= y1 ? 1 : -1;
    int32_t x = x1;
    int32_t y = y1;
    PutPixel(x, y, native);
    if (lx >= ly) {
        // The longer axis moves one pixel at a time and error decides when the shorter one
        // follows. From (0,0) to (5,2) it starts at -2 and reaches 0, 2, -1, 1, -2 before each
        // correction, so y steps at x = 2 and x = 4 and the line ends exactly on (5,2).
        int64_t error = -(lx / 2);
        while (x != x2) {
            x += sx;
            error += ly;
            if (error > 0) {
                y += sy;
                error -= lx;
            }
            PutPixel(x, y, native);
        }
    } else {
        int64_t error = -(ly / 2);
        while (y != y2) {
            y += sy;
            error += lx;
            if (error > 0) {
                x += sx;
                error -= ly;
            }
            PutPixel(x, y, native);
        }
    }
}

void TIMAGE::Circle(int32_t cx, int32_t cy, int32_t r, ColorValue colour)
{
    const uint32_t native = ToTaggedNative(colour);
    // Radius 0 is the centre pixel alone, and a negative radius draws nothing. This also keeps
    // zero out of the division below.
    if (r < 1) {
        if (r == 0)
            PutPixel(cx, cy, native);
        return;
    }
    // 20 * r steps of pi / (10 * r) make one full turn, about 0.31 pixels apart along the circle,
    // so neighbouring steps leave no gaps. Many steps land on the same pixel, which is harmless
    // only because the colour is stored and not blended.
    const int64_t points = 20 * int64_t(r);
    for (int64_t i = 0; i <= points; ++i) {
        const double a = double(i) * std::numbers::pi / (10.0 * r);
        PutPixel(int32_t(cx + std::lround(std::sin(a) * r)), int32_t(cy + std::lround(std::cos(a) * r)),
                 native);
    }
}

void TIMAGE::XorPixel(int32_t x, int32_t y, ColorValue colour)
{
    // The exclusive or works on native values, and the tag is set again so that PutPixel does not
    // convert the result. Since v ^ c ^ c is v, a second call with the same colour undoes the
    // first.
    PutPixel(x, y, (ToNative(GetPixel(x, y)) ^ ToNative(colour)) | NativeTag);
}

void TIMAGE::RadialGradient(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py,
                            ColorValue colourNear, ColorValue colourFar)
{
    // The greatest distance within a rectangle is always at a corner. It is taken before clipping,
    // so the clip rectangle does not change the shading.
    const float farthest = std::max({Distance(px, py, x1, y1), Distance(px, py, x2, y1),
                                     Distance(px, py, x1, y2), Distance(px, py, x2, y2)});
    // A rectangle that is the centre point alone has no distances to scale.
    const float scale = farthest > 0 ? 256.0f / farthest : 0.0f;
    const TRECT64 r = ClipToTarget(*this, x1, y1, x2, y2);
    for (int64_t y = r.Y1; y <= r.Y2; ++y)
        for (int64_t x = r.X1; x <= r.X2; ++x) {
            const float d = Distance(px, py, int32_t(x), int32_t(y));
            // With a farthest distance of 100 the scale is 2.56: distance 50 gives weight 128, and
            // distance 100 gives 256, which is capped at 255. Weight 0, at the centre, is
            // colourNear.
            const int32_t weight = int32_t(std::min<long>(std::lround(d * scale), 255));
            PutPixel(int32_t(x), int32_t(y), Palette.Blend(colourFar, colourNear, weight));
        }
}

} // namespace qz7
