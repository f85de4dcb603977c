#pragma once
// Entropy-coded data of a JPEG scan: the bit reader over the scan's bytes and
// the Huffman decoding tables of ITU-T T.81 Annex C and F.2.2.3, with a 9-bit
// look-up table in front that gives the same symbol as walking the per-length
// code ranges.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qz7 {

constexpr int32_t JpegLookBits = 9;
// The wider look-up of sequential scans, which takes a code together with
// the extra bits of its coefficient, and so wants more bits than a code.
constexpr int32_t JpegSequentialBits = 11;

struct TJPEGHUFFMAN {
    bool Valid = false;
    int32_t Count = 0;
    int32_t MaxCode[18] = {};
    int32_t MinCode[17] = {};
    int32_t ValPtr[17] = {};
    uint8_t Values[256] = {};
    // (length << 8) | symbol of the code that the next 9 bits begin with; 0
    // when that code is longer than 9 bits or does not exist.
    uint16_t Look[1 << JpegLookBits] = {};
    // For AC tables: when the next 9 bits hold a whole run/size code and the
    // extra bits of its coefficient, (value << 16) | (run << 8) | bits used;
    // 0 otherwise.
    int32_t FastAc[1 << JpegLookBits] = {};
    // What the next JpegSequentialBits bits decode to in a sequential scan,
    // code and extra bits together: (value << 16) | (step << 8) | bits used,
    // 0 when they do not hold all of it. A DC table gives the difference
    // (step 0); an AC table the coefficient after a run of step zeros, with
    // the end of the block as a run of 63 and the run of 16 zeros as 15 zeros
    // and a zero.
    // Filled by PrepareJpegSequential, when a sequential scan first uses
    // the table: progressive scans never do, and their files define many
    // tables.
    int32_t Sequential[1 << JpegSequentialBits];
    int32_t Class = 0;
    bool SequentialBuilt = false;
};

// Builds a table of the class (0 DC, 1 AC) from the 16 code-length counts and
// the symbols. A table of more than 256 symbols is not valid.
void BuildJpegHuffman(TJPEGHUFFMAN& table, int32_t tableClass, const uint8_t* counts, const uint8_t* symbols,
                      int32_t total);
// Fills the Sequential look-up of a valid table, once after each build.
void PrepareJpegSequential(TJPEGHUFFMAN& table);

// Bits of entropy-coded data, most significant first. 0xFF 0x00 is a data
// byte 0xFF; 0xFF followed by anything else is a marker, where the bytes
// stop. Asking for bits beyond a marker or the end of the data stops the
// reader (MarkerReached or EndOfData); a damaged code stops it too. Once
// stopped, every read gives zero.
class TJPEGBITS {
public:
    void Start(const uint8_t* data, size_t size, size_t position);
    // Drops the buffered bits and reads on to the next marker or the end;
    // the position is then at the marker.
    void SkipToMarker();
    size_t Position() const { return Pos; }

    int32_t Decode(const TJPEGHUFFMAN& table)
    {
        if (Stopped)
            return 0;
        const uint16_t entry = table.Look[Peek(JpegLookBits)];
        if (!entry)
            return DecodeLong(table);
        Consume(entry >> 8);
        return entry & 0xFF;
    }
    // One AC coefficient through the table's FastAc entries: the entry, with
    // its bits consumed, or 0 when the code must be decoded the long way.
    int32_t DecodeFastAc(const TJPEGHUFFMAN& table)
    {
        if (Stopped)
            return 0;
        const int32_t entry = table.FastAc[Peek(JpegLookBits)];
        if (entry)
            Consume(entry & 0xFF);
        return Stopped ? 0 : entry;
    }
    // RECEIVE and EXTEND of T.81 F.2.2: s bits (0..16) as a signed value.
    int32_t ReceiveExtend(int32_t s)
    {
        const int32_t v = Receive(s);
        if (s <= 0 || Stopped)
            return 0;
        return v < (1 << (s - 1)) ? v - ((1 << s) - 1) : v;
    }
    // One bit (RECEIVE (1)).
    int32_t Bit()
    {
        if (Stopped)
            return 0;
        if (Count == 0) {
            Fill();
            if (Count == 0) {
                Consume(1);
                return 0;
            }
        }
        const int32_t bit = int32_t(Acc >> 63);
        Acc <<= 1;
        Count--;
        return bit;
    }
    // RECEIVE alone: s bits (0..16) as they are.
    int32_t Receive(int32_t s)
    {
        if (s <= 0 || Stopped)
            return 0;
        const int32_t v = int32_t(Peek(s));
        Consume(s);
        return Stopped ? 0 : v;
    }
    // True when the next n bits (0..16) come before any marker or the end,
    // so that reading them together gives what n single reads would.
    bool Has(int32_t n)
    {
        if (Count < n)
            Fill();
        return !Stopped && Count >= n;
    }
    void Damage() { Stop(); }

    bool Stopped = false;
    bool MarkerReached = false;
    bool EndOfData = false;

