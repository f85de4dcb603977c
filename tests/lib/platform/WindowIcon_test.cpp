// The window's icon: the surface made from an image in each pixel format,
// transparent exactly where the colour key is, and the shell's own copy of it,
// kept across a switch of the display mode and forgotten by the shell's stop.

#include <functional>
#include <memory>
#include <vector>

#include "lib/image/Image.h"
#include "tests/lib/platform/ShellFixture.h"

namespace qz7::test {
namespace {

// The surface's pixels, row by row, as ARGB values.
std::vector<uint32_t> SurfacePixels(const SDL_Surface& surface)
{
    std::vector<uint32_t> pixels;
    const auto* rows = static_cast<const uint8_t*>(surface.pixels);
    for (int y = 0; y < surface.h; ++y)
        for (int x = 0; x < surface.w; ++x)
            pixels.push_back(reinterpret_cast<const uint32_t*>(rows + intptr_t(y) * surface.pitch)[x]);
    return pixels;
}

// An image of 3 x 2 pixels in a format of its own: red, green, blue on the
// top row, then white, the key colour (magenta) and black.
std::unique_ptr<TIMAGE> SmallImage(int32_t bits, const std::function<void(TPALETTE&)>& format, bool keyed)
{
    auto image = std::make_unique<TIMAGE>(0, 0);
    image->SetFormat(3, 2, bits, 3 * bits / 8);
    format(image->Palette);
    image->AllocatePixels();
    const ColorValue colours[] = {MakeRGB(255, 0, 0),     MakeRGB(0, 255, 0),   MakeRGB(0, 0, 255),
                                  MakeRGB(255, 255, 255), MakeRGB(255, 0, 255), MakeRGB(0, 0, 0)};
    for (int32_t i = 0; i < 6; ++i)
        image->PutPixel(i % 3, i / 3, colours[i]);
    if (keyed)
        image->SetColorKey(MakeRGB(255, 0, 255));
    return image;
}

struct TICONCASE {
    const char* Name;
    int32_t Bits;
    std::function<void(TPALETTE&)> Format;
    bool Keyed;
    // The six pixels as ARGB: a narrower format keeps only the top bits of
    // each channel.
    std::vector<uint32_t> Expected;
};

TEST(WindowIcon, IsTheImagesColoursOpaqueAndClearOnlyWhereTheKeyIs)
{
    const auto format32 = [](TPALETTE& p) { p.SetDefaultFormat(); };
    const TICONCASE cases[] = {
        {"32-bit with a key",
         32,
         format32,
         true,
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0x00000000, 0xFF000000}},
        {"32-bit without a key",
         32,
         format32,
         false,
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFFFF00FF, 0xFF000000}},
        {"5:6:5 with a key",
         16,
         [](TPALETTE& p) { p.SetFormat(11, 5, 5, 6, 0, 5); },
         true,
         {0xFFF80000, 0xFF00FC00, 0xFF0000F8, 0xFFF8FCF8, 0x00000000, 0xFF000000}},
        {"3:3:2 with a key",
         8,
         [](TPALETTE& p) { p.SetRGB332Cube(); },
         true,
         {0xFFE00000, 0xFF00E000, 0xFF0000C0, 0xFFE0E0C0, 0x00000000, 0xFF000000}},
    };
    for (const TICONCASE& c : cases) {
        SCOPED_TRACE(c.Name);
        auto image = SmallImage(c.Bits, c.Format, c.Keyed);
        const TSDLSURFACE surface = MakeIconSurface(*image);
        ASSERT_NE(surface, nullptr) << SDL_GetError();
        EXPECT_EQ(surface->format->format, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_EQ(surface->w, 3);
        ASSERT_EQ(surface->h, 2);
        EXPECT_EQ(SurfacePixels(*surface), c.Expected);
    }
}

using WindowIconShell = ShellTest;

TEST_F(WindowIconShell, TheShellKeepsItsOwnCopyAcrossAModeSwitchUntilItStops)
{
    EXPECT_EQ(WindowIconSurface(), nullptr);
    {
        auto image = SmallImage(
            32, [](TPALETTE& p) { p.SetDefaultFormat(); }, true);
        SetWindowIcon(*image);
    }
    // The image is gone; the shell's copy is not.
    ASSERT_NE(WindowIconSurface(), nullptr);
    EXPECT_EQ(SurfacePixels(*WindowIconSurface())[0], 0xFFFF0000u);
    EXPECT_EQ(SurfacePixels(*WindowIconSurface())[4], 0u);
    SDL_Surface* kept = WindowIconSurface();
    OpenFullScreen();
    OpenWindowed(640, 480);
    EXPECT_EQ(WindowIconSurface(), kept);
    StopWindowShellUnit();
    EXPECT_EQ(WindowIconSurface(), nullptr);
    // An icon set before the window exists is kept for it.
    StartWindowShellUnit();
    auto image = SmallImage(
        32, [](TPALETTE& p) { p.SetDefaultFormat(); }, false);
    SetWindowIcon(*image);
    OpenWindowed(640, 480);
    ASSERT_NE(WindowIconSurface(), nullptr);
    EXPECT_EQ(SurfacePixels(*WindowIconSurface())[4], 0xFFFF00FFu);
}

} // namespace
} // namespace qz7::test
