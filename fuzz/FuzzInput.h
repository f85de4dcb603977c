#pragma once
// What the reader fuzz targets share: the fuzzer's bytes as a loaded file,
// and a decode into a fresh image where a library error is an expected
// answer to bad input rather than a finding.

#include <cstddef>
#include <cstdint>

#include "lib/core/Errors.h"
#include "lib/data/Memory.h"
#include "lib/image/Image.h"

namespace qz7::fuzz {

inline void LoadBlock(TMEMORY& block, const uint8_t* data, size_t size)
{
    block.SetSize(int32_t(size));
    block.WriteAt(0, int32_t(size), data);
}

template <class DECODE> void DecodeIntoFreshImage(DECODE&& decode)
{
    TIMAGE image(0, 0);
    try {
        decode(image);
    } catch (const EQZ7EXCEPTION&) {
    }
}

} // namespace qz7::fuzz
