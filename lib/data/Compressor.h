#pragma once
// The library's dictionary coder (LZSS family: a 4096-byte window, matches of
// 3 to 18 bytes, eight items per flag byte) and its compressed-data header.
//
// Compressed data: "QZ7_" "LZRW", a reserved 32-bit 0, the uncompressed size
// (signed 32-bit, little-endian), then the coded stream. Each group of the
// stream is a flag byte and up to eight items, bit 0 first: a set bit is a
// literal byte, a clear bit a match of two bytes b0 b1 naming the absolute
// window position b0 + 256 * (b1 >> 4) and the length (b1 & 15) + 3. The
// window starts zeroed, with the first byte written at 4078.

#include <cstdint>
#include <memory>
#include <string>

#include "lib/core/Qz7Class.h"
#include "lib/data/Memory.h"

namespace qz7 {

inline constexpr int32_t CompressedHeaderSize = 16;
inline constexpr int32_t LzWindowSize = 4096;
inline constexpr int32_t LzMaxMatch = 18;
inline constexpr int32_t LzFirstPosition = LzWindowSize - LzMaxMatch;

class TCOMPRESSOR : public TQZCLASS {
public:
    TCOMPRESSOR();
    ~TCOMPRESSOR() override;
    TCOMPRESSOR(const TCOMPRESSOR&) = delete;
    TCOMPRESSOR& operator=(const TCOMPRESSOR&) = delete;

    // True when destination now holds compressed data; false when coding would
    // not make the data smaller, and destination holds a plain copy.
    // Source and destination may be the same block.
    bool Compress(const TMEMORY& source, TMEMORY& destination);
    // True when source was compressed data and destination now holds the
    // decoded bytes; false otherwise (not compressed, a negative size, a stream
    // that ends early or decodes past its size), destination holding a plain
    // copy of source.
    bool Decompress(const TMEMORY& source, TMEMORY& destination);

    // At least 16 bytes long and starting with the two magic words.
    static bool IsCompressed(const TMEMORY& block);
    // The file exists and its first 8 bytes are the two magic words.
    static bool IsCompressedFile(const std::string& fileName);

private:
    struct TWORKSPACE;
    std::unique_ptr<TWORKSPACE> Work; // the encoder's input buffer and match chains
    TMEMORY Temp;
};

// The plain encoder: the same greedy coder as Compress, but each search walks
// its two hash chains to the end and each string is filed on its own.
// Compress skips strings that cannot give a longer match, looks up matches
// of strings that start with three equal bytes in a chain of its own and
// files runs a word at a time, and must write exactly the same bytes, down
// to the choice among equally long matches; tests, the fuzz target and the
// benchmark compare the two. Same results as Compress, several times slower
// on pictures and binary data.
bool CompressReference(const TMEMORY& source, TMEMORY& destination);

// The plain decoder: one byte at a time through a 4096-byte window, exactly as
// the format reads. The fast decoder of TCOMPRESSOR must agree with it on every
// input; tests and the fuzz target compare the two. Same results as Decompress.
bool DecompressReference(const TMEMORY& source, TMEMORY& destination);

} // namespace qz7
