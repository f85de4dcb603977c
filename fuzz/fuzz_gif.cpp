// The GIF reader on arbitrary bytes: the first and the second picture.

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzInput.h"
#include "lib/image/Readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Screens of more than 4 million pixels only cost time here: the reader
    // treats every size alike.
    if (size >= 10 && uint32_t(data[6] | data[7] << 8) * uint32_t(data[8] | data[9] << 8) > (1u << 22))
        return 0;
    qz7::TMEMORY block;
    qz7::fuzz::LoadBlock(block, data, size);
    for (int32_t picture : {1, 2})
        qz7::fuzz::DecodeIntoFreshImage([&](qz7::TIMAGE& image) { qz7::DecodeGIF(block, image, picture); });
    return 0;
}
