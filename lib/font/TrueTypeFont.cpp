#include "lib/font/TrueTypeFont.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_OUTLINE_H

#include "lib/core/CodePage437.h"
#include "lib/core/SafeFile.h"
#include "lib/core/Errors.h"

namespace qz7 {

struct TFONTENGINE {
    FT_Library Library = nullptr;
    TFONTENGINE() = default;
    TFONTENGINE(const TFONTENGINE&) = delete;
    TFONTENGINE& operator=(const TFONTENGINE&) = delete;
    ~TFONTENGINE()
    {
        if (Library)
            FT_Done_FreeType(Library);
    }
};

namespace {

std::shared_ptr<TFONTENGINE> RunningEngine;

// Code page 437 with the font's own changes: the control bytes stand for
// themselves except four that show symbols, and a few bytes above 0x7F
// name other letters or the missing glyph.
constexpr std::array<uint16_t, 256> MakeCharCodes()
{
    std::array<uint16_t, 256> codes{};
    for (int b = 0; b < 0x80; ++b)
        codes[size_t(b)] = uint16_t(b);
    for (int b = 0x80; b < 0x100; ++b)
        codes[size_t(b)] = CodePage437High[size_t(b - 0x80)];
    const std::pair<int, uint16_t> changes[] = {
        {0x07, 0x00B7}, {0x0F, 0x00A4}, {0x14, 0x00B6}, {0x15, 0x00A7}, {0x99, 0x00F6},
        {0x9E, 0},      {0xDC, 0},      {0xDF, 0},      {0xE1, 0x03B2}, {0xE6, 0x03BC},
        {0xED, 0x03D5}, {0xEE, 0x2208}, {0xFC, 0x00B3}, {0xFE, 0x220E}, {0xFF, 0x00FF}};
    for (const auto& [byte, unicode] : changes)
        codes[size_t(byte)] = unicode;
    return codes;
}

// The engine's 256 coverage levels reduced to quarters, rounded to the
// nearest: 0, 0x40, 0x80, 0xC0 and 0xFF.
constexpr std::array<uint8_t, 256> MakeAlphaLevels()
{
    constexpr uint8_t alphas[5] = {0x00, 0x40, 0x80, 0xC0, 0xFF};
    std::array<uint8_t, 256> levels{};
    for (int g = 0; g < 256; ++g)
        levels[size_t(g)] = alphas[(8 * g + 255) / 510];
    return levels;
}
constexpr std::array<uint8_t, 256> AlphaLevels = MakeAlphaLevels();

// A crafted face can scale an outline point to tens of thousands of pixels.
// No real glyph spans more than a few ems, so a raster larger than this
// many ems (and a margin) is not made: the glyph is treated as not loadable.
constexpr int64_t MaxGlyphEms = 4;
constexpr int64_t GlyphMargin = 16;

// Division by 64 that truncates toward zero, as the raster sizes are defined.
int64_t Div64(int64_t v)
{
    return v / 64;
}

const TFONT_TRUETYPE::TGLYPHENTRY EmptyEntry{};

} // namespace

const std::array<uint16_t, 256> TrueTypeCharCodes = MakeCharCodes();

// ---- the engine ----

void StartFontEngine()
{
    if (RunningEngine)
        return;
    auto engine = std::make_shared<TFONTENGINE>();
    if (FT_Init_FreeType(&engine->Library) != 0) {
        engine->Library = nullptr;
        return;
    }
    RunningEngine = std::move(engine);
}

void StopFontEngine()
{
    RunningEngine.reset();
}

bool FontEngineRunning()
{
    return RunningEngine != nullptr;
}

// ---- opening ----

void TFONT_TRUETYPE::TFACERELEASE::operator()(FT_FaceRec_* face) const
{
    FT_Done_Face(face);
}

TFONT_TRUETYPE::TFONT_TRUETYPE() : TFONT(0, 0) {}

TFONT_TRUETYPE::~TFONT_TRUETYPE()
{
    FlushCache();
    GlyphCache.clear();
    Face.reset();
}

std::unique_ptr<TFONT_TRUETYPE> TFONT_TRUETYPE::Create(const std::string& fileName, int32_t width,
                                                       int32_t height)
{
    std::unique_ptr<TFONT_TRUETYPE> font(new TFONT_TRUETYPE());
    if (!font->Open(fileName))
        return nullptr;
    // The character size is always set once, whatever the requested size.
    font->CharWidth = -1;
    font->SetSize(width, height);
    return font;
}

bool TFONT_TRUETYPE::Open(const std::string& fileName)
{
    // The file is read by the library's own input check, which opens it
    // without waiting and takes only a regular file: FreeType opening the
    // name itself would wait for ever on a FIFO.
    try {
        FileBytes = ReadSmallFile(fileName, MaxFontFileSize);
    } catch (const EQZ7FILEERROR&) {
        return false;
    }
    StartFontEngine();
    Engine = RunningEngine;
    if (!Engine)
        return false;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(Engine->Library, reinterpret_cast<const FT_Byte*>(FileBytes.data()),
                           static_cast<FT_Long>(FileBytes.size()), 0, &face) != 0 ||
        !face)
        return false;
    Face.reset(face);
    // Glyphs are drawn from outlines only; a face of bitmap strikes has none.
    if (!FT_IS_SCALABLE(face) || face->num_glyphs < 0 || !face->glyph)
        return false;
    NumGlyphs = int32_t(std::min<FT_Long>(face->num_glyphs, 0x10000));
    GlyphSlot = face->glyph;
    ChooseCharMap();
    GlyphCache.resize(size_t(NumGlyphs));
    return true;
}

