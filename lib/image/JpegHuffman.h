#pragma once
// Entropy-coded data of a JPEG scan: the bit reader over the scan's bytes and
// the Huffman decoding tables of ITU-T T.81 Annex C and F.2.2.3, with a 9-bit
// look-up table in front that gives the same symbol as walking the per-length
// code ranges.

#include <cstddef>
#include <cstdint>

namespace qz7 {

constexpr int32_t JpegLookBits = 9;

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
};

// Builds a table from the 16 code-length counts and the symbols. A table of
// more than 256 symbols is not valid.
void BuildJpegHuffman(TJPEGHUFFMAN& table, const uint8_t* counts, const uint8_t* symbols, int32_t total);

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

private:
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

} // namespace qz7
