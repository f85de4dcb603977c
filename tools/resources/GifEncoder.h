#pragma once
// A GIF89a encoder: one picture of up to 256 colours with a global colour
// table, LZW-compressed, with an optional transparent index.

#include <cstdint>
#include <vector>

#include "lib/image/Palette.h"
#include "tools/resources/Output.h"

namespace carrowby::resources {

// A picture of colour indices and its colour table.
struct TINDEXEDPICTURE {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Indices;   // Width * Height, rows top to bottom
    std::vector<qz7::TRGB> Colours; // 1..256 entries
    int32_t Transparent = -1;       // an index into Colours, or -1
};

// The whole GIF file. The colour table is padded with black to a power of
// two; an index outside the table raises std::invalid_argument.
TBYTES EncodeGIF(const TINDEXEDPICTURE& picture);

// The LZW code stream of a picture's indices (without the sub-block framing),
// as GIF writes it for the given minimum code size.
TBYTES EncodeLZW(const std::vector<uint8_t>& indices, int32_t minCodeSize);

} // namespace carrowby::resources
