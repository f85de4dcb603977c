// Package loading from arbitrary bytes: a damaged package must raise a library
// error and stay empty; a loaded one must hand out blocks that match its
// directory. Compressed input is unpacked first, as loading a file does.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "lib/core/Errors.h"
#include "lib/data/Compressor.h"
#include "lib/data/FilePackage.h"

using namespace qz7;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1u << 24)
        return 0;
    TMEMORY input;
    input.Attach(const_cast<uint8_t*>(data), static_cast<int32_t>(size));
    TMEMORY plain;
    TCOMPRESSOR compressor;
    compressor.Decompress(input, plain);

    TFILEPACKAGE package;
    try {
        package.LoadFromMemory(plain, "fuzz.qz7");
    } catch (const EQZ7EXCEPTION&) {
        if (package.Count() != 0 || package.Blocks(1) != nullptr)
            std::abort();
        return 0;
    }
    if (package.Count() < 0 || package.Count() > PackageMaxEntries)
        std::abort();
    for (int32_t i = 1; i <= package.Count(); ++i) {
        const TPACKAGEENTRY& entry = package.Entry(i);
        TMEMORY* block = package.Blocks(i);
        if (block == nullptr || uint32_t(block->Size) != entry.Size)
            std::abort();
        if (entry.Size > 0 && std::memcmp(block->Address, plain.Address + entry.Offset, entry.Size) != 0)
            std::abort();
        if (package.IndexOf(entry.NameText()) < i)
            std::abort();
    }
    return 0;
}