// The first map of the Microsoft platform (3) with the symbol (0) or the
// Unicode (1) encoding; without one every character is the missing glyph.
void TFONT_TRUETYPE::ChooseCharMap()
{
    CharMap = nullptr;
    GlyphIndices.fill(0);
    for (FT_Int i = 0; i < Face->num_charmaps; ++i) {
        FT_CharMap map = Face->charmaps[i];
        if (map && map->platform_id == 3 && (map->encoding_id == 0 || map->encoding_id == 1)) {
            if (FT_Set_Charmap(Face.get(), map) == 0)
                CharMap = map;
            break;
        }
    }
    if (!CharMap)
        return;
    // Indices are taken as 16 bits.
    for (size_t b = 0; b < 256; ++b)
        GlyphIndices[b] = uint16_t(FT_Get_Char_Index(Face.get(), TrueTypeCharCodes[b]));
}

// ---- size, flags and the cache ----

void TFONT_TRUETYPE::SetSize(int32_t width, int32_t height)
{
    if (width == CharWidth && height == CharHeight)
        return;
    const int32_t oldWidth = CharWidth, oldHeight = CharHeight;
    TFONT::SetSize(width, height);
    if (CharWidth == oldWidth && CharHeight == oldHeight)
        return;
    // 26.6 points at 96 dots per inch: the em is 4/3 of the number in pixels.
    SizeValid =
        CharWidth > 0 && CharHeight > 0 &&
        FT_Set_Char_Size(Face.get(), FT_F26Dot6(CharWidth) * 64, FT_F26Dot6(CharHeight) * 64, 96, 96) == 0;
    InstanceMetrics = {};
    if (SizeValid) {
        const FT_Size_Metrics& m = Face->size->metrics;
        InstanceMetrics = {m.x_ppem, m.y_ppem, int32_t(m.ascender), int32_t(m.descender), int32_t(m.height)};
    }
    FlushCache();
}

void TFONT_TRUETYPE::SetFontFlag(uint32_t mask, bool on)
{
    TFONT::SetFontFlag(mask, on);
    if (mask & ffSmooth)
        FlushCache();
}

void TFONT_TRUETYPE::FlushCache()
{
    const size_t count = GlyphCache.size();
    GlyphCache.clear();
    GlyphCache.resize(count);
}

int32_t TFONT_TRUETYPE::CachedGlyphCount() const
{
    return int32_t(std::count_if(GlyphCache.begin(), GlyphCache.end(),
                                 [](const TGLYPHENTRY& e) { return e.Cached != 0; }));
}

uint32_t TFONT_TRUETYPE::GlyphIndex(uint8_t byte) const
{
    return GlyphIndices[byte];
}

// ---- rendering ----

