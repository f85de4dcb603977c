// qz7fonts: one 640 x 480 page of the library's fonts, so that a person can
// judge them: the built-in font's 256 glyphs in code order, and lines of the
// TrueType font at each size the game uses (21, 16 and 14, smooth), plain,
// textured and, for comparison, without smoothing.
//
//   qz7fonts [--font FILE.ttf] [--save PAGE.bmp] [--frames N] [fullscreen]
//
// With --save the page is drawn off-screen and written as a BMP file, no
// window being opened. Otherwise a window shows it until Escape.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "lib/core/Helpers.h"
#include "lib/font/FontUnits.h"
#include "lib/platform/Keyboard.h"
#include "lib/platform/PlatformUnits.h"
#include "lib/platform/Video.h"
#include "tools/qz7fonts/FontSheet.h"

namespace {

using namespace qz7;
using qz7fonts::DrawPage;

constexpr TUNIT Units[] = {FontEngineUnit, FontUnit, VideoUnit, WindowShellUnit, ErrorReportUnit, TimerUnit};

constexpr const char* Usage = R"(usage: qz7fonts [--font FILE.ttf] [--save PAGE.bmp] [--frames N] [fullscreen]
       qz7fonts --help
  --font FILE.ttf   the TrueType font to show (default: DejaVu Sans)
  --save PAGE.bmp   draw the page off-screen and write it as a BMP file
  --frames N        end after N frames instead of at Escape
  fullscreen        show the page full screen instead of in a window
  --help            show this text
)";

struct TOPTIONS {
    std::string FontFile = qz7fonts::DefaultFontFile;
    std::string SaveFile;
    bool FullScreen = false;
    bool Help = false;
    long Frames = -1;
};

// A command line the program does not take: its text is the one error line.
struct TUSAGEERROR {
    std::string Text;
};

TOPTIONS ReadOptions(int argc, char** argv)
{
    TOPTIONS options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            if (argc != 2)
                throw TUSAGEERROR{"--help takes no other arguments"};
            options.Help = true;
        } else if (arg == "--font" && hasValue) {
            options.FontFile = argv[++i];
        } else if (arg == "--save" && hasValue) {
            options.SaveFile = argv[++i];
        } else if (arg == "--frames" && hasValue) {
            char* end = nullptr;
            options.Frames = std::strtol(argv[++i], &end, 10);
            if (*argv[i] == '\0' || *end != '\0' || options.Frames < 0)
                throw TUSAGEERROR{"--frames needs a whole number of frames, not '" +
                                  EscapeControlBytes(argv[i]) + "'"};
        } else if (arg == "fullscreen") {
            options.FullScreen = true;
        } else {
            throw TUSAGEERROR{"unknown argument '" + EscapeControlBytes(arg) + "'"};
        }
    }
    return options;
}

// The usage on standard output; a standard output that cannot take it (closed,
// a full disk) is an error like any other failed write.
int PrintUsage()
{
    const bool written = std::fputs(Usage, stdout) >= 0;
    if (std::fflush(stdout) != 0 || !written || std::ferror(stdout)) {
        std::fprintf(stderr, "qz7fonts: cannot write to the standard output: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

int RunPage(const TOPTIONS& options)
{
    std::unique_ptr<TFONT_TRUETYPE> font = TFONT_TRUETYPE::Create(options.FontFile, 16, 16);
    // A page without its font would judge nothing.
    if (!font) {
        std::fprintf(stderr, "qz7fonts: %s: cannot be opened as a TrueType font\n",
                     EscapeControlBytes(options.FontFile).c_str());
        return 1;
    }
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
    TOPTIONS options;
    try {
        options = ReadOptions(argc, argv);
    } catch (const TUSAGEERROR& error) {
        std::fprintf(stderr, "qz7fonts: %s (see qz7fonts --help)\n", error.Text.c_str());
        return 1;
    }
    if (options.Help)
        return PrintUsage();
    TUNITSEQUENCE units(Units);
    return RunProgram([&] { return RunPage(options); });
}
