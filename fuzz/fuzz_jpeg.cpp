// The JPEG reader on arbitrary bytes, and its fast paths against its plain
// ones on the same bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "lib/image/JpegDecoder.h"
#include "lib/image/Readers.h"

namespace {

// The pixels and the written spans of a decode into zeroed storage; frames
// of more than 256 K pixels are left undecoded, as the plain transform makes
// them slow.
struct TPLANE {
    std::vector<uint32_t> Pixels;
    std::vector<int32_t> MinX, MaxX;
    bool operator==(const TPLANE&) const = default;
};
TPLANE DecodePlane(const uint8_t* data, size_t size, bool reference)
{
    TPLANE plane;
    qz7::TJPEGDECODE out;
    qz7::TJPEGOPTIONS options;
    options.Reference = reference;
    options.Target = [&plane](int32_t w, int32_t h) -> uint32_t* {
        if (int64_t(w) * h > (1 << 18) || w <= 0 || h <= 0)
            return nullptr;
        plane.Pixels.assign(size_t(w) * size_t(h), 0);
        return plane.Pixels.data();
    };
    qz7::DecodeJpegStream(data, size, out, options);
    plane.MinX = out.Plane.MinX;
    plane.MaxX = out.Plane.MaxX;
    return plane;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Frames of more than 4 million pixels only cost time here.
    for (size_t i = 0; i + 9 <= size; i++)
        if (data[i] == 0xFF && data[i + 1] >= 0xC0 && data[i + 1] <= 0xC2 &&
            uint32_t(data[i + 5] << 8 | data[i + 6]) * uint32_t(data[i + 7] << 8 | data[i + 8]) > (1u << 22))
            return 0;
    qz7::TMEMORY block;
    qz7::fuzz::LoadBlock(block, data, size);
    qz7::fuzz::DecodeIntoFreshImage([&](qz7::TIMAGE& image) { qz7::DecodeJPEG(block, image); });
    if (!(DecodePlane(data, size, false) == DecodePlane(data, size, true)))
        __builtin_trap();
    return 0;
}
