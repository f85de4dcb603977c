// The BMP reader on arbitrary bytes, and the writer on what it decoded.

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzInput.h"
#include "lib/image/Readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Pictures of more than 4 million pixels only cost time here.
    if (size >= 26) {
        int64_t w = int32_t(data[18] | data[19] << 8 | data[20] << 16 | uint32_t(data[21]) << 24);
        int64_t h = int32_t(data[22] | data[23] << 8 | data[24] << 16 | uint32_t(data[25]) << 24);
        if (w * h > (1 << 22))
            return 0;
    }
    qz7::TMEMORY block;
    qz7::fuzz::LoadBlock(block, data, size);
    qz7::fuzz::DecodeIntoFreshImage([&](qz7::TIMAGE& image) {
        if (qz7::DecodeBMP(block, image)) {
            qz7::TMEMORY encoded;
            qz7::EncodeBMP(image, encoded);
        }
    });
    return 0;
}
