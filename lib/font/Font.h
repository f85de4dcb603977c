#pragma once
// The library's fonts: the abstract TFONT, the built-in 8 x 16 bitmap font
// and the factory that opens font files.
//
// A font measures and draws byte strings (one byte, one character, in code
// page 437). Glyphs are alpha maps drawn through the image's alpha-map
// fills, so text is clipped, colour-converted and change-tracked like every
// other drawing. The TrueType font is in lib/font/TrueTypeFont.h.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "lib/core/Qz7Class.h"
#include "lib/image/AlphaMap.h"
#include "lib/image/Image.h"

namespace qz7 {

// FontFlags bits.
inline constexpr uint32_t ffSmooth = 0x1;        // glyphs are rendered with grey levels
inline constexpr uint32_t ffFixedSize = 0x10000; // SetSize does nothing

class TFONT : public TQZCLASS {
public:
    // Create: FontFlags := 0, then the size. (A constructor reaches only this
    // class's SetSize; a derived font that needs its own calls it afterwards.)
    TFONT(int32_t width, int32_t height);
    ~TFONT() override;
    TFONT(const TFONT&) = delete;
    TFONT& operator=(const TFONT&) = delete;

    // ---- virtual slots, in this order ----
    // The cell size, unless ffFixedSize is set.
    virtual void SetSize(int32_t width, int32_t height);
    virtual void SetFontFlag(uint32_t mask, bool on);
    // CharHeight; the text is not examined.
    virtual int32_t TextHeight(std::string_view text);
    // Number of characters x CharWidth.
    virtual int32_t TextWidth(std::string_view text);
    // Draws text with its cell's top-left corner at (x, y).
    virtual void DrawText(TIMAGE& image, int32_t x, int32_t y, std::string_view text, ColorValue colour) = 0;
    // The same with the colour of target pixel (X, Y) taken from the texture's
    // pixel at (tx + X, ty + Y), the texture repeating: it is anchored to the
    // target, not to the text.
    virtual void DrawTextTextured(TIMAGE& image, int32_t x, int32_t y, std::string_view text, TIMAGE& texture,
                                  int32_t tx, int32_t ty) = 0;

    bool IsSmooth() const { return (FontFlags & ffSmooth) != 0; }
    void SetSmooth(bool on) { SetFontFlag(ffSmooth, on); }

    // ---- fields, in this order ----
    int32_t CharWidth = 0;
    int32_t CharHeight = 0;
    uint32_t FontFlags = 0;
};

class TFONT_BITMAP : public TFONT {
public:
    // Create: the built-in 8 x 16 font of 256 glyphs, size fixed.
    TFONT_BITMAP();
    // CreateFromFile: a font of the given cell, size fixed. No glyphs are
    // read (no file format is defined for them), so it draws nothing.
    static std::unique_ptr<TFONT_BITMAP> CreateFromFile(const std::string& fileName, int32_t width,
                                                        int32_t height);
    ~TFONT_BITMAP() override;

    void DrawText(TIMAGE& image, int32_t x, int32_t y, std::string_view text, ColorValue colour) override;
    void DrawTextTextured(TIMAGE& image, int32_t x, int32_t y, std::string_view text, TIMAGE& texture,
                          int32_t tx, int32_t ty) override;
    // DrawText one glyph at a time through FillRectAlphaAt: the plain form
    // that the line-at-once drawing must match pixel for pixel.
    void DrawTextReference(TIMAGE& image, int32_t x, int32_t y, std::string_view text, ColorValue colour);

    // ---- fields, in this order ----
    // 8 pixels wide, 256 x 16 rows, depth 1: character k in rows 16k..16k+15.
    // Null for a font made by CreateFromFile.
    std::unique_ptr<TALPHAMAP> Glyphs;
    int32_t BytesPerGlyph = 0;

private:
    struct TCELLONLY {};
    template <class FILL>
    void ForEachCell(TIMAGE& image, int32_t x, int32_t y, std::string_view text, FILL fill);
    TFONT_BITMAP(int32_t width, int32_t height, TCELLONLY);
};

// The built-in glyph table: 16 bytes per character code 0-255 in code order,
// one byte per row from the top, the most significant bit leftmost.
inline constexpr int32_t BuiltinGlyphTableSize = 4096;
const uint8_t* BuiltinGlyphTable();

// Opens a font file: null when no file of that name exists; a TrueType font
// when the name ends in ".TTF" in any case (null when the file cannot be
// opened as one); otherwise a bitmap font of that cell (CreateFromFile).
std::unique_ptr<TFONT> LoadFont(const std::string& fileName, int32_t width, int32_t height);

// The built-in font, created on first use and registered for automatic
// release (the font unit creates it at start-up).
TFONT_BITMAP& BuiltinFont();
// The font of TIMAGE::TextOut and of the GUI: the built-in font.
TFONT& DefaultFont();

} // namespace qz7