const TFONT_TRUETYPE::TGLYPHENTRY& TFONT_TRUETYPE::CacheGlyph(uint32_t glyph)
{
    if (glyph >= GlyphCache.size())
        return EmptyEntry;
    TGLYPHENTRY& entry = GlyphCache[glyph];
    if (entry.Cached || !SizeValid)
        return entry;
    const FT_Int32 target = IsSmooth() ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO;
    if (FT_Load_Glyph(Face.get(), glyph, FT_LOAD_NO_BITMAP | target) != 0)
        return entry;
    if (GlyphSlot->format != FT_GLYPH_FORMAT_OUTLINE)
        qz7::RaiseLibraryError("Get_Glyph_Metrics failed");
    // Hinted metrics are whole pixels: the box of the grid-fitted glyph.
    const FT_Glyph_Metrics& m = GlyphSlot->metrics;
    const int64_t xMin = m.horiBearingX, xMax = int64_t(m.horiBearingX) + m.width;
    const int64_t yMax = m.horiBearingY, yMin = int64_t(m.horiBearingY) - m.height;
    const int64_t rasterWidth = Div64(xMax - xMin) + 3, rows = Div64(yMax - yMin) + 1;
    const int64_t limit =
        MaxGlyphEms * std::max<int64_t>(InstanceMetrics.XPpem, InstanceMetrics.YPpem) + GlyphMargin;
    if (rasterWidth > limit || rows > limit || rasterWidth < 1 || rows < 1)
        return entry;
    entry.Cached = 1;
    entry.RasterWidth = int32_t(rasterWidth);
    entry.Rows = int32_t(rows);
    entry.Flow = -1;
    entry.Cols = IsSmooth() ? entry.RasterWidth : (entry.RasterWidth + 7) / 8;
    entry.BufferSize = entry.Cols * entry.Rows;
    entry.Buffer = std::make_unique<uint8_t[]>(size_t(entry.BufferSize));
    if (!RenderGlyph(entry, xMin, yMin))
        std::memset(entry.Buffer.get(), 0, size_t(entry.BufferSize));
    entry.AlphaMap =
        std::make_unique<TALPHAMAP>(entry.RasterWidth, entry.Rows, IsSmooth() ? 8 : 1, entry.Buffer.get());
    entry.Advance = int32_t((int64_t(m.horiAdvance) + 63) / 64);
    entry.Advance2 = entry.Advance;
    entry.GlyphHeight = int32_t(Div64(yMax - yMin));
    entry.Top = int32_t(CharHeight - Div64(yMax));
    FindInk(entry);
    return entry;
}

// Renders the loaded outline into the entry's zeroed buffer with the box's
// lower-left corner on the raster's lower-left pixel; smooth coverage is
// then reduced to the five alpha levels in place.
bool TFONT_TRUETYPE::RenderGlyph(TGLYPHENTRY& entry, int64_t xMin, int64_t yMin)
{
    FT_Bitmap bitmap;
    FT_Bitmap_Init(&bitmap);
    bitmap.rows = unsigned(entry.Rows);
    bitmap.width = unsigned(entry.RasterWidth);
    bitmap.pitch = entry.Cols;
    bitmap.buffer = entry.Buffer.get();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = IsSmooth() ? FT_PIXEL_MODE_GRAY : FT_PIXEL_MODE_MONO;
    FT_Outline_Translate(&GlyphSlot->outline, FT_Pos(-xMin), FT_Pos(-yMin));
    if (FT_Outline_Get_Bitmap(Engine->Library, &GlyphSlot->outline, &bitmap) != 0)
        return false;
    if (IsSmooth()) {
        uint8_t* p = entry.Buffer.get();
        for (int32_t i = 0; i < entry.BufferSize; ++i)
            p[i] = AlphaLevels[p[i]];
    }
    return true;
}

// The smallest rectangle of the raster that holds its non-zero weights.
void TFONT_TRUETYPE::FindInk(TGLYPHENTRY& entry)
{
    const TALPHAMAP& map = *entry.AlphaMap;
    entry.InkX1 = entry.RasterWidth, entry.InkY1 = entry.Rows, entry.InkX2 = -1, entry.InkY2 = -1;
    for (int32_t y = 0; y < entry.Rows; ++y)
        for (int32_t x = 0; x < entry.RasterWidth; ++x)
            if (map.GetAlpha(x, y) != 0) {
                entry.InkX1 = std::min(entry.InkX1, x), entry.InkX2 = std::max(entry.InkX2, x);
                entry.InkY1 = std::min(entry.InkY1, y), entry.InkY2 = std::max(entry.InkY2, y);
            }
    if (entry.InkX2 < 0)
        entry.InkX1 = entry.InkY1 = 0;
}

// ---- measuring ----

int32_t TFONT_TRUETYPE::TextHeight(std::string_view text)
{
    int32_t height = 0;
    for (const char c : text) {
        const TGLYPHENTRY& e = GlyphOf(uint8_t(c));
        height = std::max(height, e.Top + e.GlyphHeight);
    }
    return height;
}

int32_t TFONT_TRUETYPE::TextWidth(std::string_view text)
{
    int64_t width = 0;
    for (const char c : text)
        width += GlyphOf(uint8_t(c)).Advance;
    return int32_t(std::clamp<int64_t>(width, INT32_MIN, INT32_MAX));
}

// ---- drawing ----
//
// A glyph's raster is wider and taller than its ink (by the columns and the
// row that the raster sizes add), and the alpha-map fill costs by the pixel,
// zero weights included. So only the rectangle of the ink is filled: the
// pixels around it would have been blended with weight 0, which leaves them
// as they are. The changed rectangle is still the raster's, as the fill of
// the whole raster would mark it.

