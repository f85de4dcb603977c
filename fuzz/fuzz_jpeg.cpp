// The JPEG reader on arbitrary bytes.

#include <cstddef>
#include <cstdint>

#include "lib/core/Errors.h"
#include "lib/image/Readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Frames of more than 4 million pixels only cost time here.
    for (size_t i = 0; i + 9 <= size; i++)
        if (data[i] == 0xFF && data[i + 1] >= 0xC0 && data[i + 1] <= 0xC2 &&
            uint32_t(data[i + 5] << 8 | data[i + 6]) * uint32_t(data[i + 7] << 8 | data[i + 8]) > (1u << 22))
            return 0;
    qz7::TMEMORY block;
    block.SetSize(int32_t(size));
    block.WriteAt(0, int32_t(size), data);
    qz7::TIMAGE image(0, 0);
    try {
        qz7::DecodeJPEG(block, image);
    } catch (const qz7::EQZ7EXCEPTION&) {
    }
    return 0;
}
