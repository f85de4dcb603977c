// The PCX reader on arbitrary bytes.

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzInput.h"
#include "lib/image/Readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Pictures of more than 4 million pixels only cost time here.
    if (size >= 12) {
        int32_t w = (data[8] | data[9] << 8) - (data[4] | data[5] << 8) + 1;
        int32_t h = (data[10] | data[11] << 8) - (data[6] | data[7] << 8) + 1;
        if (w > 0 && h > 0 && int64_t(w) * h > (1 << 22))
            return 0;
    }
    qz7::TMEMORY block;
    qz7::fuzz::LoadBlock(block, data, size);
    qz7::fuzz::DecodeIntoFreshImage([&](qz7::TIMAGE& image) { qz7::DecodePCX(block, image); });
    return 0;
}