namespace {

// Switches the image's change tracking off for the lifetime of the guard,
// so that a fill does not mark its rectangle; the flag is put back as it was.
class TNOMARKING {
public:
    explicit TNOMARKING(TIMAGE& image) : Image(image), Flags(image.ImageFlags)
    {
        Image.ImageFlags &= ~ifTrackChanges;
    }
    ~TNOMARKING() { Image.ImageFlags = Flags; }
    TNOMARKING(const TNOMARKING&) = delete;
    TNOMARKING& operator=(const TNOMARKING&) = delete;

private:
    TIMAGE& Image;
    uint32_t Flags;
};

// The raster rectangle of a glyph at pen position x, or false where it
// would leave the 32-bit range of coordinates (and so the image).
bool GlyphRect(const TFONT_TRUETYPE::TGLYPHENTRY& e, int64_t x, int64_t y, int32_t (&r)[4])
{
    const int64_t top = y + e.Top, right = x + e.RasterWidth - 1, bottom = top + e.Rows - 1;
    if (e.BufferSize <= 0 || x < INT32_MIN || top < INT32_MIN || right > INT32_MAX || bottom > INT32_MAX)
        return false;
    r[0] = int32_t(x), r[1] = int32_t(top), r[2] = int32_t(right), r[3] = int32_t(bottom);
    return true;
}

} // namespace

// fill(x1, y1, x2, y2, map, ax, ay) fills one glyph's ink.
template <class FILL>
void TFONT_TRUETYPE::DrawInk(TIMAGE& image, int32_t x, int32_t y, std::string_view text, FILL fill)
{
    int64_t pen = x;
    for (const char c : text) {
        const TGLYPHENTRY& e = GlyphOf(uint8_t(c));
        int32_t r[4];
        if (GlyphRect(e, pen, y, r) && e.InkX1 <= e.InkX2) {
            const auto fillInk = [&] {
                fill(r[0] + e.InkX1, r[1] + e.InkY1, r[0] + e.InkX2, r[1] + e.InkY2, *e.AlphaMap, e.InkX1,
                     e.InkY1);
            };
            // A 1-bit fill marks just the pixels it sets, which all lie in the
            // ink; a blending fill marks its whole rectangle.
            if (e.AlphaMap->Depth == 1 || !image.TracksChanges()) {
                fillInk();
            } else {
                {
                    TNOMARKING quiet(image);
                    fillInk();
                }
                const int32_t x1 = std::max(r[0], image.ClipX1), y1 = std::max(r[1], image.ClipY1);
                const int32_t x2 = std::min(r[2], image.ClipX2), y2 = std::min(r[3], image.ClipY2);
                if (x1 <= x2 && y1 <= y2)
                    image.MarkChanged(x1, y1, x2, y2);
            }
        }
        pen += e.Advance;
    }
}

void TFONT_TRUETYPE::DrawText(TIMAGE& image, int32_t x, int32_t y, std::string_view text, ColorValue colour)
{
    // The colour is resolved into the image's format once for the line
    // rather than by every glyph's fill.
    const ColorValue native = image.ToTaggedNative(colour);
    DrawInk(image, x, y, text,
            [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TALPHAMAP& map, int32_t ax,
                int32_t ay) { image.FillRectAlphaAt(x1, y1, x2, y2, map, ax, ay, native); });
}

void TFONT_TRUETYPE::DrawTextTextured(TIMAGE& image, int32_t x, int32_t y, std::string_view text,
                                      TIMAGE& texture, int32_t tx, int32_t ty)
{
    DrawInk(image, x, y, text,
            [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TALPHAMAP& map, int32_t ax,
                int32_t ay) { image.FillRectAlphaTexture(x1, y1, x2, y2, map, ax, ay, texture, tx, ty); });
}

// ---- drawing glyph by glyph ----

void TFONT_TRUETYPE::DrawTextReference(TIMAGE& image, int32_t x, int32_t y, std::string_view text,
                                       ColorValue colour)
{
    int64_t pen = x;
    for (const char c : text) {
        const TGLYPHENTRY& e = GlyphOf(uint8_t(c));
        int32_t r[4];
        if (GlyphRect(e, pen, y, r))
            image.FillRectAlpha(r[0], r[1], r[2], r[3], *e.AlphaMap, colour);
        pen += e.Advance;
    }
}

void TFONT_TRUETYPE::DrawTextTexturedReference(TIMAGE& image, int32_t x, int32_t y, std::string_view text,
                                               TIMAGE& texture, int32_t tx, int32_t ty)
{
    int64_t pen = x;
    for (const char c : text) {
        const TGLYPHENTRY& e = GlyphOf(uint8_t(c));
        int32_t r[4];
        if (GlyphRect(e, pen, y, r))
            image.FillRectAlphaTexture(r[0], r[1], r[2], r[3], *e.AlphaMap, 0, 0, texture, tx, ty);
        pen += e.Advance;
    }
}

} // namespace qz7
