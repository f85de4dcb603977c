#include "lib/font/Font.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "lib/font/TrueTypeFont.h"
#include "lib/image/Palette.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qz7 {
namespace {

// Derived from the console fonts by tools/glyphtable when the library is built.
constexpr uint8_t GlyphTable[BuiltinGlyphTableSize] = {
#include "BuiltinGlyphs.inc"
};

constexpr int32_t BuiltinWidth = 8;
constexpr int32_t BuiltinHeight = 16;

TFONT_BITMAP* Builtin = nullptr;

// Brackets pixel access with the image's Lock and Unlock.
class TLOCKED {
public:
    explicit TLOCKED(TIMAGE& image) : Image(image) { Image.Lock(); }
    ~TLOCKED() { Image.Unlock(); }
    TLOCKED(const TLOCKED&) = delete;
    TLOCKED& operator=(const TLOCKED&) = delete;

private:
    TIMAGE& Image;
};

// Sets the pixels of one glyph row whose bits are set: p is the row's first
// pixel, which lies wholly inside the clip rectangle with its seven neighbours.
template <class PIXEL> inline void SetEight(PIXEL* p, uint32_t bits, PIXEL v)
{
    for (int i = 0; i < 8; ++i)
        if (bits & (0x80u >> i))
            p[i] = v;
}

#if defined(__SSE2__)
// Eight 32-bit pixels at once: each bit becomes a lane mask that selects v.
template <> inline void SetEight<uint32_t>(uint32_t* p, uint32_t bits, uint32_t v)
{
    const __m128i colour = _mm_set1_epi32(int32_t(v));
    const __m128i all = _mm_set1_epi32(int32_t(bits));
    const __m128i left = _mm_setr_epi32(0x80, 0x40, 0x20, 0x10);
    const __m128i right = _mm_setr_epi32(0x08, 0x04, 0x02, 0x01);
    const __m128i m0 = _mm_cmpeq_epi32(_mm_and_si128(all, left), left);
    const __m128i m1 = _mm_cmpeq_epi32(_mm_and_si128(all, right), right);
    __m128i* q = reinterpret_cast<__m128i*>(p);
    const __m128i d0 = _mm_loadu_si128(q);
    const __m128i d1 = _mm_loadu_si128(q + 1);
    _mm_storeu_si128(q, _mm_or_si128(_mm_and_si128(m0, colour), _mm_andnot_si128(m0, d0)));
    _mm_storeu_si128(q + 1, _mm_or_si128(_mm_and_si128(m1, colour), _mm_andnot_si128(m1, d1)));
}

// Eight 16-bit pixels at once.
template <> inline void SetEight<uint16_t>(uint16_t* p, uint32_t bits, uint16_t v)
{
    const __m128i colour = _mm_set1_epi16(int16_t(v));
    const __m128i all = _mm_set1_epi16(int16_t(bits));
    const __m128i lanes = _mm_setr_epi16(0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01);
    const __m128i m = _mm_cmpeq_epi16(_mm_and_si128(all, lanes), lanes);
    __m128i* q = reinterpret_cast<__m128i*>(p);
    const __m128i d = _mm_loadu_si128(q);
    _mm_storeu_si128(q, _mm_or_si128(_mm_and_si128(m, colour), _mm_andnot_si128(m, d)));
}
#endif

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
    const size_t first = size_t((cx1 - x) / BuiltinWidth), last = size_t((cx2 - x) / BuiltinWidth);
    const PIXEL v = PIXEL(native);
    const bool track = image.TracksChanges();
    TLOCKED lock(image);
    for (int64_t row = cy1; row <= cy2; ++row) {
        const uint8_t* glyphRow = glyphs + (row - y);
        PIXEL* line = reinterpret_cast<PIXEL*>(image.PixelAddress(0, int32_t(row)));
        int64_t minX = INT64_MAX, maxX = INT64_MIN;
        for (size_t i = first; i <= last; ++i) {
            uint32_t bits = glyphRow[size_t(uint8_t(text[i])) * BuiltinHeight];
            const int64_t px = x + int64_t(i) * BuiltinWidth;
            if (px < cx1 || px + 7 > cx2) {
                // A cell cut by the clip rectangle keeps only its columns inside it.
                for (int b = 0; b < 8; ++b)
                    if (px + b < cx1 || px + b > cx2)
                        bits &= ~(0x80u >> b);
                if (bits)
                    for (int b = 0; b < 8; ++b)
                        if (bits & (0x80u >> b))
                            line[px + b] = v;
            } else if (bits) {
                SetEight<PIXEL>(line + px, bits, v);
            }
            if (track && bits) {
                minX = std::min<int64_t>(minX, px + std::countl_zero(uint8_t(bits)));
                maxX = std::max<int64_t>(maxX, px + 7 - std::countr_zero(uint8_t(bits)));
            }
        }
        if (minX <= maxX)
            image.MarkChanged(int32_t(minX), int32_t(row), int32_t(maxX), int32_t(row));
    }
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
    return int32_t(text.size()) * CharWidth;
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
    if (Builtin == this)
        Builtin = nullptr;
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

void TFONT_BITMAP::DrawTextReference(TIMAGE& image, int32_t x, int32_t y, std::string_view text,
                                     ColorValue colour)
{
    if (!Glyphs)
        return;
    int64_t cx = x;
    for (const char c : text) {
        // Everything further right is clipped away as well.
        if (cx > image.ClipX2 && CharWidth > 0)
            break;
        const int32_t k = uint8_t(c);
        image.FillRectAlphaAt(int32_t(cx), y, int32_t(cx + CharWidth - 1), y + CharHeight - 1, *Glyphs, 0,
                              16 * k, colour);
        cx += CharWidth;
    }
}

void TFONT_BITMAP::DrawTextTextured(TIMAGE& image, int32_t x, int32_t y, std::string_view text,
                                    TIMAGE& texture, int32_t tx, int32_t ty)
{
    if (!Glyphs)
        return;
    int64_t cx = x;
    for (const char c : text) {
        if (cx > image.ClipX2 && CharWidth > 0)
            break;
        const int32_t k = uint8_t(c);
        image.FillRectAlphaTexture(int32_t(cx), y, int32_t(cx + CharWidth - 1), y + CharHeight - 1, *Glyphs,
                                   0, 16 * k, texture, tx, ty);
        cx += CharWidth;
    }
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
    if (!Builtin) {
        auto font = std::make_unique<TFONT_BITMAP>();
        RegisterAutoRelease(font.get());
        Builtin = font.release();
    }
    return *Builtin;
}

TFONT& DefaultFont()
{
    return BuiltinFont();
}

} // namespace qz7
