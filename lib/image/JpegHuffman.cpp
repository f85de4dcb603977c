#include "lib/image/JpegHuffman.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace qz7 {
namespace {

// The code-range tables of T.81 Figure F.15, from the codes of Annex C.
void BuildRanges(TJPEGHUFFMAN& t, const uint8_t* counts)
{
    int32_t codes[256];
    int32_t code = 0;
    int32_t k = 0;
    for (int32_t l = 1; l <= 16; l++) {
        for (int32_t i = 0; i < counts[l - 1]; i++)
            codes[k++] = code++;
        code <<= 1;
    }
    int32_t j = 0;
    for (int32_t l = 1; l <= 16; l++) {
        if (counts[l - 1] == 0) {
            t.MaxCode[l] = -1;
            continue;
        }
        t.ValPtr[l] = j;
        t.MinCode[l] = codes[j];
        j += counts[l - 1];
        t.MaxCode[l] = codes[j - 1];
    }
    t.MaxCode[17] = 0x7FFFFFFF;
}

// The look-up table: DECODE of F.2.2.3 run on every 9-bit pattern.
void BuildLook(TJPEGHUFFMAN& t)
{
    for (int32_t p = 0; p < (1 << JpegLookBits); p++) {
        int32_t l = 1;
        int32_t code = p >> (JpegLookBits - 1);
        while (code > t.MaxCode[l]) {
            if (++l > JpegLookBits)
                break;
            code = code << 1 | (p >> (JpegLookBits - l) & 1);
        }
        t.Look[p] = 0;
        if (l > JpegLookBits)
            continue;
        int32_t index = t.ValPtr[l] + code - t.MinCode[l];
        if (index >= 0 && index < t.Count)
            t.Look[p] = uint16_t(l << 8 | t.Values[index]);
    }
}

// The FastAc entries: a code with a non-zero size whose extra bits also fit
// in the 9 bits, its coefficient value worked out by RECEIVE and EXTEND.
void BuildFastAc(TJPEGHUFFMAN& t)
{
    for (int32_t p = 0; p < (1 << JpegLookBits); p++) {
        t.FastAc[p] = 0;
        const int32_t entry = t.Look[p];
        if (!entry)
            continue;
        const int32_t l = entry >> 8, run = (entry >> 4) & 15, s = entry & 15;
        if (s == 0 || l + s > JpegLookBits)
            continue;
        int32_t v = (p >> (JpegLookBits - l - s)) & ((1 << s) - 1);
        if (v < (1 << (s - 1)))
            v -= (1 << s) - 1;
        t.FastAc[p] = int32_t(uint32_t(v) << 16) | run << 8 | (l + s);
    }
}

// Whether every code of the table fits in its length (as the codes of a
// good file do): the codes are then a prefix code, and a pattern of bits
// that begins with one of them decodes to it and to nothing else.
bool CodesFitLengths(const TJPEGHUFFMAN& t)
{
    for (int32_t l = 1; l <= 16; l++)
        if (t.MaxCode[l] >= (1 << l))
            return false;
    return true;
}

// The Sequential entries, code by code: each code with each value of its
// extra bits where those fit in the look-up too, and for AC tables the end
// of block and the run of 16 zeros, which have none. Every pattern that
// begins with the code and those bits takes the entry. A table whose codes
// do not fit their lengths (damaged data) gets no entries, so that its codes
// are all decoded the long way, by the code ranges.
void BuildSequential(TJPEGHUFFMAN& t, int32_t tableClass)
{
    constexpr int32_t bits = JpegSequentialBits;
    if (!CodesFitLengths(t))
        return;
    auto fill = [&t](int32_t from, int32_t n, int32_t entry) {
        for (int32_t i = 0; i < n; i++)
            t.Sequential[from + i] = entry;
    };
    for (int32_t l = 1; l <= bits; l++) {
        for (int32_t code = t.MinCode[l]; t.MaxCode[l] >= 0 && code <= t.MaxCode[l]; code++) {
            const int32_t symbol = t.Values[t.ValPtr[l] + code - t.MinCode[l]];
            const int32_t run = tableClass == 0 ? 0 : symbol >> 4, s = tableClass == 0 ? symbol : symbol & 15;
            const int32_t prefix = code << (bits - l);
            if (tableClass == 1 && s == 0) {
                // A size of 0 is the end of the block, except for the run of 16.
                fill(prefix, 1 << (bits - l), (run == 15 ? 15 : 63) << 8 | l);
                continue;
            }
            if (s > 16 || l + s > bits)
                continue;
            for (int32_t extra = 0; extra < (1 << s); extra++) {
                int32_t v = extra;
                if (s > 0 && v < (1 << (s - 1)))
                    v -= (1 << s) - 1;
                const int32_t rest = bits - l - s;
                fill(prefix | extra << rest, 1 << rest, int32_t(uint32_t(v) << 16) | run << 8 | (l + s));
            }
        }
    }
}

} // namespace

