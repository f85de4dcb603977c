// qz7demo: opens the 640 x 480 window (or full screen with "fullscreen") and
// shows the library at work, one page at a time, so that a person can see
// it: F1, F2, ... show the pages, Escape or closing the window ends it, the
// keys 1-4 play the game's sounds. "--frames N" ends it after N frames (a
// quick check without a person); "--still" draws the page once and then
// keeps showing it unchanged (an idle screen, for measuring what one costs).

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "lib/font/FontUnits.h"
#include "lib/platform/Keyboard.h"
#include "lib/platform/PlatformUnits.h"
#include "lib/platform/Video.h"
#include "tools/qz7demo/DemoPage.h"
#include "tools/qz7demo/DemoSounds.h"
#include "tools/qz7demo/GuiPage.h"

namespace {

using namespace qz7;

// The pages, in the order F1, F2, ... show them; a new page is one line here.
constexpr TDEMOPAGEENTRY Pages[] = {
    {"platform", "tiled picture, shapes, the cursor and a box moved with the arrow keys", MakePlatformPage},
    {"fonts", "the built-in font's 256 glyphs and TrueType lines at 21, 16 and 14", MakeFontPage},
};
constexpr int PageCount = static_cast<int>(sizeof Pages / sizeof Pages[0]);

constexpr qz7::TUNIT Units[] = {FontEngineUnit,  FontUnit,        VideoUnit,
                                WindowShellUnit, ErrorReportUnit, TimerUnit};

struct TOPTIONS {
    bool FullScreen = false;
    bool Still = false;
    bool Help = false;
    bool Gui = false; // "qz7demo gui": the GUI page, which runs its own loop
    int Page = 0;
    long Frames = -1; // -1: until the user ends it
};

// A usage error: one line on standard error, exit status 1.
struct EUSAGE {
    std::string Message;
};

long FrameCount(const char* text)
{
    char* end = nullptr;
    errno = 0;
    const long frames = std::strtol(text, &end, 10);
    if (*text < '0' || *text > '9' || *end != '\0' || errno != 0 || frames <= 0)
        throw EUSAGE{"--frames wants a whole number of frames above 0, not '" + std::string(text) + "'"};
    return frames;
}

int PageNumber(const std::string& name)
{
    for (int i = 0; i < PageCount; ++i)
        if (name == Pages[i].Name)
            return i;
    throw EUSAGE{"there is no page '" + name + "'"};
}

TOPTIONS ReadOptions(int argc, char** argv)
{
    TOPTIONS options;
    options.Gui = qz7demo::IsGuiPage(argc, argv);
    for (int i = options.Gui ? 2 : 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (options.Gui && arg == "--autoplay")
            continue;
        if (options.Gui && arg == "--shot" && hasValue) {
            ++i;
            continue;
        }
        if (arg == "window")
            options.FullScreen = false;
        else if (arg == "fullscreen")
            options.FullScreen = true;
        else if (arg == "--still")
            options.Still = true;
        else if (arg == "--help")
            options.Help = true;
        else if (arg == "--frames" && hasValue)
            options.Frames = FrameCount(argv[++i]);
        else if (arg == "--page" && hasValue)
            options.Page = PageNumber(argv[++i]);
        else if (arg == "--frames" || arg == "--page" || (options.Gui && arg == "--shot"))
            throw EUSAGE{arg + " wants a value"};
        else
            throw EUSAGE{"unknown argument '" + arg + "'"};
    }
    return options;
}

void PrintUsage()
{
    std::printf("usage: qz7demo [window | fullscreen] [--page NAME] [--frames N] [--still]\n"
                "       qz7demo gui [window | fullscreen] [--frames N] [--autoplay] [--shot FILE.bmp]\n"
                "  window       a 640 x 480 window (the default)\n"
                "  fullscreen   the whole screen\n"
                "  --page NAME  start on that page (F1, F2, ... switch pages)\n"
                "  --frames N   end after N frames\n"
                "  --still      draw the page once, then show it unchanged\n"
                "  --help       this text\n"
                "  gui          the GUI page: every widget working; --autoplay clicks and types\n"
                "               by itself, --shot saves the last frame\n"
                "Escape or closing the window ends it; the keys 1-4 play the game's sounds.\n"
                "Pages:\n");
    for (int i = 0; i < PageCount; ++i)
        std::printf("  F%-2d %-10s %s\n", i + 1, Pages[i].Name, Pages[i].Summary);
}

int RunDemo(const TOPTIONS& options)
{
    SetWindowTitle("qz7demo");
    const uint32_t word = options.FullScreen ? GameFullScreenMode : (GameWindowedMode | vmSoftCursor);
    StartVideo(640, 480, 0, word);
    // Only the library's own pointer is seen, in a window as well.
    ShowSystemCursor = false;
    ConfirmQuit = options.Frames < 0;
    const TDEMOSOUNDS sounds; // the keys 1-4 play the game's sounds
    std::unique_ptr<TDEMOPAGE> page = Pages[options.Page].Make();
    page->Open(GetVideo());
    long frame = 0;
    for (long shown = 0; options.Frames < 0 || shown < options.Frames; ++shown) {
        while (KeyPressed()) {
            const int32_t key = ReadKey();
            if (key == 27)
                return 0;
            if (key >= KeyF1 && key < KeyF1 + PageCount) {
                page = Pages[key - KeyF1].Make();
                page->Open(GetVideo());
                frame = 0;
            } else if (!sounds.PlayForKey(key)) {
                page->Key(key);
            }
        }
        if (!options.Still)
            page->Frame(GetVideo(), frame++);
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
    } catch (const EUSAGE& usage) {
        std::fprintf(stderr, "qz7demo: %s (qz7demo --help shows the usage)\n", usage.Message.c_str());
        return 1;
    }
    if (options.Help) {
        PrintUsage();
        return 0;
    }
    qz7::TUNITSEQUENCE units(Units);
    if (options.Gui)
        return qz7::RunProgram([&] { return qz7demo::RunGuiPage(argc, argv); });
    return qz7::RunProgram([&] { return RunDemo(options); });
}
