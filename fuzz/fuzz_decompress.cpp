// Decompression of arbitrary bytes: the fast decoder must agree with the plain
// reference decoder on every input and never leave its blocks. Whatever comes
// out (or the input itself) is then compressed, must decode back unchanged
// and must be the plain encoder's bytes.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "lib/data/Compressor.h"

using namespace qz7;

namespace {

bool SameBytes(const TMEMORY& a, const TMEMORY& b)
{
    return a.Size == b.Size && (a.Size == 0 || std::memcmp(a.Address, b.Address, size_t(a.Size)) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    TMEMORY input;
    input.Attach(const_cast<uint8_t*>(data), static_cast<int32_t>(size));
    TCOMPRESSOR compressor;
    TMEMORY fast, reference;
    const bool ok = compressor.Decompress(input, fast);
    if (DecompressReference(input, reference) != ok || !SameBytes(fast, reference))
        std::abort();
    if (!ok && !SameBytes(fast, input))
        std::abort();

    TMEMORY packed, back, plain;
    const bool shrank = compressor.Compress(fast, packed);
    if (shrank ? !compressor.Decompress(packed, back) : !SameBytes(packed, fast))
        std::abort();
    if (CompressReference(fast, plain) != shrank || !SameBytes(packed, plain))
        std::abort();
    if (shrank && !SameBytes(back, fast))
        std::abort();
    return 0;
}
