// The BMP reader on arbitrary bytes, and the writer on what it decoded: its
// fast rows against its plain path.

#include <cstddef>
#include <cstdint>
#include <cstring>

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
    // Decoded once in the 32-bit format and once in 5:6:5: the writer's rows
    // taken straight from the storage must be the plain path's bytes.
    for (bool display565 : {false, true}) {
        qz7::TIMAGE display(0, 0);
        display.SetFormat(1, 1, 16, 2);
        display.Palette.SetFormat(11, 5, 5, 6, 0, 5);
        if (display565)
            qz7::SetDisplaySurface(&display);
        qz7::fuzz::DecodeIntoFreshImage([&](qz7::TIMAGE& image) {
            if (!qz7::DecodeBMP(block, image))
                return;
            qz7::TMEMORY fast, plain;
            const bool encoded = qz7::EncodeBMP(image, fast);
            if (encoded != qz7::EncodeBMP(image, plain, true) || fast.Size != plain.Size ||
                (encoded && std::memcmp(fast.Address, plain.Address, size_t(fast.Size)) != 0))
                __builtin_trap();
        });
        qz7::SetDisplaySurface(nullptr);
    }
    return 0;
}
