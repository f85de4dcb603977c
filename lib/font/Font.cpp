#include "lib/font/Font.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "lib/font/TrueTypeFont.h"
#include "lib/image/Palette.h"

// Variants of the row loops for the baseline processor and for AVX2, chosen at start-up.
#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define QZ7_FONT_ROWS __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef QZ7_FONT_ROWS
#define QZ7_FONT_ROWS
#endif

namespace qz7 {
namespace {

// Derived from the console fonts by tools/glyphtable when the library is built.
constexpr uint8_t GlyphTable[BuiltinGlyphTableSize] = {
#include "BuiltinGlyphs.inc"
};

constexpr int32_t BuiltinWidth = 8;
constexpr int32_t BuiltinHeight = 16;

TSINGLETON<TFONT_BITMAP> Builtin;

// Per glyph row byte, the lane masks of its eight pixels (all ones where the
// bit is set), so that a row is written with a select instead of a branch
// per pixel.
template <class PIXEL> struct TROWMASKS {
    alignas(32) PIXEL Lanes[256][8];
};

template <class PIXEL> constexpr TROWMASKS<PIXEL> MakeRowMasks()
{
    TROWMASKS<PIXEL> masks{};
    for (int b = 0; b < 256; ++b)
        for (int i = 0; i < 8; ++i)
            masks.Lanes[b][i] = (b & (0x80 >> i)) ? PIXEL(~PIXEL(0)) : PIXEL(0);
    return masks;
}

constexpr TROWMASKS<uint32_t> RowMasks32 = MakeRowMasks<uint32_t>();
constexpr TROWMASKS<uint16_t> RowMasks16 = MakeRowMasks<uint16_t>();
constexpr TROWMASKS<uint8_t> RowMasks8 = MakeRowMasks<uint8_t>();

template <class PIXEL> constexpr const TROWMASKS<PIXEL>& RowMasks()
{
    if constexpr (sizeof(PIXEL) == 4)
        return RowMasks32;
    else if constexpr (sizeof(PIXEL) == 2)
        return RowMasks16;
    else
        return RowMasks8;
}

// Sets the pixels of one glyph row whose bits are set: p is the row's first
// pixel, which lies wholly inside the clip rectangle with its seven
// neighbours. Written as a select over the eight lanes, so that the compiler
// turns it into one or two vector operations.
template <class PIXEL> inline void SetEight(PIXEL* __restrict p, uint32_t bits, PIXEL v)
{
    const PIXEL* __restrict m = RowMasks<PIXEL>().Lanes[bits];
    for (int i = 0; i < 8; ++i)
        p[i] = PIXEL(p[i] ^ ((p[i] ^ v) & m[i]));
}

// One cell cut by the clip rectangle: only its columns from cx1 to cx2 are
// set. Returns the bits that were drawn.
template <class PIXEL>
inline uint32_t SetCut(PIXEL* line, int64_t px, uint32_t bits, int64_t cx1, int64_t cx2, PIXEL v)
{
    for (int b = 0; b < 8; ++b)
        if (px + b < cx1 || px + b > cx2)
            bits &= ~(0x80u >> b);
    for (int b = 0; b < 8; ++b)
        if (bits & (0x80u >> b))
            line[px + b] = v;
    return bits;
}

// The rows of a line of the built-in font: the cells cut by the clip
// rectangle at either end bit by bit, the cells between eight pixels at once.
template <class PIXEL, bool TRACK>
[[gnu::always_inline]] inline void DrawLineRows(TIMAGE& image, const uint8_t* glyphs, int64_t x, int64_t y,
                                                std::string_view text, PIXEL v, int64_t cx1, int64_t cx2,
                                                int64_t cy1, int64_t cy2)
{
    const size_t first = size_t((cx1 - x) / BuiltinWidth), last = size_t((cx2 - x) / BuiltinWidth);
    const size_t inner = x + int64_t(first) * BuiltinWidth < cx1 ? first + 1 : first;
    const size_t innerEnd = x + int64_t(last) * BuiltinWidth + 7 > cx2 ? last : last + 1;
    const uint8_t* codes = reinterpret_cast<const uint8_t*>(text.data());
    for (int64_t row = cy1; row <= cy2; ++row) {
        const uint8_t* glyphRow = glyphs + (row - y);
        PIXEL* line = reinterpret_cast<PIXEL*>(image.PixelAddress(0, int32_t(row)));
        int64_t minX = INT64_MAX, maxX = INT64_MIN;
        const auto note = [&](int64_t px, uint32_t bits) {
            if (TRACK && bits) {
                minX = std::min<int64_t>(minX, px + std::countl_zero(uint8_t(bits)));
                maxX = std::max<int64_t>(maxX, px + 7 - std::countr_zero(uint8_t(bits)));
            }
        };
        if (first < inner) {
            const int64_t px = x + int64_t(first) * BuiltinWidth;
            note(px, SetCut<PIXEL>(line, px, glyphRow[size_t(codes[first]) * BuiltinHeight], cx1, cx2, v));
        }
        for (size_t i = inner; i < innerEnd; ++i) {
            // Whole rows of empty glyph bytes are common (above capitals,
            // below the baseline), so the test is well predicted.
            const uint32_t bits = glyphRow[size_t(codes[i]) * BuiltinHeight];
            if (bits) {
                const int64_t px = x + int64_t(i) * BuiltinWidth;
                SetEight<PIXEL>(line + px, bits, v);
                note(px, bits);
            }
        }
        // The last cell, when cut on the right and not the first cell cut already.
        if (innerEnd == last && !(last == first && first < inner)) {
            const int64_t px = x + int64_t(last) * BuiltinWidth;
            note(px, SetCut<PIXEL>(line, px, glyphRow[size_t(codes[last]) * BuiltinHeight], cx1, cx2, v));
        }
        if (TRACK && minX <= maxX)
            image.MarkChanged(int32_t(minX), int32_t(row), int32_t(maxX), int32_t(row));
    }
}

// The rows without change tracking, the common case, in their vector variants.
QZ7_FONT_ROWS void DrawRows32(TIMAGE& image, const uint8_t* glyphs, int64_t x, int64_t y,
                              std::string_view text, uint32_t v, int64_t cx1, int64_t cx2, int64_t cy1,
                              int64_t cy2)
{
    DrawLineRows<uint32_t, false>(image, glyphs, x, y, text, v, cx1, cx2, cy1, cy2);
}

QZ7_FONT_ROWS void DrawRows16(TIMAGE& image, const uint8_t* glyphs, int64_t x, int64_t y,
                              std::string_view text, uint16_t v, int64_t cx1, int64_t cx2, int64_t cy1,
                              int64_t cy2)
{
    DrawLineRows<uint16_t, false>(image, glyphs, x, y, text, v, cx1, cx2, cy1, cy2);
}

// The line of the built-in font at (x, y), drawn row by row in one pass over
// the clipped rectangle of all its cells. It sets exactly the pixels, and
// marks exactly the changed spans, that one FillRectAlphaAt per glyph would.
template <class PIXEL> void DrawLine(TIMAGE& image, const uint8_t* glyphs, int64_t x, int64_t y,
                                     std::string_view text, uint32_t native)
{
    const int64_t x2 = x + int64_t(text.size()) * BuiltinWidth - 1;
    const int64_t cx1 = std::max<int64_t>(x, image.ClipX1), cx2 = std::min<int64_t>(x2, image.ClipX2);
    const int64_t cy1 = std::max<int64_t>(y, image.ClipY1);
    const int64_t cy2 = std::min<int64_t>(y + BuiltinHeight - 1, image.ClipY2);
    if (cx1 > cx2 || cy1 > cy2)
        return;
    TLOCK lock(image);
    if (image.TracksChanges())
        DrawLineRows<PIXEL, true>(image, glyphs, x, y, text, PIXEL(native), cx1, cx2, cy1, cy2);
    else if constexpr (sizeof(PIXEL) == 4)
        DrawRows32(image, glyphs, x, y, text, PIXEL(native), cx1, cx2, cy1, cy2);
    else if constexpr (sizeof(PIXEL) == 2)
        DrawRows16(image, glyphs, x, y, text, PIXEL(native), cx1, cx2, cy1, cy2);
    else
        DrawLineRows<PIXEL, false>(image, glyphs, x, y, text, PIXEL(native), cx1, cx2, cy1, cy2);
}

} // namespace

const uint8_t* BuiltinGlyphTable()
{
    return GlyphTable;
}

// ---- TFONT ----

TFONT::TFONT(int32_t width, int32_t height)
{
    FontFlags = 0;
    TFONT::SetSize(width, height);
}

TFONT::~TFONT() = default;

void TFONT::SetSize(int32_t width, int32_t height)
{
    if (FontFlags & ffFixedSize)
        return;
    CharWidth = width;
    CharHeight = height;
}

void TFONT::SetFontFlag(uint32_t mask, bool on)
{
    FontFlags = on ? (FontFlags | mask) : (FontFlags & ~mask);
}

int32_t TFONT::TextHeight(std::string_view)
{
    return CharHeight;
}

int32_t TFONT::TextWidth(std::string_view text)
{
    const int64_t width = int64_t(text.size()) * CharWidth;
    return int32_t(std::clamp<int64_t>(width, INT32_MIN, INT32_MAX));
}

// ---- TFONT_BITMAP ----

TFONT_BITMAP::TFONT_BITMAP() : TFONT(BuiltinWidth, BuiltinHeight)
{
    FontFlags |= ffFixedSize;
    BytesPerGlyph = 16;
    // The alpha map's 1-bit layout (one byte per row of 8 pixels, most
    // significant bit first) is the glyph table's, so the table is copied as it is.
    Glyphs = std::make_unique<TALPHAMAP>(BuiltinWidth, 256 * BuiltinHeight, 1);
    std::memcpy(Glyphs->Data.Address, GlyphTable, BuiltinGlyphTableSize);
}

TFONT_BITMAP::TFONT_BITMAP(int32_t width, int32_t height, TCELLONLY) : TFONT(width, height)
{
    FontFlags |= ffFixedSize;
    BytesPerGlyph = int32_t((int64_t(width) + 7) / 8 * height);
}

std::unique_ptr<TFONT_BITMAP> TFONT_BITMAP::CreateFromFile(const std::string&, int32_t width, int32_t height)
{
    return std::unique_ptr<TFONT_BITMAP>(new TFONT_BITMAP(width, height, TCELLONLY{}));
}

TFONT_BITMAP::~TFONT_BITMAP()
{
    Builtin.Forget(this);
}

void TFONT_BITMAP::DrawText(TIMAGE& image, int32_t x, int32_t y, std::string_view text, ColorValue colour)
{
    const bool builtinShape = Glyphs && Glyphs->Depth == 1 && Glyphs->Width == BuiltinWidth &&
                              Glyphs->Height == 256 * BuiltinHeight && CharWidth == BuiltinWidth &&
                              CharHeight == BuiltinHeight;
    if (!builtinShape) {
        DrawTextReference(image, x, y, text, colour);
        return;
    }
    const uint8_t* glyphs = Glyphs->Data.Address;
    const uint32_t native = image.ToNative(colour);
    switch (image.BytesPerPixel) {
    case 4:
        DrawLine<uint32_t>(image, glyphs, x, y, text, native);
        break;
    case 2:
        DrawLine<uint16_t>(image, glyphs, x, y, text, native);
        break;
    case 1:
        DrawLine<uint8_t>(image, glyphs, x, y, text, native);
        break;
    default:
        DrawTextReference(image, x, y, text, colour);
        break;
    }
}

// fill(x1, y1, x2, y2, k) for the cell of every character code k that can
// reach the clip rectangle, in text order; cells whose rectangle would leave
// the 32-bit range of coordinates lie wholly outside the image anyway.
template <class FILL>
void TFONT_BITMAP::ForEachCell(TIMAGE& image, int32_t x, int32_t y, std::string_view text, FILL fill)
{
    const int64_t y2 = int64_t(y) + CharHeight - 1;
    if (!Glyphs || y2 < image.ClipY1 || y > image.ClipY2 || y2 > INT32_MAX)
        return;
    int64_t cx = x;
    for (const char c : text) {
        // Everything further right is clipped away as well.
        if (cx > image.ClipX2 && CharWidth > 0)
            break;
        const int64_t cx2 = cx + CharWidth - 1;
        if (cx >= INT32_MIN && cx2 <= INT32_MAX)
            fill(int32_t(cx), y, int32_t(cx2), int32_t(y2), int32_t(uint8_t(c)));
        cx += CharWidth;
    }
}

void TFONT_BITMAP::DrawTextReference(TIMAGE& image, int32_t x, int32_t y, std::string_view text,
                                     ColorValue colour)
{
    ForEachCell(image, x, y, text, [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t k) {
        image.FillRectAlphaAt(x1, y1, x2, y2, *Glyphs, 0, 16 * k, colour);
    });
}

void TFONT_BITMAP::DrawTextTextured(TIMAGE& image, int32_t x, int32_t y, std::string_view text,
                                    TIMAGE& texture, int32_t tx, int32_t ty)
{
    ForEachCell(image, x, y, text, [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t k) {
        image.FillRectAlphaTexture(x1, y1, x2, y2, *Glyphs, 0, 16 * k, texture, tx, ty);
    });
}

// ---- the factory and the program-wide fonts ----

std::unique_ptr<TFONT> LoadFont(const std::string& fileName, int32_t width, int32_t height)
{
    std::error_code error;
    if (!std::filesystem::exists(fileName, error))
        return nullptr;
    std::string suffix = fileName.size() >= 4 ? fileName.substr(fileName.size() - 4) : std::string();
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return char(c >= 'a' && c <= 'z' ? c - 32 : c); });
    if (suffix == ".TTF")
        return TFONT_TRUETYPE::Create(fileName, width, height);
    return TFONT_BITMAP::CreateFromFile(fileName, width, height);
}

TFONT_BITMAP& BuiltinFont()
{
    return Builtin.Get();
}

TFONT& DefaultFont()
{
    return BuiltinFont();
}

} // namespace qz7
