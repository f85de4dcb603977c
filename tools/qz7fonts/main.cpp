// qz7fonts: one 640 x 480 page of the library's fonts, so that a person can
// judge them: the built-in font's 256 glyphs in code order, and lines of the
// TrueType font at each size the game uses (21, 16 and 14, smooth), plain,
// textured and, for comparison, without smoothing.
//
//   qz7fonts [--font FILE.ttf] [--save PAGE.bmp] [--frames N] [fullscreen]
//
// With --save the page is drawn off-screen and written as a BMP file, no
// window being opened. Otherwise a window shows it until Escape.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "lib/core/Helpers.h"
#include "lib/font/Font.h"
#include "lib/font/FontUnits.h"
#include "lib/font/TrueTypeFont.h"
#include "lib/image/Image.h"
#include "lib/platform/Keyboard.h"
#include "lib/platform/PlatformUnits.h"
#include "lib/platform/Video.h"

namespace {

using namespace qz7;

constexpr TUNIT Units[] = {FontEngineUnit, FontUnit, VideoUnit, WindowShellUnit, ErrorReportUnit, TimerUnit};

struct TOPTIONS {
    std::string FontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string SaveFile;
    bool FullScreen = false;
    long Frames = -1;
};

TOPTIONS ReadOptions(int argc, char** argv)
{
    TOPTIONS options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--font" && i + 1 < argc)
            options.FontFile = argv[++i];
        else if (arg == "--save" && i + 1 < argc)
            options.SaveFile = argv[++i];
        else if (arg == "--frames" && i + 1 < argc)
            options.Frames = std::strtol(argv[++i], nullptr, 10);
        else if (arg == "fullscreen")
            options.FullScreen = true;
    }
    return options;
}

const ColorValue Cloth = MakeRGB(20, 70, 40);
const ColorValue Ink = MakeRGB(255, 255, 255);
const ColorValue Label = MakeRGB(240, 210, 90);

// The 256 glyphs in a 16 x 16 grid of 10 x 18 cells, with the high and low
// hexadecimal digit of the code along the sides.
void DrawGlyphSheet(TIMAGE& page, int32_t x0, int32_t y0)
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

std::unique_ptr<TIMAGE> MakeTexture()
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
int32_t DrawTrueTypeSize(TIMAGE& page, TFONT_TRUETYPE& font, int32_t size, int32_t x, int32_t y,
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

void DrawPage(TIMAGE& page, TFONT_TRUETYPE* font, const std::string& fontFile)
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

int RunPage(const TOPTIONS& options)
{
    std::unique_ptr<TFONT_TRUETYPE> font = TFONT_TRUETYPE::Create(options.FontFile, 16, 16);
    if (!options.SaveFile.empty()) {
        TIMAGE page(640, 480);
        DrawPage(page, font.get(), options.FontFile);
        page.SaveBMP(options.SaveFile);
        return 0;
    }
    SetWindowTitle("qz7fonts");
    StartVideo(640, 480, 0, options.FullScreen ? GameFullScreenMode : GameWindowedMode);
    ConfirmQuit = false;
    for (long frame = 0; options.Frames < 0 || frame < options.Frames; ++frame) {
        while (KeyPressed())
            if (ReadKey() == 27)
                return 0;
        DrawPage(GetVideo(), font.get(), options.FontFile);
        PresentVideo();
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const TOPTIONS options = ReadOptions(argc, argv);
    TUNITSEQUENCE units(Units);
    return RunProgram([&] { return RunPage(options); });
}
