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

#include "lib/font/FontUnits.h"
#include "lib/platform/Keyboard.h"
#include "lib/platform/PlatformUnits.h"
#include "lib/platform/Video.h"
#include "tools/qz7fonts/FontSheet.h"

namespace {

using namespace qz7;
using qz7fonts::DrawPage;

constexpr TUNIT Units[] = {FontEngineUnit, FontUnit, VideoUnit, WindowShellUnit, ErrorReportUnit, TimerUnit};

struct TOPTIONS {
    std::string FontFile = qz7fonts::DefaultFontFile;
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
