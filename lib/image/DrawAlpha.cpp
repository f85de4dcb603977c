// Fills through an alpha map, with a solid colour or a texture, and alpha maps
// made from pictures. Text is drawn this way.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "lib/core/Helpers.h"
#include "lib/image/Image.h"
#include "lib/image/PixelOps.h"
#include "lib/image/RowKernels.h"

namespace qz7 {
namespace {

using namespace pixelops;

// The map laid over a rectangle: the rectangle limited to the clip rectangle
// and the map point that falls on its top-left corner, reduced into the map.
struct TMAPPLACE {
    TRECT64 Rect;
    int32_t AX, AY;
};

// Inlined and copied field by field, so that the clipped rectangle stays in
// registers: copied whole, it went through memory as 8-byte stores read back
// as one 16-byte load, which stalls, and a glyph's fill paid that every time.
[[gnu::always_inline]] inline TMAPPLACE PlaceMap(const TIMAGE& target, const TALPHAMAP& map, int64_t x1,
                                                 int64_t y1, int64_t x2, int64_t y2, int64_t ax, int64_t ay)
{
    const TCLIPPED c = ClipTo(target, TCLIPPED{{x1, y1, x2, y2}, ax, ay});
    const TRECT64& r = c.Rect;
    return {{r.X1, r.Y1, r.X2, r.Y2}, int32_t(Wrap(c.OX, map.Width)), int32_t(Wrap(c.OY, map.Height))};
}

// The fast path: an 8-bit map over a 32-bit or 5:6:5 target. The map row is
// walked in runs up to its last column, then again from column 0; run(d, m, n,
// x, y) blends n target pixels from column x of row y.
template <class RUN> void AlphaRows(TIMAGE& target, const TALPHAMAP& map, const TMAPPLACE& place, RUN run)
{
    const TRECT64& r = place.Rect;
    int32_t ay = place.AY;
    const int32_t width = int32_t(r.X2 - r.X1 + 1);
    if (int64_t(place.AX) + width <= map.Width) {
        // The map is not repeated along a row (a glyph's own map): one run a
        // row, its addresses stepped by the pitches.
        uint8_t* d = target.PixelAddress(int32_t(r.X1), int32_t(r.Y1));
        for (int64_t y = r.Y1; y <= r.Y2; ++y, d += target.Pitch) {
            run(d, map.Row(ay) + place.AX, width, r.X1, y);
            if (++ay == map.Height)
                ay = 0;
        }
        return;
    }
    for (int64_t y = r.Y1; y <= r.Y2; ++y) {
        const uint8_t* mrow = map.Row(ay);
        uint8_t* d = target.PixelAddress(int32_t(r.X1), int32_t(y));
        int64_t x = r.X1;
        int32_t mx = place.AX;
        while (x <= r.X2) {
            const int32_t n = int32_t(std::min<int64_t>(r.X2 - x + 1, map.Width - mx));
            run(d, mrow + mx, n, x, y);
            d += size_t(n) * size_t(target.BytesPerPixel);
            x += n;
            mx = 0;
        }
        if (++ay == map.Height)
            ay = 0;
    }
}

// A colour of the general path: its native value in the target's format and
// its channels.
struct TPIXELCOLOUR {
    uint32_t Native;
    TRGB RGB;
};

// Palette blend of colour c over the native pixel d with weight m: weights m
// and 255 - m, m = 0 and m = 255 exact.
uint32_t PaletteBlend(const TPALETTE& pal, const TPIXELCOLOUR& colour, uint32_t d, int32_t m)
{
    if (m <= 0)
        return d & NativeMask;
    if (m >= 255)
        return colour.Native;
    const TRGB& c = colour.RGB;
    const TRGB p = pal.Split(d | NativeTag);
    const int32_t inv = 255 - m;
    return pal.Pack((c.R * m + p.R * inv) >> 8, (c.G * m + p.G * inv) >> 8, (c.B * m + p.B * inv) >> 8) &
           NativeMask;
}

// The general path, any map depth and format: 1-bit maps set the pixels whose
// bit is set, 4- and 8-bit maps blend through the palette. colourAt gives the
// colour of a target pixel.
template <class COLOURAT>
void AlphaPixels(TIMAGE& target, const TALPHAMAP& map, const TMAPPLACE& place, COLOURAT colourAt)
{
    const TRECT64& r = place.Rect;
    const TPALETTE& pal = target.Palette;
    TROWMARK mark;
    for (int64_t y = r.Y1; y <= r.Y2; ++y) {
        const int32_t my = int32_t(Wrap(place.AY + (y - r.Y1), map.Height));
        uint8_t* d = target.PixelAddress(int32_t(r.X1), int32_t(y));
        for (int64_t x = r.X1; x <= r.X2; ++x, d += target.BytesPerPixel) {
            const int32_t m = map.GetAlpha(int32_t(Wrap(place.AX + (x - r.X1), map.Width)), my);
            if (map.Depth == 1) {
                if (m == 0)
                    continue;
                target.WriteNative(d, colourAt(x, y).Native);
            } else {
                target.WriteNative(d, PaletteBlend(pal, colourAt(x, y), target.ReadNative(d), m));
            }
            mark.Add(int32_t(x));
        }
        mark.Flush(target, int32_t(y));
    }
}

} // namespace

void TIMAGE::FillRectAlpha(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TALPHAMAP& map,
                           ColorValue colour)
{
    FillRectAlphaAt(x1, y1, x2, y2, map, 0, 0, colour);
}

void TIMAGE::FillRectAlphaAt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TALPHAMAP& map, int32_t ax,
                             int32_t ay, ColorValue colour)
{
    if (map.Width <= 0 || map.Height <= 0)
        return;
    const TMAPPLACE place = PlaceMap(*this, map, x1, y1, x2, y2, ax, ay);
    if (place.Rect.Empty())
        return;
    const uint32_t v = ToNative(colour);
    TLOCK lock(*this);
    const TRECT64& r = place.Rect;
    const int64_t columns = r.X2 - r.X1 + 1, rows = r.Y2 - r.Y1 + 1;
    if (map.Depth == 8 && Palette.FormatCode == FormatCode32 && place.AX + columns <= map.Width &&
        place.AY + rows <= map.Height) {
        // The map is not repeated (a glyph's own map): the rectangle in one call.
        kernels::Alpha32Rect(PixelAddress(int32_t(r.X1), int32_t(r.Y1)), Pitch, map.Row(place.AY) + place.AX,
                             map.BytesPerLine, int32_t(columns), int32_t(rows), v);
    } else if (map.Depth == 8 && Palette.FormatCode == FormatCode32) {
        AlphaRows(*this, map, place, [v](uint8_t* d, const uint8_t* m, int32_t n, int64_t, int64_t) {
            kernels::Alpha32(reinterpret_cast<uint32_t*>(d), m, n, v);
        });
    } else if (map.Depth == 8 && Palette.FormatCode == FormatCode565) {
        AlphaRows(*this, map, place, [v](uint8_t* d, const uint8_t* m, int32_t n, int64_t, int64_t) {
            kernels::Alpha565(reinterpret_cast<uint16_t*>(d), m, n, v);
        });
    } else {
        const TPIXELCOLOUR c{v, Palette.Split(v | NativeTag)};
        AlphaPixels(*this, map, place, [c](int64_t, int64_t) { return c; });
        return;
    }
    MarkChanged(int32_t(r.X1), int32_t(r.Y1), int32_t(r.X2), int32_t(r.Y2));
}

