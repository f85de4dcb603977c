#pragma once
// The picture files the builder writes through outside libraries at build
// time only: JPEG through libjpeg-turbo, PNG through libpng. The game reads
// JPEG with its own reader and never reads the PNG icons.

#include <vector>

#include "lib/image/Image.h"
#include "tools/resources/Output.h"

namespace carrowby::resources {

// A baseline JPEG of the picture at the given quality (1..100), 4:4:4, so
// that fine texture keeps its colour.
TBYTES EncodeJPEG(qz7::TIMAGE& image, int32_t quality);

// An 8-bit RGBA PNG: alpha holds one byte per pixel (rows top to bottom).
TBYTES EncodePNG(qz7::TIMAGE& image, const std::vector<uint8_t>& alpha);

} // namespace carrowby::resources
