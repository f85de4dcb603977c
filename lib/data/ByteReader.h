#pragma once
// The bounded reader that every file decoder reads its data through.
//
// The reader never leaves its byte span: a read past the end gives zero bytes
// and sets the end flag, so no input can make a decoder read outside its data.
// Headers are read as records: Record takes the header's bytes, and its
// fields are read at their named offsets, so a decoder reads like the
// format's own table.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lib/data/Memory.h"

namespace qz7 {

class TBYTEREADER {
public:
    TBYTEREADER(const uint8_t* data, size_t size) : Data(data), Length(data ? size : 0) {}
    // The bytes of a memory block (none when it is empty).
    explicit TBYTEREADER(const TMEMORY& block)
        : TBYTEREADER(block.Address, block.Size > 0 ? size_t(block.Size) : 0)
    {
    }

    uint8_t Byte()
    {
        if (Pos < Length)
            return Data[Pos++];
        Ended = true;
        Pos++;
        return 0;
    }
    uint16_t WordLE()
    {
        uint16_t lo = Byte();
        return uint16_t(lo | Byte() << 8);
    }
    uint16_t WordBE()
    {
        uint16_t hi = Byte();
        return uint16_t(hi << 8 | Byte());
    }
    uint32_t DWordLE()
    {
        uint32_t lo = WordLE();
        return lo | uint32_t(WordLE()) << 16;
    }
    // Copies count bytes; the part beyond the data is zero-filled.
    void Read(void* destination, size_t count)
    {
        auto* out = static_cast<uint8_t*>(destination);
        size_t have = Available() < count ? Available() : count;
        if (have)
            std::memcpy(out, Data + Pos, have);
        if (have < count) {
            std::memset(out + have, 0, count - have);
            Ended = true;
        }
        Pos += count;
    }
    // A reader of the next length bytes alone (a header or a record), whose
    // fields are then read at their offsets; this reader moves past them.
    // The part beyond the data reads as zero bytes, and sets the end flag here.
    TBYTEREADER Record(size_t length)
    {
        const size_t have = Available() < length ? Available() : length;
        TBYTEREADER record(have ? Data + Pos : nullptr, have);
        if (have < length)
            Ended = true;
        Pos += length;
        return record;
    }

    // Values at an offset from the start, without moving the position; zero
    // beyond the data.
    uint8_t ByteAt(size_t at) const { return at < Length ? Data[at] : 0; }
    uint16_t WordLEAt(size_t at) const { return uint16_t(ByteAt(at) | ByteAt(at + 1) << 8); }
    uint32_t DWordLEAt(size_t at) const { return WordLEAt(at) | uint32_t(WordLEAt(at + 2)) << 16; }

    void Skip(size_t n) { Pos += n; }
    void Seek(size_t p) { Pos = p; }
    // Steps back n bytes (never before the start).
    void Back(size_t n) { Pos = Pos > n ? Pos - n : 0; }

    size_t Position() const { return Pos; }
    size_t Size() const { return Length; }
    size_t Available() const { return Pos < Length ? Length - Pos : 0; }
    // True once the position has reached the end of the data.
    bool AtEnd() const { return Pos >= Length; }
    // True once a read asked for bytes beyond the end.
    bool Ended = false;
    const uint8_t* Start() const { return Data; }

private:
    const uint8_t* Data;
    size_t Length;
    size_t Pos = 0;
};

} // namespace qz7
