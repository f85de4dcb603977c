#pragma once
// An image whose fresh storage is filled with a marker byte, so that a test
// sees which pixels a reader or a drawing operation wrote: every pixel it
// did not write reads back as the marker (0x01ABABAB in the 32-bit format).

#include <cstdint>

#include "lib/image/Image.h"

namespace qz7test {

inline constexpr uint8_t MarkerByte = 0xAB;
inline constexpr uint32_t MarkedPixel = 0x01ABABAB;

class TMARKEDIMAGE : public qz7::TIMAGE {
public:
    TMARKEDIMAGE() : TIMAGE(0, 0, TNOSTORAGE{}) {}
    void AllocatePixels() override
    {
        TIMAGE::AllocatePixels();
        Pixels.Fill(0, Pixels.Size, MarkerByte);
    }
};

} // namespace qz7test
