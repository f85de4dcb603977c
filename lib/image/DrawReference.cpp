/*
 * Fills rectangles and copies, tiles, stretches and blends images one pixel at a time, with
 * channels unpacked instead of handed to row kernels. The direct paths clip first, lock the
 * images, move native values through Read and Write and report the touched rectangle with
 * MarkChanged; clipping has to come first because Read and Write test no bounds. Copies between
 * different formats and the general map fills go through PutPixel instead. PathOf picks the blend
 * arithmetic, and callers of BlendUnpacked must scale their weights to suit it. DrawTiledOffset is
 * built from DrawRegion calls, which share ClipCopy with DrawTranslucent.
 */
#include "lib/image/DrawReference.h"

#include <algorithm>
#include <vector>

#include "lib/image/PixelOps.h"

namespace qz7::reference {
namespace {

// The two packed formats have their own blend arithmetic; every other format is Channels and goes
// by the palette's channel layout.
enum class TPATH { Fast32, Fast565, Channels };

TPATH PathOf(const TIMAGE& image)
{
    if (image.Palette.FormatCode == FormatCode32)
        return TPATH::Fast32;
    if (image.Palette.FormatCode == FormatCode565)
        return TPATH::Fast565;
    return TPATH::Channels;
}

uint32_t ChannelOf(const ChannelFormat& c, uint32_t p)
{
    // A channel with Shift 5 and Bits 6 turns 0x07E0 into 63.
    return (p >> c.Shift) & ((1u << c.Bits) - 1);
}

// d weighted by inv and v by a, channel by channel on unpacked values, shifted
// down by 8 (6 in 5:6:5). The 32-bit format drops the top byte; the general
// formats keep the bits of d outside the three channels.
uint32_t BlendUnpacked(const TIMAGE& image, uint32_t d, uint32_t v, uint32_t inv, uint32_t a)
{
    const TPATH path = PathOf(image);
    const TPALETTE& pal = image.Palette;
    // The shift has to match the sum of the weights, 64 for 5:6:5 and 256 otherwise. With weights
    // 128 and 128, channel values 100 and 200 give 38400 >> 8 = 150.
    const int shift = path == TPATH::Fast565 ? 6 : 8;
    uint32_t out = path == TPATH::Channels ? d & ~pal.ChannelMask() : 0;
    for (const ChannelFormat* c : {&pal.Red, &pal.Green, &pal.Blue}) {
        const uint32_t mix = (ChannelOf(*c, d) * inv + ChannelOf(*c, v) * a) >> shift;
        // The mask keeps a result that is too large from spilling into the neighbouring channel.
        out |= (mix & ((1u << c->Bits) - 1)) << c->Shift;
    }
    return out;
}

uint8_t* At(TIMAGE& image, int64_t x, int64_t y)
{
    return image.PixelAddress(int32_t(x), int32_t(y));
}

uint32_t Read(TIMAGE& image, int64_t x, int64_t y)
{
    return image.ReadNative(At(image, x, y));
}

void Write(TIMAGE& image, int64_t x, int64_t y, uint32_t v)
{
    image.WriteNative(At(image, x, y), v);
}

// Remainder that is never negative, for wrapping positions into a tile or map. The % operator
// keeps the sign of v, so -3 % 10 is -3 and becomes 7 here. n must be above zero.
int64_t Rem(int64_t v, int64_t n)
{
    int64_t r = v % n;
    while (r < 0)
        r += n;
    return r;
}

} // namespace

void FillRect(TIMAGE& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, ColorValue colour)
{
    const int64_t cx1 = std::max(x1, image.ClipX1), cy1 = std::max(y1, image.ClipY1);
    const int64_t cx2 = std::min(x2, image.ClipX2), cy2 = std::min(y2, image.ClipY2);
    // Inverted rectangles and those wholly outside the clip end here, before any lock or change
    // mark.
    if (cx1 > cx2 || cy1 > cy2)
        return;
    const uint32_t v = image.ToNative(colour);
    TLOCK lock(image);
    for (int64_t y = cy1; y <= cy2; ++y)
        for (int64_t x = cx1; x <= cx2; ++x)
            Write(image, x, y, v);
    image.MarkChanged(int32_t(cx1), int32_t(cy1), int32_t(cx2), int32_t(cy2));
}

void FillRectTranslucent(TIMAGE& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, ColorValue colour,
                         int32_t alpha)
{
    if (alpha <= 0)
        return;
    if (alpha >= 255)
        return FillRect(image, x1, y1, x2, y2, colour);
    const int64_t cx1 = std::max(x1, image.ClipX1), cy1 = std::max(y1, image.ClipY1);
    const int64_t cx2 = std::min(x2, image.ClipX2), cy2 = std::min(y2, image.ClipY2);
    if (cx1 > cx2 || cy1 > cy2)
        return;
    TLOCK lock(image);
    const uint32_t v = image.ToNative(colour);
    // Alpha 100 gives weights 101 and 155, which add up to 256. In 5:6:5 they become 25 and 38, to
    // go with the shift by 6 in BlendUnpacked.
    uint32_t a = uint32_t(alpha) + 1, inv = 255 - uint32_t(alpha);
    if (PathOf(image) == TPATH::Fast565) {
        a >>= 2;
        inv >>= 2;
    }
    for (int64_t y = cy1; y <= cy2; ++y)
        for (int64_t x = cx1; x <= cx2; ++x)
            Write(image, x, y, BlendUnpacked(image, Read(image, x, y), v, inv, a));
    image.MarkChanged(int32_t(cx1), int32_t(cy1), int32_t(cx2), int32_t(cy2));
}

namespace {

// A source rectangle with inclusive corners and the target position of its top left pixel. The
// fields are 64-bit so that sums of 32-bit coordinates cannot overflow.
struct TCLIPPED {
    int64_t sx1, sy1, sx2, sy2, dx, dy;
};

// The four clipping steps of a copy, in their order.
TCLIPPED ClipCopy(const TIMAGE& source, const TIMAGE& target, TCLIPPED c)
{
    // Columns cut off on the left of the target are skipped in the source too: with ClipX1 = 0, dx
    // = -3 and sx1 = 0 become dx = 0 and sx1 = 3.
    if (c.dx < target.ClipX1) {
        c.sx1 += target.ClipX1 - c.dx;
        c.dx = target.ClipX1;
    }
    if (c.dy < target.ClipY1) {
        c.sy1 += target.ClipY1 - c.dy;
        c.dy = target.ClipY1;
    }
    // A start before the source's first column moves the target instead: sx1 = -2 with dx = 5
    // becomes sx1 = 0 with dx = 7.
    if (c.sx1 < 0) {
        c.dx += -c.sx1;
        c.sx1 = 0;
    }
    if (c.sy1 < 0) {
        c.dy += -c.sy1;
        c.sy1 = 0;
    }
    c.sx2 = std::min<int64_t>(c.sx2, source.Width - 1);
    c.sy2 = std::min<int64_t>(c.sy2, source.Height - 1);
    // The far ends come last because they depend on the final starts. With dx = 8, ClipX2 = 9 and
    // source columns 0 to 4, sx2 becomes 1, leaving two pixels. If nothing fits, sx2 ends up below
    // sx1, and callers have to test for that.
    if (c.sx2 - c.sx1 > target.ClipX2 - c.dx)
        c.sx2 = c.sx1 + (target.ClipX2 - c.dx);
    if (c.sy2 - c.sy1 > target.ClipY2 - c.dy)
        c.sy2 = c.sy1 + (target.ClipY2 - c.dy);
    return c;
}

} // namespace

void DrawRegion(TIMAGE& source, TIMAGE& target, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2,
                int32_t dx, int32_t dy)
{
    if (sx1 > sx2 || sy1 > sy2)
        return;
    const TCLIPPED c = ClipCopy(source, target, {sx1, sy1, sx2, sy2, dx, dy});
    if (c.sx1 > c.sx2 || c.sy1 > c.sy2 || c.dx > target.ClipX2 || c.dy > target.ClipY2 ||
        c.sx2 - c.sx1 + c.dx < 0 || c.sy2 - c.sy1 + c.dy < 0)
        return;
    const bool keyed = source.HasColorKey();
    if (source.Palette.FormatCode != target.Palette.FormatCode) {
        // Between formats the colour key is compared as RGB, so every source value that converts
        // to the key's colour is skipped, not just the key's own native value.
        const ColorValue keyRGB = source.Palette.ToRGB(source.ColorKey);
        for (int64_t y = c.sy1; y <= c.sy2; ++y)
            for (int64_t x = c.sx1; x <= c.sx2; ++x) {
                // The source's own clip rectangle does not limit what is read.
                const ColorValue rgb = source.Palette.ToRGB(Read(source, x, y) | NativeTag);
                if (keyed && rgb == keyRGB)
                    continue;
                target.PutPixel(int32_t(c.dx + x - c.sx1), int32_t(c.dy + y - c.sy1), rgb);
            }
        return;
    }
    TLOCK lockSource(source);
    TLOCK lockTarget(target);
    const int bpp = source.BytesPerPixel;
    // For pixels wider than two bytes only the low 24 bits decide a key match, so the top byte
    // cannot hide a key pixel.
    const uint32_t compare = bpp == 1 ? 0xFF : bpp == 2 ? 0xFFFF : 0xFFFFFF;
    std::vector<uint32_t> row;
    for (int64_t y = c.sy1; y <= c.sy2; ++y) {
        // A whole row is read before it is written, as a block copy does.
        row.clear();
        for (int64_t x = c.sx1; x <= c.sx2; ++x)
            row.push_back(Read(source, x, y));
        for (int64_t x = c.sx1; x <= c.sx2; ++x) {
            uint32_t s = row[size_t(x - c.sx1)];
            if (keyed) {
                if ((s & compare) == (source.ColorKey & compare))
                    continue;
                // A keyed copy also stores the masked value, which clears the top byte of 32-bit
                // pixels; a copy without a key keeps it.
                s &= compare;
            }
            Write(target, c.dx + x - c.sx1, c.dy + y - c.sy1, s);
        }
    }
    target.MarkChanged(int32_t(c.dx), int32_t(c.dy), int32_t(c.dx + c.sx2 - c.sx1),
                       int32_t(c.dy + c.sy2 - c.sy1));
}

// Repeats the source over the rectangle so that a tile's top left pixel falls on (ox, oy).
// DrawRegion does the clipping and, for equal formats, locks again, so locks must be able to nest.
// The source must have a width and height above zero because of Rem.
void DrawTiledOffset(TIMAGE& source, TIMAGE& target, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     int32_t ox, int32_t oy)
{
    const int64_t w = source.Width, h = source.Height;
    TLOCK lockSource(source);
    TLOCK lockTarget(target);
    for (int64_t y = y1; y <= y2;) {
        const int64_t srcY = Rem(y - oy, h);
        int64_t bandEnd = h - 1;
        if (y2 - y < h - 1 - srcY)
            bandEnd = srcY + (y2 - y);
        // Each piece runs to the tile's right edge or to x2, whichever comes first. With a tile 10
        // wide, ox = 0 and columns 7 to 25, the pieces start at 7, 10 and 20 and are 3, 10 and 6
        // pixels wide.
        for (int64_t x = x1; x <= x2;) {
            const int64_t srcX = Rem(x - ox, w);
            int64_t colEnd = w - 1;
            if (x2 - x < w - 1 - srcX)
                colEnd = srcX + (x2 - x);
            DrawRegion(source, target, int32_t(srcX), int32_t(srcY), int32_t(colEnd), int32_t(bandEnd),
                       int32_t(x), int32_t(y));
            x += colEnd - srcX + 1;
        }
        y += bandEnd - srcY + 1;
    }
}

// Nearest-pixel scaling with 12 fraction bits. Native values are stored without conversion, so
// both images need the same format.
void DrawStretched(TIMAGE& source, TIMAGE& target, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2)
{
    const int64_t sx2 = source.Width - 1, sy2 = source.Height - 1;
    // A source 100 wide drawn 200 wide gives a step of 2048, half a source pixel. Rounding down
    // keeps the last position inside the source. A target one column wide has step 0 and shows
    // source column 0.
    const int64_t stepX = dx2 > dx1 ? ((sx2 + 1) << 12) / (int64_t(dx2) - dx1 + 1) : 0;
    const int64_t stepY = dy2 > dy1 ? ((sy2 + 1) << 12) / (int64_t(dy2) - dy1 + 1) : 0;
    int64_t posX = 0, posY = 0;
    int64_t x1 = dx1, y1 = dy1, x2 = dx2, y2 = dy2;
    // Clipped columns still advance the source position, so the clip does not shift the picture:
    // ten columns at step 2048 give 20480, which is source column 5.
    if (target.ClipX1 > x1) {
        posX += (target.ClipX1 - x1) * stepX;
        x1 = target.ClipX1;
    }
    if (target.ClipY1 > y1) {
        posY += (target.ClipY1 - y1) * stepY;
        y1 = target.ClipY1;
    }
    x2 = std::min<int64_t>(x2, target.ClipX2);
    y2 = std::min<int64_t>(y2, target.ClipY2);
    if (x1 > x2 || y1 > y2)
        return;
    TLOCK lockSource(source);
    TLOCK lockTarget(target);
    const bool keyed = source.HasColorKey();
    const uint32_t key = source.ColorKey & NativeMask;
    std::vector<uint32_t> row;
    for (int64_t y = y1; y <= y2; ++y) {
        int64_t sx = posX >> 12;
        int64_t frac = posX & 0xFFF;
        row.clear();
        // The full source row is buffered because sx can reach any of its columns, and reading
        // ends before writing starts.
        for (int64_t x = 0; x < source.Width; ++x)
            row.push_back(Read(source, x, posY >> 12));
        for (int64_t x = x1; x <= x2; ++x) {
            const uint32_t s = row[size_t(sx)];
            if (!keyed || s != key)
                Write(target, x, y, s);
            // The whole part of frac carries into sx and the rest stays below 4096. At step 2048
            // the columns read are 0, 0, 1, 1 and so on.
            frac += stepX;
            sx += frac >> 12;
            frac &= 0xFFF;
        }
        posY += stepY;
    }
    target.MarkChanged(int32_t(x1), int32_t(y1), int32_t(x2), int32_t(y2));
}

void DrawTranslucent(TIMAGE& source, TIMAGE& target, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2,
                     int32_t dx, int32_t dy, int32_t alpha)
{
    if (alpha <= 0)
        return;
    if (alpha >= 255)
        return DrawRegion(source, target, sx1, sy1, sx2, sy2, dx, dy);
    // An inverted source rectangle stays inverted through the clipping and is caught by the test
    // below.
    const TCLIPPED c = ClipCopy(source, target, {sx1, sy1, sx2, sy2, dx, dy});
    if (c.sx1 > c.sx2 || c.sy1 > c.sy2)
        return;
    TLOCK lockSource(source);
    TLOCK lockTarget(target);
    target.MarkChanged(int32_t(c.dx), int32_t(c.dy), int32_t(c.dx + c.sx2 - c.sx1),
                       int32_t(c.dy + c.sy2 - c.sy1));
    // The weights are alpha and 256 - alpha here, not alpha + 1 and 255 - alpha as in the
    // translucent fill, so the two give slightly different results for the same alpha.
    uint32_t a = uint32_t(alpha), inv = 256 - uint32_t(alpha);
    // The weights follow the source's format while BlendUnpacked takes its shift from the
    // target's, so both images must have the same format.
    if (PathOf(source) == TPATH::Fast565) {
        a >>= 2;
        inv >>= 2;
    }
    // Bits outside the channels are removed before the key test and the blend, so they influence
    // neither.
    const uint32_t mask = PathOf(source) == TPATH::Fast565 ? 0xFFFF : source.Palette.ChannelMask();
    const bool keyed = source.HasColorKey();
    std::vector<uint32_t> row;
    for (int64_t y = c.sy1; y <= c.sy2; ++y) {
        // A whole source row is read before the target row is written.
        row.clear();
        for (int64_t x = c.sx1; x <= c.sx2; ++x)
            row.push_back(Read(source, x, y));
        for (int64_t x = c.sx1; x <= c.sx2; ++x) {
            const uint32_t s = row[size_t(x - c.sx1)] & mask;
            if (keyed && s == (source.ColorKey & mask))
                continue;
            const int64_t tx = c.dx + x - c.sx1, ty = c.dy + y - c.sy1;
            Write(target, tx, ty, BlendUnpacked(target, Read(target, tx, ty), s, inv, a));
        }
    }
}

namespace {

// One pixel of a map fill by the pixel operations: a 1-bit map sets or keeps,
// deeper maps blend with the map's weight.
void PutMapPixel(TIMAGE& image, int64_t x, int64_t y, ColorValue colour, int32_t m, int32_t depth)
{
    if (depth == 1) {
        if (m > 0)
            image.PutPixel(int32_t(x), int32_t(y), colour);
        return;
    }
    image.PutPixel(int32_t(x), int32_t(y),
                   image.Palette.Blend(colour, image.GetPixel(int32_t(x), int32_t(y)), m));
}

// The map-filled rectangle clipped to the image; the map position moves with
// the left and top clip and is brought inside the map. False when nothing is left.
bool ClipMapRect(const TIMAGE& image, const TALPHAMAP& map, int64_t& X1, int64_t& Y1, int64_t& X2,
                 int64_t& Y2, int64_t& AX, int64_t& AY)
{
    // The qualified name is needed because this namespace has a TCLIPPED of its own with different
    // fields.
    const pixelops::TCLIPPED c = pixelops::ClipTo(image, pixelops::TCLIPPED{{X1, Y1, X2, Y2}, AX, AY});
    if (c.Empty())
        return false;
    X1 = c.Rect.X1, Y1 = c.Rect.Y1, X2 = c.Rect.X2, Y2 = c.Rect.Y2;
    // After clipping, the map position may be negative or past the map's edge. A position of 5 in
    // a map 4 wide becomes 1.
    AX = Rem(c.OX, map.Width);
    AY = Rem(c.OY, map.Height);
    return true;
}

// The weight m of an 8-bit map on a fast format: 0 keeps, 255 stores, the
// rest blends with weights 256 - m and m (64 - m and m after m >> 2 in 5:6:5).
uint32_t Weigh(const TIMAGE& image, uint32_t d, uint32_t v, uint32_t m)
{
    if (m == 0)
        return d;
    // Blending at 255 would leave a trace of the old pixel: 255 over 0 gives 255 * 255 >> 8 = 254,
    // so full weight stores v itself.
    if (m == 255)
        return v;
    if (PathOf(image) == TPATH::Fast565)
        return BlendUnpacked(image, d, v, 64 - (m >> 2), m >> 2);
    return BlendUnpacked(image, d, v, 256 - m, m);
}

} // namespace

void FillRectAlphaAt(TIMAGE& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TALPHAMAP& map,
                     int32_t ax, int32_t ay, ColorValue colour)
{
    // Only 8-bit maps on the two packed formats take the direct path; the rest is drawn through
    // PutMapPixel.
    if (map.Depth == 8 && PathOf(image) != TPATH::Channels) {
        int64_t X1 = x1, Y1 = y1, X2 = x2, Y2 = y2, AX = ax, AY = ay;
        if (!ClipMapRect(image, map, X1, Y1, X2, Y2, AX, AY))
            return;
        const uint32_t v = image.ToNative(colour);
        TLOCK lock(image);
        for (int64_t y = Y1; y <= Y2; ++y) {
            // Each row starts again at the same map column and wraps by comparison: in a map 4
            // wide with AX = 3 the columns are 3, 0, 1, 2.
            int64_t mx = AX;
            for (int64_t x = X1; x <= X2; ++x) {
                const uint32_t m = map.Row(int32_t(AY))[mx];
                Write(image, x, y, Weigh(image, Read(image, x, y), v, m));
                if (++mx == map.Width)
                    mx = 0;
            }
            if (++AY == map.Height)
                AY = 0;
        }
        image.MarkChanged(int32_t(X1), int32_t(Y1), int32_t(X2), int32_t(Y2));
        return;
    }
    // The colour is converted once, as every operation does.
    colour = image.ToTaggedNative(colour);
    // This path does not clip, so the map position is counted from the unclipped corner and
    // PutPixel drops what lies outside. Positions may run past the map's size, which leaves the
    // repeat to GetAlpha.
    const int64_t AX = Rem(ax, map.Width), AY = Rem(ay, map.Height);
    TLOCK lock(image);
    for (int64_t y = y1; y <= y2; ++y)
        for (int64_t x = x1; x <= x2; ++x) {
            const int32_t m = map.GetAlpha(int32_t(AX + x - x1), int32_t(AY + y - y1));
            PutMapPixel(image, x, y, colour, m, map.Depth);
        }
}

void FillRectAlphaTexture(TIMAGE& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TALPHAMAP& map,
                          int32_t ax, int32_t ay, TIMAGE& texture, int32_t tx, int32_t ty)
{
    int64_t X1 = x1, Y1 = y1, X2 = x2, Y2 = y2, AX = ax, AY = ay;
    if (!ClipMapRect(image, map, X1, Y1, X2, Y2, AX, AY))
        return;
    const bool sameFormat = texture.Palette.FormatCode == image.Palette.FormatCode;
    // The texture is anchored to image coordinates, not to the rectangle, so moving or clipping
    // the rectangle does not move the pattern. With tx = 0 and a texture 16 wide, image column 18
    // shows texture column 2.
    auto texel = [&](int64_t x, int64_t y) {
        return Read(texture, Rem(tx + x, texture.Width), Rem(ty + y, texture.Height));
    };
    TLOCK lock(image);
    TLOCK lockTexture(texture);
    // Texels are blended as native values here, which requires the texture to share the image's
    // format.
    if (map.Depth == 8 && sameFormat && PathOf(image) != TPATH::Channels) {
        for (int64_t y = Y1; y <= Y2; ++y)
            for (int64_t x = X1; x <= X2; ++x) {
                const uint32_t m =
                    map.Row(int32_t(Rem(AY + y - Y1, map.Height)))[Rem(AX + x - X1, map.Width)];
                Write(image, x, y, Weigh(image, Read(image, x, y), texel(x, y) & NativeMask, m));
            }
        image.MarkChanged(int32_t(X1), int32_t(Y1), int32_t(X2), int32_t(Y2));
    } else {
        for (int64_t y = Y1; y <= Y2; ++y)
            for (int64_t x = X1; x <= X2; ++x) {
                const int32_t m = map.GetAlpha(int32_t(AX + x - X1), int32_t(AY + y - Y1));
                const uint32_t t = texel(x, y);
                // A texel of the same format is tagged so that it is not converted again; any
                // other goes to RGB through the texture's own palette.
                const ColorValue colour = sameFormat ? (t | NativeTag) : texture.Palette.ToRGB(t | NativeTag);
                PutMapPixel(image, x, y, colour, m, map.Depth);
            }
    }
}

} // namespace qz7::reference
