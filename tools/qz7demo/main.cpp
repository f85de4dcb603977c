// qz7demo: opens the 640 x 480 window (or full screen with "fullscreen"),
// draws a tiled picture, a few shapes and the software cursor, and moves a
// rectangle with the arrow keys, so that a person can see the platform layer
// work. Escape or closing the window ends it; "--frames N" ends it after N
// frames (for a quick check without a person).

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "lib/core/Helpers.h"
#include "lib/font/FontUnits.h"
#include "lib/image/Image.h"
#include "lib/platform/Keyboard.h"
#include "lib/platform/Mouse.h"
#include "lib/platform/PlatformUnits.h"
#include "lib/platform/Video.h"
#include "tools/qz7demo/DemoSounds.h"
#include "tools/qz7demo/GuiPage.h"

namespace {

using namespace qz7;

constexpr qz7::TUNIT Units[] = {FontEngineUnit,  FontUnit,        VideoUnit,
                                WindowShellUnit, ErrorReportUnit, TimerUnit};

struct TOPTIONS {
    bool FullScreen = false;
    long Frames = -1; // -1: until the user ends it
};

TOPTIONS ReadOptions(int argc, char** argv)
{
    TOPTIONS options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "fullscreen")
            options.FullScreen = true;
        else if (arg == "--frames" && i + 1 < argc)
            options.Frames = std::strtol(argv[++i], nullptr, 10);
    }
    return options;
}

// A 32 x 32 tile: a soft diagonal gradient with a darker border.
std::unique_ptr<TIMAGE> MakeTile()
{
    auto tile = std::make_unique<TIMAGE>(32, 32);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x)
            tile->PutPixel(x, y, MakeRGB(40 + (x + y) * 2, 90 + y * 3, 60 + x * 2));
    tile->Rectangle(0, 0, 31, 31, MakeRGB(20, 50, 30));
    return tile;
}

void DrawShapes(TIMAGE& screen, long frame)
{
    screen.FillRectTranslucent(40, 40, 260, 160, MakeRGB(255, 255, 255), 96);
    screen.BevelRectangle(40, 40, 260, 160, MakeRGB(255, 255, 255), MakeRGB(0, 0, 0));
    for (int32_t r = 10; r <= 50; r += 10)
        screen.Circle(480, 120, r, MakeRGB(255, 220 - r * 3, 40));
    const double angle = static_cast<double>(frame) / 60.0;
    const int32_t ex = 480 + static_cast<int32_t>(std::lround(std::cos(angle) * 60));
    const int32_t ey = 120 + static_cast<int32_t>(std::lround(std::sin(angle) * 60));
    screen.Line(480, 120, ex, ey, MakeRGB(255, 255, 255));
    for (int32_t i = 0; i < 8; ++i)
        screen.FillRect(40 + i * 28, 420, 60 + i * 28, 440, 0x04000000 | static_cast<uint32_t>(i + 8));
}

int RunDemo(const TOPTIONS& options)
{
    SetWindowTitle("qz7demo");
    const uint32_t word = options.FullScreen ? GameFullScreenMode : (GameWindowedMode | vmSoftCursor);
    StartVideo(640, 480, 0, word);
    // Only the library's own pointer is seen, in a window as well.
    ShowSystemCursor = false;
    ConfirmQuit = options.Frames < 0;
    const std::unique_ptr<TIMAGE> tile = MakeTile();
    const TDEMOSOUNDS sounds; // the keys 1-4 play the game's sounds
    int32_t boxX = 300, boxY = 260;
    for (long frame = 0; options.Frames < 0 || frame < options.Frames; ++frame) {
        while (KeyPressed()) {
            switch (const int32_t key = ReadKey(); key) {
            case KeyLeft:
                boxX -= 8;
                break;
            case KeyRight:
                boxX += 8;
                break;
            case KeyUp:
                boxY -= 8;
                break;
            case KeyDown:
                boxY += 8;
                break;
            case 27:
                return 0;
            default:
                sounds.PlayForKey(key);
                break;
            }
        }
        boxX = ClampInt(0, boxX, 640 - 80);
        boxY = ClampInt(0, boxY, 480 - 50);
        TVIDEO& screen = GetVideo();
        tile->DrawTiled(screen, 0, 0, 639, 479);
        DrawShapes(screen, frame);
        const ColorValue boxColour = GetMouse().LeftDown() ? MakeRGB(255, 80, 80) : MakeRGB(70, 110, 230);
        screen.FillRect(boxX, boxY, boxX + 79, boxY + 49, boxColour);
        screen.Rectangle(boxX, boxY, boxX + 79, boxY + 49, MakeRGB(255, 255, 255));
        PresentVideo();
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const TOPTIONS options = ReadOptions(argc, argv);
    qz7::TUNITSEQUENCE units(Units);
    if (qz7demo::IsGuiPage(argc, argv))
        return qz7::RunProgram([&] { return qz7demo::RunGuiPage(argc, argv); });
    return qz7::RunProgram([&] { return RunDemo(options); });
}
