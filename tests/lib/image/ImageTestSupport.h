#pragma once
// Pixel formats and picture makers shared by the image tests.

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "lib/image/Image.h"

namespace qz7::testing {

struct TFORMAT {
    const char* Name;
    int32_t BitsPerPixel;
    int32_t RedShift, RedBits, GreenShift, GreenBits, BlueShift, BlueBits;
};

inline void PrintTo(const TFORMAT& f, std::ostream* os)
{
    *os << f.Name;
}

inline const TFORMAT Format32{"rgb888", 32, 16, 8, 8, 8, 0, 8};
inline const TFORMAT Format565{"rgb565", 16, 11, 5, 5, 6, 0, 5};
inline const TFORMAT Format555{"rgb555", 15, 10, 5, 5, 5, 0, 5};
inline const TFORMAT Format332{"rgb332", 8, 5, 3, 2, 3, 0, 2};
inline const TFORMAT AllFormats[] = {Format32, Format565, Format555, Format332};

// An image that counts its Lock and Unlock calls through the virtual slots.
class TCOUNTINGIMAGE : public TIMAGE {
public:
    using TIMAGE::TIMAGE;
    void Lock() override
    {
        ++Locks;
        TIMAGE::Lock();
    }
    void Unlock() override
    {
        ++Unlocks;
        TIMAGE::Unlock();
    }
    int32_t Locks = 0;
    int32_t Unlocks = 0;
};

// Puts an image of the format in place of the display surface for the
// lifetime of the guard, so that new images take that format.
class TDISPLAYFORMAT {
public:
    explicit TDISPLAYFORMAT(const TFORMAT& f) : Display(0, 0)
    {
        Display.SetFormat(0, 0, f.BitsPerPixel, 0);
        Display.Palette.SetFormat(f.RedShift, f.RedBits, f.GreenShift, f.GreenBits, f.BlueShift, f.BlueBits);
        if (f.BitsPerPixel == 8)
            Display.Palette.SetRGB332Cube();
        Saved = DisplaySurface();
        SetDisplaySurface(&Display);
    }
    ~TDISPLAYFORMAT() { SetDisplaySurface(Saved); }
    TDISPLAYFORMAT(const TDISPLAYFORMAT&) = delete;
    TDISPLAYFORMAT& operator=(const TDISPLAYFORMAT&) = delete;

    TIMAGE Display;

private:
    TIMAGE* Saved = nullptr;
};

template <class IMAGE = TIMAGE> std::unique_ptr<IMAGE> MakeImage(const TFORMAT& f, int32_t w, int32_t h)
{
    TDISPLAYFORMAT display(f);
    return std::make_unique<IMAGE>(w, h);
}

// Fills every byte of the pixel storage with random values (top bytes of
// 32-bit pixels and the spare bit of 5:5:5 included).
inline void Randomise(TIMAGE& image, std::mt19937& random)
{
    for (int32_t i = 0; i < image.DataSize; ++i)
        image.Pixels.Address[i] = static_cast<uint8_t>(random());
}

// Pixels from a small set of colours, so that keys and equal colours occur.
inline void RandomiseFew(TIMAGE& image, std::mt19937& random, const std::vector<uint32_t>& natives)
{
    for (int32_t y = 0; y < image.Height; ++y)
        for (int32_t x = 0; x < image.Width; ++x)
            image.WriteNative(image.PixelAddress(x, y), natives[random() % natives.size()]);
}

inline uint32_t Load32(const TIMAGE& image, int32_t x, int32_t y)
{
    uint32_t v;
    std::memcpy(&v, image.PixelAddress(x, y), 4);
    return v;
}

inline std::vector<uint8_t> Bytes(const TIMAGE& image)
{
    return std::vector<uint8_t>(image.Pixels.Address, image.Pixels.Address + image.DataSize);
}

inline std::vector<TCHANGESPAN> Spans(const TIMAGE& image)
{
    const TCHANGESPAN* s = image.ChangeSpans();
    return s ? std::vector<TCHANGESPAN>(s, s + image.Height) : std::vector<TCHANGESPAN>{};
}

} // namespace qz7::testing
