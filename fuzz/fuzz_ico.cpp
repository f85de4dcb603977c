// The icon and cursor reader on arbitrary bytes: the first and the second entry.

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzInput.h"
#include "lib/image/Readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qz7::TMEMORY block;
    qz7::fuzz::LoadBlock(block, data, size);
    for (int32_t entry : {1, 2})
        qz7::fuzz::DecodeIntoFreshImage([&](qz7::TIMAGE& image) { qz7::DecodeIcon(block, image, entry); });
    return 0;
}
