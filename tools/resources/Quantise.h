#pragma once
// From drawn pictures to colour-table pictures: the colours of a picture are
// reduced to what a GIF holds, and a transparent colour is chosen that no
// other colour of the picture can be taken for.

#include <vector>

#include "lib/image/Image.h"
#include "tools/resources/GifEncoder.h"

namespace carrowby::resources {

// The colour table picture of image. transparent, when not empty, holds one
// byte per pixel (rows top to bottom); a non-zero byte makes that pixel the
// picture's transparent colour. Pictures of more colours than fit are
// reduced by median cut, each pixel taking the nearest colour of the table.
TINDEXEDPICTURE Quantise(qz7::TIMAGE& image, const std::vector<uint8_t>& transparent = {});

// True when a display would read colours a and b as the same pixel: equal in
// 32 bits or in the 5:6:5 format, since the game compares its colour key
// against pixels in the display's format.
bool SameOnDisplay(qz7::TRGB a, qz7::TRGB b);

} // namespace carrowby::resources
