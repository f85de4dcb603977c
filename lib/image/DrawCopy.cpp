// Copies of one image into another: plain, colour-keyed, format-converting,
// tiled, stretched and translucent. These are operations of the source image.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lib/image/Image.h"
#include "lib/image/KeyRuns.h"
#include "lib/image/PixelOps.h"
#include "lib/image/RowKernels.h"

namespace qz7 {

namespace pixelops {

// The target rectangle of the copy is limited twice: to the source image
// (its bounds moved to where the source lands on the target) and to the
// target's clip rectangle. Both are the same shift of source and target
// together, so the order of the steps does not matter.
TCOPYCLIP ClipCopy(const TIMAGE& source, const TIMAGE& target, int64_t sx1, int64_t sy1, int64_t sx2,
                   int64_t sy2, int64_t dx, int64_t dy)
{
    const int64_t shiftX = dx - sx1, shiftY = dy - sy1;
    TCLIPPED c{{dx, dy, sx2 + shiftX, sy2 + shiftY}, sx1, sy1};
    c = ClipTo(TRECT64{shiftX, shiftY, source.Width - 1 + shiftX, source.Height - 1 + shiftY}, c);
    c = ClipTo(target, c);
    if (c.Empty())
        return {0, 0, -1, -1, 0, 0, true};
    const TRECT64& r = c.Rect;
    return {
        int32_t(c.OX), int32_t(c.OY), int32_t(c.OX + r.X2 - r.X1), int32_t(c.OY + r.Y2 - r.Y1), int32_t(r.X1),
        int32_t(r.Y1), false};
}

} // namespace pixelops

namespace {

using namespace pixelops;

// Same-format copy of a clipped rectangle. With runsAllowed a keyed copy
// may go through the source's run-length form (KeyRuns.h).
void CopySameFormat(TIMAGE& source, TIMAGE& target, const TCOPYCLIP& c, bool runsAllowed)
{
    const int32_t count = c.SX2 - c.SX1 + 1;
    const int32_t rows = c.SY2 - c.SY1 + 1;
    if (!source.HasColorKey()) {
        const size_t bytes = size_t(count) * size_t(source.BytesPerPixel);
        if (&source != &target && c.SX1 == 0 && c.DX == 0 && count == source.Width && count == target.Width &&
            SpansWholeRows(source, {0, c.SY1, c.SX2, c.SY2}) &&
            SpansWholeRows(target, {0, c.DY, c.SX2, c.DY})) {
            // Whole rows of equal width on both sides: one block.
            std::memmove(target.PixelAddress(0, c.DY), source.PixelAddress(0, c.SY1), bytes * size_t(rows));
            return;
        }
        for (int32_t row = 0; row < rows; ++row)
            std::memmove(target.PixelAddress(c.DX, c.DY + row), source.PixelAddress(c.SX1, c.SY1 + row),
                         bytes);
        return;
    }
    if (runsAllowed)
        if (const TKEYRUNS* runs = TKEYRUNS::For(source)) {
            runs->Copy(target, c);
            return;
        }
    TSOURCEROWS sourceRows(source, target);
    for (int32_t row = 0; row < rows; ++row) {
        const uint8_t* s = sourceRows.Row(c.SX1, c.SY1 + row, count);
        uint8_t* d = target.PixelAddress(c.DX, c.DY + row);
        switch (source.BytesPerPixel) {
        case 1:
            kernels::Keyed8(d, s, count, source.ColorKey & 0xFF);
            break;
        case 2:
            kernels::Keyed16(reinterpret_cast<uint16_t*>(d), reinterpret_cast<const uint16_t*>(s), count,
                             source.ColorKey & 0xFFFF);
            break;
        case 4:
            // Only the low 24 bits take part in the comparison, and a copied
            // pixel is written with its top byte 0.
            kernels::Keyed32(reinterpret_cast<uint32_t*>(d), reinterpret_cast<const uint32_t*>(s), count,
                             source.ColorKey & RGB32);
            break;
        default:
            break;
        }
    }
}

// Copy between formats: every pixel through RGB, key-coloured pixels skipped.
void CopyConverting(const TIMAGE& source, TIMAGE& target, const TCOPYCLIP& c)
{
    const bool keyed = source.HasColorKey();
    const ColorValue keyRGB = source.Palette.ToRGB(source.ColorKey);
    TROWMARK mark;
    for (int32_t y = c.SY1; y <= c.SY2; ++y) {
        const uint8_t* s = source.PixelAddress(c.SX1, y);
        const int32_t ty = c.DY + y - c.SY1;
        uint8_t* d = target.PixelAddress(c.DX, ty);
        for (int32_t x = c.SX1; x <= c.SX2; ++x, s += source.BytesPerPixel, d += target.BytesPerPixel) {
            const ColorValue rgb = source.Palette.ToRGB(source.ReadNative(s) | NativeTag);
            if (keyed && rgb == keyRGB)
                continue;
            target.WriteNative(d, target.Palette.ToNative(rgb));
            mark.Add(c.DX + x - c.SX1);
        }
        mark.Flush(target, ty);
    }
}

// Per channel, any format: the pixel sizes of both images are honoured, so a
// pair of images of different formats gives an undefined picture but never
// reaches outside either image.
void TranslucentChannels(const TIMAGE& source, TIMAGE& target, const TCOPYCLIP& c, uint32_t a, uint32_t inv)
{
    const TPALETTE& pal = target.Palette;
    const uint32_t mask = source.Palette.ChannelMask();
    const bool keyed = source.HasColorKey();
    const uint32_t key = source.ColorKey & mask;
    TSOURCEROWS sourceRows(source, target);
    for (int32_t row = 0; row <= c.SY2 - c.SY1; ++row) {
        const uint8_t* s = sourceRows.Row(c.SX1, c.SY1 + row, c.SX2 - c.SX1 + 1);
        uint8_t* d = target.PixelAddress(c.DX, c.DY + row);
        for (int32_t i = 0; i <= c.SX2 - c.SX1; ++i, s += source.BytesPerPixel, d += target.BytesPerPixel) {
            const uint32_t v = source.ReadNative(s) & mask;
            if (keyed && v == key)
                continue;
            target.WriteNative(d, BlendChannels(pal, target.ReadNative(d), v, inv, a));
        }
    }
}

// Same pixel size: the source column of every target column is the same on
// every row, so it is worked out once. Without a key, a target row whose
// source row is the one of the row above is a copy of that row.
void StretchSameSize(const TIMAGE& source, TIMAGE& target, const TRECT64& r, int64_t posX, int64_t posY,
                     int64_t stepX, int64_t stepY)
{
    const int32_t count = int32_t(r.X2 - r.X1 + 1);
    std::vector<int32_t> columns(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        columns[size_t(i)] = int32_t((posX + i * stepX) >> 12);
    const bool keyed = source.HasColorKey();
    const uint32_t key = source.ColorKey & RGB32;
    int64_t previous = -1;
    TSOURCEROWS sourceRows(source, target);
    for (int64_t y = r.Y1; y <= r.Y2; ++y, posY += stepY) {
        const int32_t sy = int32_t(posY >> 12);
        uint8_t* d = target.PixelAddress(int32_t(r.X1), int32_t(y));
        if (!keyed && sy == previous && &source != &target) {
            std::memcpy(d, target.PixelAddress(int32_t(r.X1), int32_t(y - 1)),
                        size_t(count) * size_t(target.BytesPerPixel));
            continue;
        }
        previous = sy;
        const uint8_t* s = sourceRows.Row(0, sy, source.Width);
        switch (target.BytesPerPixel) {
        case 1:
            kernels::Stretch8(d, s, columns.data(), count, keyed, key);
            break;
        case 2:
            kernels::Stretch16(reinterpret_cast<uint16_t*>(d), reinterpret_cast<const uint16_t*>(s),
                               columns.data(), count, keyed, key);
            break;
        case 4:
            kernels::Stretch32(reinterpret_cast<uint32_t*>(d), reinterpret_cast<const uint32_t*>(s),
                               columns.data(), count, keyed, key);
            break;
        default:
            break;
        }
    }
}

// Stretching between pixel sizes: undefined picture, but bounded.
void StretchMixed(const TIMAGE& source, TIMAGE& target, const TRECT64& r, int64_t posX, int64_t posY,
                  int64_t stepX, int64_t stepY)
{
    const bool keyed = source.HasColorKey();
    const uint32_t key = source.ColorKey & RGB32;
    for (int64_t y = r.Y1; y <= r.Y2; ++y, posY += stepY) {
        int64_t pos = posX;
        for (int64_t x = r.X1; x <= r.X2; ++x, pos += stepX) {
            const uint32_t v =
                source.ReadNative(source.PixelAddress(int32_t(pos >> 12), int32_t(posY >> 12)));
            if (!keyed || v != key)
                target.WriteNative(target.PixelAddress(int32_t(x), int32_t(y)), v);
        }
    }
}

// Unkeyed tiling between images of one format: every target pixel is
// written, and a row repeats with the tile's width. Each row takes the tile's
// row from the starting column, then one whole tile row, and then doubles
// what it holds so far, starting from the first whole tile row.
void TileRows(const TIMAGE& tile, TIMAGE& target, const TRECT64& r, int64_t ox, int64_t oy)
{
    const size_t bpp = size_t(tile.BytesPerPixel);
    const int64_t count = r.X2 - r.X1 + 1;
    const int32_t srcX = int32_t(Wrap(r.X1 - ox, tile.Width));
    const int64_t first = std::min<int64_t>(count, tile.Width - srcX);
    for (int64_t y = r.Y1; y <= r.Y2; ++y) {
        const int32_t srcY = int32_t(Wrap(y - oy, tile.Height));
        uint8_t* d = target.PixelAddress(int32_t(r.X1), int32_t(y));
        std::memcpy(d, tile.PixelAddress(srcX, srcY), size_t(first) * bpp);
        int64_t done = first;
        if (done < count) {
            const int64_t n = std::min<int64_t>(count - done, tile.Width);
            std::memcpy(d + size_t(done) * bpp, tile.PixelAddress(0, srcY), size_t(n) * bpp);
            done += n;
        }
        while (done < count) {
            const int64_t n = std::min(done - first, count - done);
            std::memcpy(d + size_t(done) * bpp, d + size_t(first) * bpp, size_t(n) * bpp);
            done += n;
        }
    }
}

} // namespace

void TIMAGE::Draw(TIMAGE& target, int32_t x, int32_t y)
{
    DrawRegion(target, 0, 0, Width - 1, Height - 1, x, y);
}

void TIMAGE::DrawRegion(TIMAGE& target, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, int32_t dx,
                        int32_t dy)
{
    if (sx1 > sx2 || sy1 > sy2)
        return;
    const TCOPYCLIP c = ClipCopy(*this, target, sx1, sy1, sx2, sy2, dx, dy);
    if (c.Empty)
        return;
    if (Palette.FormatCode == target.Palette.FormatCode && BytesPerPixel == target.BytesPerPixel) {
        TSOURCELOCK lockSource(*this);
        TLOCK lockTarget(target);
        // A copy onto itself reads pixels it has just written; it never
        // goes through the form, and its own writes end the form's validity.
        CopySameFormat(*this, target, c, lockSource.Counted() && &target != this);
        target.MarkChanged(c.DX, c.DY, c.DX + c.SX2 - c.SX1, c.DY + c.SY2 - c.SY1);
    } else {
        TSOURCELOCK lockSource(*this);
        TLOCK lockTarget(target);
        CopyConverting(*this, target, c);
    }
}

void TIMAGE::DrawTiled(TIMAGE& target, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    DrawTiledOffset(target, x1, y1, x2, y2, 0, 0);
}

void TIMAGE::DrawTiledOffset(TIMAGE& target, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t ox,
                             int32_t oy)
{
    if (Width <= 0 || Height <= 0)
        return;
    // The phase of every tile follows from the target coordinate alone, so
    // limiting the rectangle to the clip rectangle first changes no pixel; it
    // only spares the tiles that would be clipped away entirely.
    const TRECT64 r = ClipToTarget(target, x1, y1, x2, y2);
    if (r.Empty())
        return;
    TSOURCELOCK lockSource(*this);
    TLOCK lockTarget(target);
    if (!HasColorKey() && Palette.FormatCode == target.Palette.FormatCode &&
        BytesPerPixel == target.BytesPerPixel && &target != this) {
        TileRows(*this, target, r, ox, oy);
        target.MarkChanged(int32_t(r.X1), int32_t(r.Y1), int32_t(r.X2), int32_t(r.Y2));
        return;
    }
    for (int64_t y = r.Y1; y <= r.Y2;) {
        const int64_t srcY = Wrap(y - oy, Height);
        const int64_t bandEnd = (r.Y2 - y < Height - 1 - srcY) ? srcY + (r.Y2 - y) : Height - 1;
        for (int64_t x = r.X1; x <= r.X2;) {
            const int64_t srcX = Wrap(x - ox, Width);
            const int64_t colEnd = (r.X2 - x < Width - 1 - srcX) ? srcX + (r.X2 - x) : Width - 1;
            DrawRegion(target, int32_t(srcX), int32_t(srcY), int32_t(colEnd), int32_t(bandEnd), int32_t(x),
                       int32_t(y));
            x += colEnd - srcX + 1;
        }
        y += bandEnd - srcY + 1;
    }
}

void TIMAGE::DrawStretched(TIMAGE& target, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (Width <= 0 || Height <= 0)
        return;
    // 20.12 fixed point.
    const int64_t stepX = x2 > x1 ? (int64_t(Width) << 12) / (int64_t(x2) - x1 + 1) : 0;
    const int64_t stepY = y2 > y1 ? (int64_t(Height) << 12) / (int64_t(y2) - y1 + 1) : 0;
    // The source position moves a step per target pixel clipped away.
    const TCLIPPED c = ClipTo(target, TCLIPPED{{x1, y1, x2, y2}}, stepX, stepY);
    if (c.Empty())
        return;
    const TRECT64& r = c.Rect;
    const int64_t posX = c.OX, posY = c.OY;
    // The steps are chosen so that the walk ends inside the source; this guard
    // keeps any rounding surprise from reading past it.
    if ((posX >> 12) >= Width || (posY >> 12) >= Height || ((posX + (r.X2 - r.X1) * stepX) >> 12) >= Width ||
        ((posY + (r.Y2 - r.Y1) * stepY) >> 12) >= Height)
        return;
    TSOURCELOCK lockSource(*this);
    TLOCK lockTarget(target);
    if (BytesPerPixel != target.BytesPerPixel)
        StretchMixed(*this, target, r, posX, posY, stepX, stepY);
    else
        StretchSameSize(*this, target, r, posX, posY, stepX, stepY);
    target.MarkChanged(int32_t(r.X1), int32_t(r.Y1), int32_t(r.X2), int32_t(r.Y2));
}

void TIMAGE::DrawTranslucent(TIMAGE& target, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, int32_t dx,
                             int32_t dy, int32_t alpha)
{
    if (alpha <= 0)
        return;
    if (alpha >= 255) {
        DrawRegion(target, sx1, sy1, sx2, sy2, dx, dy);
        return;
    }
    const TCOPYCLIP c = ClipCopy(*this, target, sx1, sy1, sx2, sy2, dx, dy);
    if (c.Empty)
        return;
    TSOURCELOCK lockSource(*this);
    TLOCK lockTarget(target);
    target.MarkChanged(c.DX, c.DY, c.DX + c.SX2 - c.SX1, c.DY + c.SY2 - c.SY1);
    const uint32_t a = uint32_t(alpha);
    const uint32_t inv = 256 - uint32_t(alpha);
    const bool sameFormat = Palette.FormatCode == target.Palette.FormatCode;
    const int32_t count = c.SX2 - c.SX1 + 1;
    const bool keyed = HasColorKey();
    TSOURCEROWS sourceRows(*this, target);
    if (sameFormat && Palette.FormatCode == FormatCode565) {
        for (int32_t row = 0; row <= c.SY2 - c.SY1; ++row)
            kernels::BlendSource565(
                reinterpret_cast<uint16_t*>(target.PixelAddress(c.DX, c.DY + row)),
                reinterpret_cast<const uint16_t*>(sourceRows.Row(c.SX1, c.SY1 + row, count)), count, a >> 2,
                inv >> 2, keyed, ColorKey & 0xFFFF);
    } else if (sameFormat && Palette.FormatCode == FormatCode32) {
        for (int32_t row = 0; row <= c.SY2 - c.SY1; ++row)
            kernels::BlendSource32(
                reinterpret_cast<uint32_t*>(target.PixelAddress(c.DX, c.DY + row)),
                reinterpret_cast<const uint32_t*>(sourceRows.Row(c.SX1, c.SY1 + row, count)), count, a, inv,
                keyed, ColorKey & RGB32);
    } else {
        TranslucentChannels(*this, target, c, a, inv);
    }
}

} // namespace qz7
