/*
 * Turns a program image into a 32-bit surface and keeps it as the window's icon. SetWindowIcon
 * replaces the kept surface and offers it to the window at once. With no window open the surface
 * simply waits, and ApplyWindowIcon hands it over later.
 */
#include <SDL.h>

#include "lib/image/Image.h"
#include "lib/platform/ShellInternal.h"
#include "lib/platform/WinShell.h"

namespace qz7 {

namespace {

// The shell's own copy of the icon: the window system may read the icon again
// whenever the window is opened, long after the caller's image is gone.
TSDLSURFACE KeptIcon;

uint32_t IconPixel(const TIMAGE& image, uint32_t native, uint32_t keyChannels)
{
    const uint32_t mask = image.Palette.ChannelMask();
    // Both sides are cut down to the channel bits, so other bits in the pixel or the key cannot
    // spoil the match.
    if (image.HasColorKey() && (native & mask) == keyChannels)
        return 0;
    const TRGB c = image.Palette.Split(native | NativeTag);
    return 0xFF000000u | uint32_t(c.R) << 16 | uint32_t(c.G) << 8 | c.B;
}

} // namespace

TSDLSURFACE MakeIconSurface(TIMAGE& image)
{
    TSDLSURFACE surface(
        SDL_CreateRGBSurfaceWithFormat(0, image.Width, image.Height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface)
        return nullptr;
    const uint32_t keyChannels = image.ColorKey & image.Palette.ChannelMask();
    TLOCK lock(image);
    auto* rows = static_cast<uint8_t*>(surface->pixels);
    for (int32_t y = 0; y < image.Height; ++y) {
        // Rows are stepped by pitch, in bytes, because SDL may pad a row beyond Width * 4.
        auto* row = reinterpret_cast<uint32_t*>(rows + intptr_t(y) * surface->pitch);
        for (int32_t x = 0; x < image.Width; ++x)
            row[x] = IconPixel(image, image.ReadNative(image.PixelAddress(x, y)), keyChannels);
    }
    return surface;
}

SDL_Surface* WindowIconSurface()
{
    return KeptIcon.get();
}

void ApplyWindowIcon()
{
    if (SDL_Window* window = ShellWindow(); window && KeptIcon)
        SDL_SetWindowIcon(window, KeptIcon.get());
}

void ForgetWindowIcon()
{
    KeptIcon.reset();
}

void SetWindowIcon(TIMAGE& image)
{
    // If no surface could be made, the previous icon is dropped too and the window is not touched.
    KeptIcon = MakeIconSurface(image);
    ApplyWindowIcon();
}

} // namespace qz7
