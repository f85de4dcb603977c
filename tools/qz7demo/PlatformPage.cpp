// The platform page: a tiled picture, a few shapes, a dial whose hand turns
// once in about six seconds, and a box moved with the arrow keys (red while
// the left button is held). The still parts are drawn once into a
// background picture; each frame puts back only the places that move.

#include <cmath>
#include <memory>

#include "lib/core/Helpers.h"
#include "lib/platform/Keyboard.h"
#include "lib/platform/Mouse.h"
#include "tools/qz7demo/DemoPage.h"

namespace {

using namespace qz7;

// Paints a fixed scene once into a background picture, then animates a turning hand and a movable
// box on the screen by copying small background rectangles back over them. Open has to run before
// Frame, because it creates that picture and shows the first hand and box. Key only changes the
// wanted position; the next Frame limits it, compares it with what was last drawn, and erases and
// redraws the box if anything differs.
constexpr int32_t ScreenW = 640, ScreenH = 480;
constexpr int32_t DialX = 480, DialY = 120, DialRadius = 60;
constexpr int32_t BoxW = 80, BoxH = 50;

// A 32 x 32 tile: a soft diagonal gradient with a darker border.
std::unique_ptr<TIMAGE> MakeTile()
{
    auto tile = std::make_unique<TIMAGE>(32, 32);
    // At x = y = 31 the channels reach 164, 183 and 122, so the gradient stays within a byte.
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x)
            tile->PutPixel(x, y, MakeRGB(40 + (x + y) * 2, 90 + y * 3, 60 + x * 2));
    tile->Rectangle(0, 0, 31, 31, MakeRGB(20, 50, 30));
    return tile;
}

void DrawStillParts(TIMAGE& screen)
{
    MakeTile()->DrawTiled(screen, 0, 0, ScreenW - 1, ScreenH - 1);
    screen.FillRectTranslucent(40, 40, 260, 160, MakeRGB(255, 255, 255), 96);
    screen.BevelRectangle(40, 40, 260, 160, MakeRGB(255, 255, 255), MakeRGB(0, 0, 0));
    for (int32_t r = 10; r <= 50; r += 10)
        screen.Circle(DialX, DialY, r, MakeRGB(255, 220 - r * 3, 40));
    for (int32_t i = 0; i < 8; ++i)
        screen.FillRect(40 + i * 28, 420, 60 + i * 28, 440, 0x04000000 | static_cast<uint32_t>(i + 8));
}

class TPLATFORMPAGE : public TDEMOPAGE {
public:
    void Open(TIMAGE& screen) override
    {
        Background = std::make_unique<TIMAGE>(ScreenW, ScreenH);
        // The hand and the box stay out of Background; drawn into it, they would come back with
        // every Restore.
        DrawStillParts(*Background);
        Background->Draw(screen, 0, 0);
        DrawHand(screen, 0);
        DrawBox(screen);
    }

    void Frame(TIMAGE& screen, long frame) override
    {
        Restore(screen, DialX - DialRadius, DialY - DialRadius, DialX + DialRadius, DialY + DialRadius);
        DrawHand(screen, frame);
        // Key sets no limits, so the box is held to x 0..560 and y 0..430 here, before the
        // comparison. A push right at 560 gives 568, is cut back to 560 and causes no redraw.
        BoxX = ClampInt(0, BoxX, ScreenW - BoxW);
        BoxY = ClampInt(0, BoxY, ScreenH - BoxH);
        const bool pressed = GetMouse().LeftDown();
        if (BoxX != ShownX || BoxY != ShownY || pressed != ShownPressed) {
            // The old place is erased first, because DrawBox overwrites ShownX and ShownY.
            Restore(screen, ShownX, ShownY, ShownX + BoxW - 1, ShownY + BoxH - 1);
            DrawBox(screen);
        }
    }

    bool Key(int32_t key) override
    {
        switch (key) {
        case KeyLeft:
            BoxX -= 8;
            return true;
        case KeyRight:
            BoxX += 8;
            return true;
        case KeyUp:
            BoxY -= 8;
            return true;
        case KeyDown:
            BoxY += 8;
            return true;
        default:
            return false;
        }
    }

private:
    void Restore(TIMAGE& screen, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        Background->DrawRegion(screen, x1, y1, x2, y2, x1, y1);
    }

    void DrawHand(TIMAGE& screen, long frame)
    {
        for (int32_t r = 10; r <= 50; r += 10)
            screen.Circle(DialX, DialY, r, MakeRGB(255, 220 - r * 3, 40));
        // The angle is in radians and grows by 1 in 60 frames, so a turn takes about 377 frames.
        // Frame 0 points right, to (540, 120); y grows downwards, so the hand turns clockwise.
        const double angle = static_cast<double>(frame) / 60.0;
        const int32_t ex = DialX + static_cast<int32_t>(std::lround(std::cos(angle) * DialRadius));
        const int32_t ey = DialY + static_cast<int32_t>(std::lround(std::sin(angle) * DialRadius));
        screen.Line(DialX, DialY, ex, ey, MakeRGB(255, 255, 255));
    }

    void DrawBox(TIMAGE& screen)
    {
        // The button is read again here, and the value that picks the colour is kept, so Frame
        // compares against what the screen really shows.
        ShownPressed = GetMouse().LeftDown();
        ShownX = BoxX;
        ShownY = BoxY;
        const ColorValue colour = ShownPressed ? MakeRGB(255, 80, 80) : MakeRGB(70, 110, 230);
        screen.FillRect(BoxX, BoxY, BoxX + BoxW - 1, BoxY + BoxH - 1, colour);
        screen.Rectangle(BoxX, BoxY, BoxX + BoxW - 1, BoxY + BoxH - 1, MakeRGB(255, 255, 255));
    }

    std::unique_ptr<TIMAGE> Background;
    int32_t BoxX = 300, BoxY = 260;
    int32_t ShownX = 300, ShownY = 260;
    bool ShownPressed = false;
};

} // namespace

std::unique_ptr<TDEMOPAGE> MakePlatformPage()
{
    return std::make_unique<TPLATFORMPAGE>();
}