    // Where the reader is, to come back to (TJPEGFASTBITS).
    struct TSAVED {
        uint64_t Acc;
        int32_t Count;
        size_t Pos;
        bool HitMarker;
    };
    TSAVED Save() const { return {Acc, Count, Pos, HitMarker}; }
    void Restore(const TSAVED& s)
    {
        Acc = s.Acc;
        Count = s.Count;
        Pos = s.Pos;
        HitMarker = s.HitMarker;
    }

private:
    friend class TJPEGFASTBITS;
    // Codes longer than the look-up table: the walk over the code ranges.
    int32_t DecodeLong(const TJPEGHUFFMAN& table);
    void Fill();
    uint32_t Peek(int32_t n)
    {
        if (Count < n)
            Fill();
        return uint32_t(Acc >> (64 - n));
    }
    void Consume(int32_t n)
    {
        if (n > Count) {
            if (HitMarker)
                MarkerReached = true;
            else
                EndOfData = true;
            Stop();
            return;
        }
        Acc <<= n;
        Count -= n;
    }
    void Stop()
    {
        Stopped = true;
        Acc = 0;
        Count = 0;
    }

    const uint8_t* Data = nullptr;
    size_t Size = 0;
    size_t Pos = 0;
    uint64_t Acc = 0;
    int32_t Count = 0;
    bool HitMarker = false;
};

// The bits of whole MCUs, read without a check per read. The buffer is
// filled to at least 32 bits before each code and its extra bits (at most
// 16 + 16), so a code is read with a look-up and two shifts. Past a marker or
// the end of the data it is filled with zero bits, which are counted; when
// the MCU is done, Finish tells whether all the bits it took came before
// those and no code was damaged. Then the reader goes on where this one
// ended; otherwise the caller restores the reader and decodes the MCU again
// the careful way, which stops where the data does, as it always has.
//
// The buffer and its count are values that the decoding loop keeps in
// registers: the functions that are not inlined take and return them by
// value, so that no pointer to them escapes and the stores of coefficients
// cannot be taken to change them.
class TJPEGFASTBITS {
public:
    explicit TJPEGFASTBITS(TJPEGBITS& bits) : Bits(bits) {}
    uint64_t StartAcc() const { return Bits.Acc; }
    int32_t StartCount() const { return Bits.Count; }

    // Tops the buffer up to 32 bits or more when it holds fewer than `least`
    // (a code found in a look-up of that many bits needs no more): whole
    // bytes up to a full
    // buffer, taken at once where the next eight bytes lie in the data and
    // the ones taken hold no 0xFF (the test may err towards finding one,
    // through a borrow from a later byte, which only sends the bytes the
    // byte-wise way); otherwise by the careful reader's fill.
    void Need(uint64_t& acc, int32_t& count, int32_t least = 32)
    {
        if (count >= least)
            return;
        const size_t pos = Bits.Pos;
        if (!Bits.HitMarker && pos <= Bits.Size && Bits.Size - pos >= 8) {
            uint64_t word;
            std::memcpy(&word, Bits.Data + pos, 8);
            word = __builtin_bswap64(word);
            const int32_t n = (64 - count) >> 3;
            const uint64_t taken = ~uint64_t(0) << (64 - 8 * n);
            const uint64_t inverted = ~word;
            const uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
            if (((inverted - ones) & ~inverted & highs & taken) == 0) {
                acc |= (word & taken) >> count;
                Bits.Pos = pos + size_t(n);
                count += 8 * n;
                return;
            }
        }
        const TBUFFER b = Refill(acc, count);
        acc = b.Acc;
        count = b.Count;
    }
    // The code that the buffer begins with, by the look-up table or the code
    // ranges; a code that no range holds is damage.
    int32_t Decode(const TJPEGHUFFMAN& t, uint64_t& acc, int32_t& count)
    {
        const uint16_t entry = t.Look[acc >> (64 - JpegLookBits)];
        int32_t symbol, used;
        if (entry) {
            symbol = entry & 0xFF;
            used = entry >> 8;
        } else {
            const TCODE code = DecodeLong(t, acc);
            symbol = code.Symbol;
            used = code.Used;
        }
        acc <<= used;
        count -= used;
        return symbol;
    }
    // RECEIVE and EXTEND of s bits (0..16).
    static int32_t Extend(int32_t s, uint64_t& acc, int32_t& count)
    {
        if (s == 0)
            return 0;
        const int32_t v = int32_t(acc >> (64 - s));
        acc <<= s;
        count -= s;
        return v < (1 << (s - 1)) ? v - ((1 << s) - 1) : v;
    }
    void Damage() { Damaged = true; }
    // Hands the buffer back; false when the MCU must be decoded again.
    bool Finish(uint64_t acc, int32_t count);

private:
    struct TBUFFER {
        uint64_t Acc;
        int32_t Count;
    };
    struct TCODE {
        int32_t Symbol;
        int32_t Used;
    };
    TBUFFER Refill(uint64_t acc, int32_t count);
    // Codes longer than the look-up table: the walk over the code ranges.
    TCODE DecodeLong(const TJPEGHUFFMAN& t, uint64_t acc);

    TJPEGBITS& Bits;
    int32_t Padding = 0;
    bool Damaged = false;
};

} // namespace qz7
