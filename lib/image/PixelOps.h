#pragma once
// Pixel arithmetic shared by the drawing sources of this folder; not part of
// the library's interface.
//
// The blend formulas of the two fast formats work on packed pixels: red and
// blue are blended in one multiplication (their masks do not overlap, and with
// weights summing to at most 256, or 64 in 5:6:5, the products cannot carry
// into each other), green in a second.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lib/image/Image.h"

namespace qz7::pixelops {

inline constexpr uint32_t RB32 = 0x00FF00FF;
inline constexpr uint32_t G32 = 0x0000FF00;
inline constexpr uint32_t RGB32 = 0x00FFFFFF;
inline constexpr uint32_t RB565 = 0xF81F;
inline constexpr uint32_t G565 = 0x07E0;

// d weighted by inv, v by a, in the 32-bit format; the top byte becomes 0.
inline uint32_t Blend32(uint32_t d, uint32_t v, uint32_t inv, uint32_t a)
{
    return ((((d & RB32) * inv + (v & RB32) * a) >> 8) & RB32) |
           ((((d & G32) * inv + (v & G32) * a) >> 8) & G32);
}

// The same in 5:6:5, with weights summing to at most 64.
inline uint32_t Blend565(uint32_t d, uint32_t v, uint32_t inv, uint32_t a)
{
    return ((((d & RB565) * inv + (v & RB565) * a) >> 6) & RB565) |
           ((((d & G565) * inv + (v & G565) * a) >> 6) & G565);
}

// Any other format: each channel in place with >> 8; the bits of d outside
// the three channels are kept.
inline uint32_t BlendChannels(const TPALETTE& pal, uint32_t d, uint32_t v, uint32_t inv, uint32_t a)
{
    uint32_t out = d & ~pal.ChannelMask();
    for (const ChannelFormat* c : {&pal.Red, &pal.Green, &pal.Blue})
        out |= (((d & c->Mask) * inv + (v & c->Mask) * a) >> 8) & c->Mask;
    return out;
}

// Clipping arithmetic is done in 64 bits so that no coordinate a caller
// passes can overflow it.
struct TRECT64 {
    int64_t X1, Y1, X2, Y2;
    bool Empty() const { return X1 > X2 || Y1 > Y2; }
};

// The one clip of every drawing operation: a rectangle of the target, and
// the origin that falls on its top-left corner (a source point, a map point,
// a fixed-point source position; 0 when there is none), limited to bounds.
// Where the left or top edge moves in by n pixels, the origin moves on by n
// steps (1 for a copy, the scale step for a stretched one). Empty when
// nothing is left. The operations clip first, then run unchecked row loops.
struct TCLIPPED {
    TRECT64 Rect;
    int64_t OX = 0;
    int64_t OY = 0;
    bool Empty() const { return Rect.Empty(); }
};

inline TCLIPPED ClipTo(const TRECT64& bounds, const TCLIPPED& c, int64_t stepX = 1, int64_t stepY = 1)
{
    // Built field by field: small fills run this for every glyph, and a
    // rectangle assembled in memory and read back whole stalls the load.
    const int64_t inX = std::max<int64_t>(bounds.X1 - c.Rect.X1, 0);
    const int64_t inY = std::max<int64_t>(bounds.Y1 - c.Rect.Y1, 0);
    return TCLIPPED{
        {c.Rect.X1 + inX, c.Rect.Y1 + inY, std::min(c.Rect.X2, bounds.X2), std::min(c.Rect.Y2, bounds.Y2)},
        c.OX + inX * stepX,
        c.OY + inY * stepY};
}

// The same, limited to the target's clip rectangle.
inline TCLIPPED ClipTo(const TIMAGE& target, TCLIPPED c, int64_t stepX = 1, int64_t stepY = 1)
{
    return ClipTo(TRECT64{target.ClipX1, target.ClipY1, target.ClipX2, target.ClipY2}, c, stepX, stepY);
}

// A rectangle without an origin limited to the target's clip rectangle.
inline TRECT64 ClipToTarget(const TIMAGE& target, int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
    return ClipTo(target, TCLIPPED{{x1, y1, x2, y2}}).Rect;
}

// Whether a rectangle of the image covers whole rows that follow each other
// without padding, so that its pixels form one run in memory.
inline bool SpansWholeRows(const TIMAGE& image, const TRECT64& r)
{
    return r.X1 == 0 && r.X2 == image.Width - 1 && image.Pitch == image.Width * image.BytesPerPixel;
}

// A copy's source rectangle and target corner after clipping (DrawRegion,
// DrawTranslucent). Empty when nothing is to be copied.
struct TCOPYCLIP {
    int32_t SX1, SY1, SX2, SY2, DX, DY;
    bool Empty;
};

TCOPYCLIP ClipCopy(const TIMAGE& source, const TIMAGE& target, int64_t sx1, int64_t sy1, int64_t sx2,
                   int64_t sy2, int64_t dx, int64_t dy);

// Non-negative remainder of v by a positive size.
inline int64_t Wrap(int64_t v, int64_t size)
{
    // Most callers pass a value already in range (a glyph's own map), and the
    // division costs more than the rest of a small fill's set-up.
    if (v >= 0 && v < size)
        return v;
    const int64_t r = v % size;
    return r < 0 ? r + size : r;
}

// Unaligned-safe loads and stores of one pixel.
template <class T> inline T Load(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}
template <class T> inline void Store(uint8_t* p, T v)
{
    std::memcpy(p, &v, sizeof(T));
}

// Reads the source rows of a loop that writes the target. When both are one
// image, each row is copied aside first, so that a row is read whole before
// it is written (as a block copy does) and the row loops may rely on their
// two rows not overlapping.
class TSOURCEROWS {
public:
    TSOURCEROWS(const TIMAGE& source, const TIMAGE& target) : Source(source), Aliased(&source == &target) {}
    const uint8_t* Row(int32_t x, int32_t y, int32_t count)
    {
        const uint8_t* p = Source.PixelAddress(x, y);
        if (!Aliased)
            return p;
        Buffer.assign(p, p + size_t(count) * size_t(Source.BytesPerPixel));
        return Buffer.data();
    }

private:
    const TIMAGE& Source;
    bool Aliased;
    std::vector<uint8_t> Buffer;
};

// Records the changed columns of one row while pixels are written one by one,
// so that a row is marked exactly as per-pixel marking would mark it.
class TROWMARK {
public:
    void Add(int32_t x)
    {
        MinX = std::min(MinX, x);
        MaxX = std::max(MaxX, x);
    }
    void Flush(TIMAGE& image, int32_t y)
    {
        if (MinX <= MaxX)
            image.MarkChanged(MinX, y, MaxX, y);
        MinX = INT32_MAX;
        MaxX = INT32_MIN;
    }

private:
    int32_t MinX = INT32_MAX;
    int32_t MaxX = INT32_MIN;
};

} // namespace qz7::pixelops
