#pragma once
// The JPEG decoder's core (ITU-T T.81 Huffman baseline, extended sequential
// and progressive frames; one or three components; sampling factors 1 or 2;
// restart intervals). It decodes into a plane of 0x00RRGGBB pixels; the
// reader in JpegReader.cpp writes that into an image of the display's format.
//
// What the decoder cannot decode it leaves undecoded: the plane's marked
// spans say which pixels were written.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "lib/image/DecodedPlane.h"

namespace qz7 {

struct TJPEGDECODE {
    // True once a Huffman SOF0, SOF1 or SOF2 frame header was read: the image
    // then takes Width x Height.
    bool FrameFound = false;
    int32_t Width = 0;
    int32_t Height = 0;
    // False when the frame is too large to hold; nothing is decoded then.
    bool SizeOk = false;
    // True when the frame's area is more than the data could fill (the area
    // limit of Readers.h); nothing is allocated or decoded then.
    bool TooLarge = false;
    TDECODEDPLANE<uint32_t> Plane;
};

struct TJPEGOPTIONS {
    // Decode with the plain reference transform and colour conversion
    // instead of the fast ones (for the tests, which compare the two).
    bool Reference = false;
    // Called at the frame header with the picture's size; may return storage
    // of width x height pixels (row after row) to decode into instead of a
    // buffer of the decoder's own.
    std::function<uint32_t*(int32_t width, int32_t height)> Target;
};

void DecodeJpegStream(const uint8_t* data, size_t size, TJPEGDECODE& out, const TJPEGOPTIONS& options = {});

} // namespace qz7