void BuildJpegHuffman(TJPEGHUFFMAN& table, int32_t tableClass, const uint8_t* counts, const uint8_t* symbols,
                      int32_t total)
{
    // Every field but the sequential look-up, which is filled only when a
    // sequential scan uses the table.
    table.Valid = false;
    table.Count = 0;
    std::fill(std::begin(table.MaxCode), std::end(table.MaxCode), 0);
    std::fill(std::begin(table.MinCode), std::end(table.MinCode), 0);
    std::fill(std::begin(table.ValPtr), std::end(table.ValPtr), 0);
    std::fill(std::begin(table.Values), std::end(table.Values), 0);
    table.Class = tableClass;
    table.SequentialBuilt = false;
    if (total > 256) {
        std::fill(std::begin(table.Look), std::end(table.Look), 0);
        std::fill(std::begin(table.FastAc), std::end(table.FastAc), 0);
        return;
    }
    table.Count = total;
    std::copy(symbols, symbols + total, table.Values);
    BuildRanges(table, counts);
    BuildLook(table);
    BuildFastAc(table);
    table.Valid = true;
}

void PrepareJpegSequential(TJPEGHUFFMAN& table)
{
    if (!table.Valid || table.SequentialBuilt)
        return;
    std::fill(std::begin(table.Sequential), std::end(table.Sequential), 0);
    BuildSequential(table, table.Class);
    table.SequentialBuilt = true;
}

void TJPEGBITS::Start(const uint8_t* data, size_t size, size_t position)
{
    Data = data;
    Size = size;
    Pos = position;
    Acc = 0;
    Count = 0;
    HitMarker = false;
    Stopped = MarkerReached = EndOfData = false;
}

void TJPEGBITS::Fill()
{
    // Fast path: the bytes that fit into the buffer, taken at once when none
    // of them is 0xFF. The test for 0xFF may err towards finding one (a
    // borrow from a later byte), which only sends the bytes the byte-wise way.
    // The scan may start past the end of a truncated segment.
    const int32_t n = (64 - Count) >> 3;
    if (n > 0 && !HitMarker && Pos <= Size && Size - Pos >= 8) {
        uint64_t word;
        std::memcpy(&word, Data + Pos, 8);
        word = __builtin_bswap64(word);
        const uint64_t inverted = ~word;
        const uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
        const uint64_t first = ~uint64_t(0) << (64 - 8 * n);
        if ((((inverted - ones) & ~inverted & highs) & first) == 0) {
            Acc |= (word & first) >> Count;
            Pos += size_t(n);
            Count += 8 * n;
            return;
        }
    }
    while (Count <= 56 && !HitMarker) {
        if (Pos >= Size)
            return;
        uint8_t b = Data[Pos];
        if (b == 0xFF) {
            if (Pos + 1 < Size && Data[Pos + 1] != 0) {
                HitMarker = true;
                return;
            }
            // A stuffed 0xFF 0x00; a 0xFF that ends the data is its last byte.
            Pos += 2;
            if (Pos > Size)
                Pos = Size;
        } else {
            Pos++;
        }
        Acc |= uint64_t(b) << (56 - Count);
        Count += 8;
    }
}

void TJPEGBITS::SkipToMarker()
{
    Acc = 0;
    Count = 0;
    while (!HitMarker && Pos < Size) {
        if (Data[Pos] != 0xFF)
            Pos++;
        else if (Pos + 1 < Size && Data[Pos + 1] != 0)
            HitMarker = true;
        else
            Pos = std::min(Pos + 2, Size);
    }
    if (!HitMarker)
        EndOfData = true;
}

int32_t TJPEGBITS::DecodeLong(const TJPEGHUFFMAN& t)
{
    // The first lengths are known not to match, so the walk over the code
    // ranges goes on from length 10.
    const uint32_t bits = Peek(16);
    for (int32_t l = JpegLookBits + 1; l <= 16; l++) {
        const int32_t code = int32_t(bits >> (16 - l));
        if (code <= t.MaxCode[l]) {
            Consume(l);
            const int32_t index = t.ValPtr[l] + code - t.MinCode[l];
            if (index < 0 || index >= t.Count) {
                Damage();
                return 0;
            }
            return t.Values[index];
        }
    }
    Damage();
    return 0;
}

TJPEGFASTBITS::TBUFFER TJPEGFASTBITS::Refill(uint64_t acc, int32_t count)
{
    Bits.Acc = acc;
    Bits.Count = count;
    Bits.Fill();
    if (Bits.Count < 32) {
        // At a marker or the end: zero bits, counted, up to a whole buffer.
        const int32_t zeros = (64 - Bits.Count) & ~7;
        Padding += zeros;
        Bits.Count += zeros;
    }
    return {Bits.Acc, Bits.Count};
}

TJPEGFASTBITS::TCODE TJPEGFASTBITS::DecodeLong(const TJPEGHUFFMAN& t, uint64_t acc)
{
    const uint32_t bits = uint32_t(acc >> 48);
    for (int32_t l = JpegLookBits + 1; l <= 16; l++) {
        const int32_t code = int32_t(bits >> (16 - l));
        if (code <= t.MaxCode[l]) {
            const int32_t index = t.ValPtr[l] + code - t.MinCode[l];
            if (index < 0 || index >= t.Count)
                break;
            return {t.Values[index], l};
        }
    }
    Damaged = true;
    return {0, 0};
}

bool TJPEGFASTBITS::Finish(uint64_t acc, int32_t count)
{
    if (Damaged || count < Padding)
        return false;
    Bits.Acc = acc;
    Bits.Count = count - Padding;
    return true;
}

} // namespace qz7
