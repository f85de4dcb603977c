// The icon and cursor reader on arbitrary bytes: the first and the second entry.

#include <cstddef>
#include <cstdint>

#include "lib/core/Errors.h"
#include "lib/image/Readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qz7::TMEMORY block;
    block.SetSize(int32_t(size));
    block.WriteAt(0, int32_t(size), data);
    for (int32_t entry : {1, 2}) {
        qz7::TIMAGE image(0, 0);
        try {
            qz7::DecodeIcon(block, image, entry);
        } catch (const qz7::EQZ7EXCEPTION&) {
        }
    }
    return 0;
}
