// The JPEG reader on arbitrary bytes.

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzInput.h"
#include "lib/image/Readers.h"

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
    return 0;
}
