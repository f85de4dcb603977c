#pragma once
// TrueType fonts, scaled, hinted and rasterised by the FreeType engine.
//
// The class adds what the program needs on top of the engine: a fixed choice
// of character map, a byte-to-Unicode table for the program's 8-bit texts, a
// cache of rendered glyphs as alpha maps (one entry per glyph of the face,
// dropped whole when the size or the smooth flag changes), smooth glyphs
// reduced to five alpha levels, and drawing through the image's alpha-map
// fills. The engine's headers stay inside lib/font's sources.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/font/Font.h"

struct FT_FaceRec_;
struct FT_CharMapRec_;
struct FT_GlyphSlotRec_;

namespace qz7 {

// The running font engine, shared by the fonts opened with it.
struct TFONTENGINE;

// The Unicode value drawn for each byte of a text (0: the face's missing glyph).
extern const std::array<uint16_t, 256> TrueTypeCharCodes;

// The largest font file opened; the game's fonts are a few hundred KiB, and
// the largest families in common use stay below this.
inline constexpr int64_t MaxFontFileSize = 64 * 1024 * 1024;

class TFONT_TRUETYPE : public TFONT {
public:
    // One rendered glyph: its raster, where it sits and how far it advances.
    struct TGLYPHENTRY {
        uint8_t Cached = 0;
        int32_t Rows = 0;        // raster height in pixels
        int32_t Cols = 0;        // bytes per raster row
        int32_t RasterWidth = 0; // raster width in pixels
        int32_t Flow = 0;        // -1: row 0 is the top row
        std::unique_ptr<uint8_t[]> Buffer;
        int32_t BufferSize = 0; // Cols x Rows
        int32_t Advance2 = 0;
        int32_t Advance = 0;                 // horizontal advance in pixels
        std::unique_ptr<TALPHAMAP> AlphaMap; // the raster seen as an alpha map, on Buffer
        int32_t GlyphHeight = 0;             // ink height in pixels
        int32_t Top = 0;                     // rows from the text origin y down to the raster's top
        // The raster's smallest rectangle that holds every non-zero weight
        // (empty, InkX1 > InkX2, for a raster without ink).
        int32_t InkX1 = 0, InkY1 = 0, InkX2 = -1, InkY2 = -1;
    };

    // The size metrics of the face at the current size, in 26.6 pixels
    // except the pixels per em.
    struct TINSTANCEMETRICS {
        int32_t XPpem = 0, YPpem = 0;
        int32_t Ascender = 0, Descender = 0, Height = 0;
    };

    // Opens the font file at that size. Null when the file does not exist or
    // the engine cannot open it as a scalable face.
    static std::unique_ptr<TFONT_TRUETYPE> Create(const std::string& fileName, int32_t width, int32_t height);
    ~TFONT_TRUETYPE() override;

    void SetSize(int32_t width, int32_t height) override;
    // TFONT's, and a change of ffSmooth drops the rendered glyphs.
    void SetFontFlag(uint32_t mask, bool on) override;
    // 0 for the empty text, else the largest Top + GlyphHeight of its characters.
    int32_t TextHeight(std::string_view text) override;
    // The sum of the characters' advances.
    int32_t TextWidth(std::string_view text) override;
    // Each glyph's raster has its first column at the pen position and its
    // baseline CharHeight pixels below y; the pen then moves by the advance.
    void DrawText(TIMAGE& image, int32_t x, int32_t y, std::string_view text, ColorValue colour) override;
    void DrawTextTextured(TIMAGE& image, int32_t x, int32_t y, std::string_view text, TIMAGE& texture,
                          int32_t tx, int32_t ty) override;

    // The same one glyph at a time through FillRectAlpha and
    // FillRectAlphaTexture: the plain form the line drawing must match.
    void DrawTextReference(TIMAGE& image, int32_t x, int32_t y, std::string_view text, ColorValue colour);
    void DrawTextTexturedReference(TIMAGE& image, int32_t x, int32_t y, std::string_view text,
                                   TIMAGE& texture, int32_t tx, int32_t ty);

    // The glyph index of a byte of text under the chosen character map.
    uint32_t GlyphIndex(uint8_t byte) const;
    // The cache entry of a glyph, rendered on first use; an entry that stays
    // empty (Cached 0) for a glyph that cannot be loaded.
    const TGLYPHENTRY& CacheGlyph(uint32_t glyph);
    // The entry of a byte of text (CacheGlyph of its glyph index).
    const TGLYPHENTRY& GlyphOf(uint8_t byte) { return CacheGlyph(GlyphIndex(byte)); }
    // Number of glyphs rendered since the cache was last dropped.
    int32_t CachedGlyphCount() const;
    bool HasCharMap() const { return CharMap != nullptr; }
    const TINSTANCEMETRICS& Metrics() const { return InstanceMetrics; }

private:
    struct TFACERELEASE {
        void operator()(FT_FaceRec_* face) const;
    };

    TFONT_TRUETYPE();
    bool Open(const std::string& fileName);
    template <class FILL> void DrawInk(TIMAGE& image, int32_t x, int32_t y, std::string_view text, FILL fill);
    void ChooseCharMap();
    void FlushCache();
    bool RenderGlyph(TGLYPHENTRY& entry, int64_t xMin, int64_t yMin);
    static void FindInk(TGLYPHENTRY& entry);

    // The engine outlives every face opened with it.
    std::shared_ptr<TFONTENGINE> Engine;
    // The font file's bytes: the face reads them for as long as it lives, so
    // they are declared before it and go after it.
    std::string FileBytes;
    std::unique_ptr<FT_FaceRec_, TFACERELEASE> Face;
    int32_t NumGlyphs = 0;  // of the face's properties
    bool SizeValid = false; // the engine accepted the current size
    TINSTANCEMETRICS InstanceMetrics;
    FT_CharMapRec_* CharMap = nullptr;
    FT_GlyphSlotRec_* GlyphSlot = nullptr;
    std::vector<TGLYPHENTRY> GlyphCache;
    // The glyph index of every byte, looked up once when the map is chosen.
    std::array<uint16_t, 256> GlyphIndices{};
};

// Starts the font engine (the font unit does at library start); a font
// created before starts it itself. Stopping lets go of the engine, which
// shuts down once the last TrueType font is gone.
void StartFontEngine();
void StopFontEngine();
bool FontEngineRunning();

} // namespace qz7