void TIMAGE::FillRectAlphaTexture(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TALPHAMAP& map,
                                  int32_t ax, int32_t ay, TIMAGE& texture, int32_t tx, int32_t ty)
{
    if (map.Width <= 0 || map.Height <= 0 || texture.Width <= 0 || texture.Height <= 0)
        return;
    const TMAPPLACE place = PlaceMap(*this, map, x1, y1, x2, y2, ax, ay);
    if (place.Rect.Empty())
        return;
    TLOCK lock(*this);
    TLOCK lockTexture(texture);
    const TRECT64& r = place.Rect;
    const int64_t tw = texture.Width;
    const int64_t th = texture.Height;
    const auto texel = [&texture, tx, ty, tw, th](int64_t x, int64_t y) {
        return texture.ReadNative(texture.PixelAddress(int32_t(Wrap(tx + x, tw)), int32_t(Wrap(ty + y, th))));
    };
    const bool sameFormat =
        texture.Palette.FormatCode == Palette.FormatCode && texture.BytesPerPixel == BytesPerPixel;
    if (map.Depth == 8 && sameFormat &&
        (Palette.FormatCode == FormatCode32 || Palette.FormatCode == FormatCode565)) {
        // The texels of a run are gathered into a row of their own first.
        std::vector<uint32_t> colours32(static_cast<size_t>(map.Width));
        std::vector<uint16_t> colours16(static_cast<size_t>(map.Width));
        const bool wide = Palette.FormatCode == FormatCode32;
        AlphaRows(*this, map, place, [&](uint8_t* d, const uint8_t* m, int32_t n, int64_t x, int64_t y) {
            if (wide) {
                for (int32_t i = 0; i < n; ++i)
                    colours32[size_t(i)] = texel(x + i, y) & RGB32;
                kernels::AlphaEach32(reinterpret_cast<uint32_t*>(d), m, n, colours32.data());
            } else {
                for (int32_t i = 0; i < n; ++i)
                    colours16[size_t(i)] = uint16_t(texel(x + i, y));
                kernels::AlphaEach565(reinterpret_cast<uint16_t*>(d), m, n, colours16.data());
            }
        });
    } else {
        // Texels are taken as they are when the formats agree, else through RGB.
        AlphaPixels(*this, map, place, [&](int64_t x, int64_t y) {
            const uint32_t t = texel(x, y);
            const TRGB rgb = texture.Palette.Split(t | NativeTag);
            const uint32_t native =
                sameFormat ? t & NativeMask : Palette.Pack(rgb.R, rgb.G, rgb.B) & NativeMask;
            return TPIXELCOLOUR{native, rgb};
        });
        return;
    }
    MarkChanged(int32_t(r.X1), int32_t(r.Y1), int32_t(r.X2), int32_t(r.Y2));
}

std::unique_ptr<TALPHAMAP> TIMAGE::MakeAlphaMap(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t depth)
{
    // An inverted rectangle gives an empty map: drawing operations do not fail.
    auto map = std::make_unique<TALPHAMAP>(MaxInt(x2 - x1 + 1, 0), MaxInt(y2 - y1 + 1, 0), depth);
    TLOCK lock(*this);
    for (int32_t y = y1; y <= y2; ++y)
        for (int32_t x = x1; x <= x2; ++x)
            map->SetAlpha(x - x1, y - y1, Palette.GreyLevel(GetPixel(x, y)));
    return map;
}

} // namespace qz7
