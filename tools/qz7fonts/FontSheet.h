#pragma once
// The font page shared by qz7fonts and qz7demo's fonts page: the built-in
// font's 256 glyphs in code order, and lines of a TrueType font at each size
// the game uses (21, 16 and 14, smooth), plain, textured and, for
// comparison, without smoothing.

#include <cstdio>
#include <memory>
#include <string>

#include "lib/core/Helpers.h"
#include "lib/font/Font.h"
#include "lib/font/TrueTypeFont.h"
#include "lib/image/Image.h"

namespace qz7fonts {

using namespace qz7;

// The stand-in for the game's fonts when none is named.
inline const char* const DefaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

inline const ColorValue Cloth = MakeRGB(20, 70, 40);
inline const ColorValue Ink = MakeRGB(255, 255, 255);
inline const ColorValue Label = MakeRGB(240, 210, 90);

// The 256 glyphs in a 16 x 16 grid of 10 x 18 cells, with the high and low
// hexadecimal digit of the code along the sides.
inline void DrawGlyphSheet(TIMAGE& page, int32_t x0, int32_t y0)
{
    const char* digits = "0123456789ABCDEF";
    page.TextOut(x0, y0 - 38, "Built-in font, 8 x 16", Label);
    for (int i = 0; i < 16; ++i) {
        page.TextOut(x0 + 14 + i * 10, y0 - 18, std::string(1, digits[i]), Label);
        page.TextOut(x0, y0 + 2 + i * 18, std::string(1, digits[i]), Label);
    }
    page.Rectangle(x0 + 12, y0, x0 + 12 + 161, y0 + 16 * 18 + 1, MakeRGB(90, 130, 100));
    for (int code = 0; code < 256; ++code) {
        const int32_t x = x0 + 14 + (code % 16) * 10, y = y0 + 2 + (code / 16) * 18;
        page.TextOut(x, y, std::string(1, char(code)), Ink);
    }
}

inline std::unique_ptr<TIMAGE> MakeTexture()
{
    auto texture = std::make_unique<TIMAGE>(64, 64);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
            texture->PutPixel(x, y, MakeRGB(255, 120 + y * 2, 40 + x * 3));
    return texture;
}

// Lines of one TrueType size: a sentence of the game's kind, the accented
// letters of code page 437 (0x81 and 0x99 drawing u and o with diaereses),
// the same textured and without smoothing.
inline int32_t DrawTrueTypeSize(TIMAGE& page, TFONT_TRUETYPE& font, int32_t size, int32_t x, int32_t y,
                                TIMAGE& texture)
{
    font.SetSize(size, size);
    font.SetSmooth(true);
    char caption[64];
    std::snprintf(caption, sizeof caption, "%d x %d, smooth:", int(size), int(size));
    page.TextOut(x, y, caption, Label);
    y += 16;
    font.DrawText(page, x, y, "Bid 7 No Trumps - score 520", Ink);
    y += font.TextHeight("Bid 7 No Trumps - score 520g") + 4;
    font.DrawText(page, x, y,
                  "M\x81ller, J\x94rg, Gr\x99\xE1"
                  "e, caf\x82 \x9A\x8E",
                  Ink);
    y += font.TextHeight("Mg") + 4;
    font.DrawTextTextured(page, x, y, "Textured: You win!", texture, 0, 0);
    y += font.TextHeight("Tg") + 4;
    font.SetSmooth(false);
    font.DrawText(page, x, y, "Not smooth: Bid 7 No Trumps", Ink);
    font.SetSmooth(true);
    return y + font.TextHeight("Ng") + 10;
}

inline void DrawPage(TIMAGE& page, TFONT_TRUETYPE* font, const std::string& fontFile)
{
    page.Clear(Cloth);
    DrawGlyphSheet(page, 8, 44);
    page.TextOut(8, 410,
                 "Built-in: Bid 7\x06 No Trumps - score 520 - M\x81ller, J\x94rg, Gr\x94\xE1"
                 "e",
                 Ink);
    page.TextOut(8, 428, "The name field: Player\xDB", Ink);
    page.TextOutShadow(8, 446, "Shadowed: Five Hundred \xC9\xCD\xCD\xBB \xB0\xB1\xB2\xDB", Ink,
                       MakeRGB(0, 0, 0));
    if (!font) {
        page.TextOut(200, 34, "Cannot open " + fontFile, MakeRGB(255, 90, 90));
        return;
    }
    const std::unique_ptr<TIMAGE> texture = MakeTexture();
    int32_t y = 6;
    for (const int32_t size : {21, 16, 14})
        y = DrawTrueTypeSize(page, *font, size, 200, y, *texture);
}

} // namespace qz7fonts
