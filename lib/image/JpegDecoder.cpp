#include "lib/image/JpegDecoder.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lib/data/ByteReader.h"
#include "lib/image/JpegColour.h"
#include "lib/image/JpegHuffman.h"
#include "lib/image/JpegTransform.h"
#include "lib/image/Readers.h"

namespace qz7 {
namespace {

// Natural position (row * 8 + column) of coefficient k in zig-zag order (T.81 Figure 5).
constexpr uint8_t ZigZag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// ZigZag for the positions a sequential block's decoding can reach: up to 63
// further on for the end of the block and 15 for the run of 16 zeros, which
// write nothing that counts; those all go to a spare place after the 64.
constexpr int32_t SparePlace = 64;
constexpr auto ZigZagReach = [] {
    std::array<uint8_t, 128> places{};
    for (int32_t k = 0; k < 128; k++)
        places[size_t(k)] = k < 64 ? ZigZag[k] : uint8_t(SparePlace);
    return places;
}();

constexpr int32_t MarkerSOF2 = 0xFFC2, MarkerDHT = 0xFFC4;
constexpr int32_t MarkerRST0 = 0xFFD0, MarkerRST7 = 0xFFD7, MarkerSOI = 0xFFD8, MarkerEOI = 0xFFD9;
constexpr int32_t MarkerSOS = 0xFFDA, MarkerDQT = 0xFFDB, MarkerDNL = 0xFFDC, MarkerDRI = 0xFFDD;
constexpr int32_t MarkerCOM = 0xFFFE;
constexpr int32_t MaxComponents = 3;

bool IsFrameMarker(int32_t m)
{
    return m >= 0xFFC0 && m <= 0xFFCF && m != 0xFFC4 && m != 0xFFC8 && m != 0xFFCC;
}

struct TFREE {
    void operator()(void* p) const { std::free(p); }
};

struct TJPEGCOMPONENT {
    int32_t Id = 0;
    int32_t H = 1;
    int32_t V = 1;
    int32_t Tq = 0;
    // Scan tables, set by each SOS.
    int32_t Td = 0;
    int32_t Ta = 0;
    int32_t Predictor = 0;
    int32_t EobRun = 0;
    // Progressive frames: blocks that a non-interleaved scan covers, and the
    // coefficient buffer (zig-zag order) with its row length in blocks.
    int32_t ScanBlocksX = 0;
    int32_t ScanBlocksY = 0;
    int32_t BufferBlocksX = 0;
    int32_t BufferBlocks = 0;
    std::unique_ptr<int16_t, TFREE> Coefficients;
    // The samples of one row of MCUs (8 x V rows of BandStride samples).
    int32_t BandStride = 0;
    std::unique_ptr<int32_t[]> Band;
};

struct TJPEGSCAN {
    int32_t Count = 0;
    int32_t Component[MaxComponents] = {};
    int32_t Ss = 0;
    int32_t Se = 0;
    int32_t Ah = 0;
    int32_t Al = 0;
};

inline int32_t WrapAdd(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) + uint32_t(b));
}
inline int32_t WrapMul(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) * uint32_t(b));
}
inline int32_t WrapShift(int32_t a, int32_t n)
{
    return int32_t(uint32_t(a) << n);
}

// The coefficients of a decoded block as a list of natural positions and
// values, the DC first, with room for the one store past the last. A list
// of the DC alone is a flat block.
struct TBLOCKLIST {
    int32_t Values[65];
    uint8_t Positions[65];
    int32_t Count;
};

class TJPEGDECODER {
public:
    TJPEGDECODER(const uint8_t* data, size_t size, TJPEGDECODE& out, const TJPEGOPTIONS& options)
        : R(data, size), Out(out), Options(options)
    {
        BuildJpegBasis(Basis);
        std::memset(KnownFromBit, NotCoded, sizeof KnownFromBit);
    }

    void Run()
    {
        if (R.WordBE() != MarkerSOI)
            return;
        while (!End && FrameType == 0)
            ReadMarker();
        if (FrameType != 0 && !End)
            DecodeFrame();
    }

private:
    // ---- markers and segments ----

    // Reads the next marker, scanning forward over anything else, and
    // processes its segment unless it lies outside [expectLo, expectHi] when
    // an expected range is given. 0 at the end of the data.
    int32_t ReadMarker(int32_t expectLo = 0, int32_t expectHi = 0)
    {
        int32_t m = R.WordBE();
        while (!(m >= 0xFFC0 && m <= 0xFFFE) && !R.Ended) {
            R.Back(1);
            m = R.WordBE();
        }
        if (R.Ended) {
            End = true;
            return 0;
        }
        if (expectLo && (m < expectLo || m > expectHi))
            return m;
        ProcessMarker(m);
        return m;
    }
    void ProcessMarker(int32_t m)
    {
        if (IsFrameMarker(m))
            ReadFrameHeader(m);
        else if (m == MarkerDHT)
            ReadHuffmanTables();
        else if (m == MarkerDQT)
            ReadQuantisationTables();
        else if (m == MarkerSOS)
            ReadScanHeader();
        else if (m == MarkerDRI)
            ReadRestartInterval();
        else if ((m >= 0xFFE0 && m <= 0xFFEF) || m == MarkerCOM)
            SkipSegment();
        else if (m == MarkerEOI)
            End = true;
    }
    // The end of the segment whose length word is read next. The length is
    // read in a statement of its own: in Position() + WordBE() the order of
    // the two calls would be the compiler's choice.
    size_t SegmentEnd()
    {
        const size_t start = R.Position();
        const size_t length = R.WordBE();
        return start + length;
    }
    void SkipSegment() { R.Seek(SegmentEnd()); }
    void ReadFrameHeader(int32_t m)
    {
        size_t start = R.Position();
        int32_t length = R.WordBE();
        R.Byte(); // precision: 8-bit samples are assumed
        int32_t height = R.WordBE();
        int32_t width = R.WordBE();
        int32_t count = R.Byte();
        TJPEGCOMPONENT read[MaxComponents];
        for (int32_t i = 0; i < count; i++) {
            int32_t id = R.Byte(), hv = R.Byte(), tq = R.Byte();
            if (i < MaxComponents) {
                read[i].Id = id;
                read[i].H = hv >> 4;
                read[i].V = hv & 15;
                read[i].Tq = tq;
            }
        }
        R.Seek(start + size_t(length));
        // Lossless, hierarchical and arithmetic-coded frames are not decoded;
        // nor is a second frame, which would change the size under the first.
        if (m > MarkerSOF2 || FrameType != 0) {
            End = true;
            return;
        }
        FrameType = m;
        ComponentCount = count;
        for (int32_t i = 0; i < MaxComponents; i++)
            Components[i] = std::move(read[i]);
        Out.FrameFound = true;
        Out.Width = width;
        Out.Height = height;
        if (PictureSizeFits(width, height) && !PictureAreaFits(width, height, int64_t(R.Size()))) {
            Out.TooLarge = true;
            End = true;
            return;
        }
        uint32_t* target = Options.Target ? Options.Target(width, height) : nullptr;
        Out.SizeOk = target ? Out.Plane.Attach(target, width, height) : Out.Plane.Allocate(width, height);
        if (!Out.SizeOk || !FrameSupported())
            End = true;
    }
    // One or three components (two are decoded too, without defined colours)
    // with factors 1 or 2, the first having the largest.
    bool FrameSupported()
    {
        if (ComponentCount < 1 || ComponentCount > MaxComponents)
            return false;
        for (int32_t i = 0; i < ComponentCount; i++) {
            const TJPEGCOMPONENT& c = Components[i];
            if (c.H < 1 || c.H > 2 || c.V < 1 || c.V > 2 || c.H > Components[0].H || c.V > Components[0].V)
                return false;
        }
        return true;
    }
    void ReadHuffmanTables()
    {
        const size_t end = SegmentEnd();
        while (R.Position() < end && !R.Ended) {
            int32_t classNumber = R.Byte();
            uint8_t counts[16];
            R.Read(counts, 16);
            int32_t total = 0;
            for (uint8_t c : counts)
                total += c;
            uint8_t symbols[16 * 255];
            R.Read(symbols, size_t(total));
            int32_t tableClass = classNumber >> 4, number = classNumber & 15;
            if (tableClass <= 1 && number <= 3)
                BuildJpegHuffman(Huffman[tableClass][number], tableClass, counts, symbols, total);
        }
    }
    void ReadQuantisationTables()
    {
        const size_t end = SegmentEnd();
        while (R.Position() < end && !R.Ended) {
            int32_t precisionNumber = R.Byte();
            int32_t table[64];
            for (int32_t& q : table)
                q = (precisionNumber >> 4) ? R.WordBE() : R.Byte();
            int32_t number = precisionNumber & 15;
            if (number <= 3) {
                std::copy(table, table + 64, Quant[number]);
                std::copy(table, table + 64, QuantReach[number]);
                QuantDefined[number] = true;
            }
        }
    }
    void ReadScanHeader()
    {
        R.WordBE();
        int32_t count = R.Byte();
        Scan = TJPEGSCAN();
        ScanValid = count >= 1 && count <= MaxComponents;
        Scan.Count = std::min(count, MaxComponents);
        for (int32_t i = 0; i < count; i++) {
            int32_t id = R.Byte(), tables = R.Byte();
            if (i >= MaxComponents)
                continue;
            if (id > ComponentCount)
                id = 1;
            int32_t match = 0;
            for (int32_t c = 0; c < std::min(ComponentCount, MaxComponents); c++)
                if (Components[c].Id == id) {
                    match = c;
                    break;
                }
            Scan.Component[i] = match;
            Components[match].Td = tables >> 4;
            Components[match].Ta = tables & 15;
        }
        Scan.Ss = R.Byte();
        Scan.Se = std::min(int32_t(R.Byte()), 63);
        int32_t a = R.Byte();
        Scan.Ah = a >> 4;
        Scan.Al = a & 15;
        ScanRead = true;
    }
    void ReadRestartInterval()
    {
        R.WordBE();
        RestartInterval = R.WordBE();
    }

    // ---- frames and scans ----

    void DecodeFrame()
    {
        Hmax = Components[0].H;
        Vmax = Components[0].V;
        McusX = (Out.Width + 8 * Hmax - 1) / (8 * Hmax);
        McusY = (Out.Height + 8 * Vmax - 1) / (8 * Vmax);
        if (!AllocateBands() || (Progressive() && !AllocateCoefficients()))
            return;
        while (!End) {
            ScanRead = false;
            while (!End && !ScanRead)
                ReadMarker();
            // Every scan may cost a pass over the whole picture, so a small
            // file may not repeat them without end.
            if (End || ++ScansRead > MaxJpegScans)
                break;
            DecodeScan();
            if (End)
                break;
            int32_t m = ReadMarker(MarkerEOI, MarkerEOI);
            if (End || m == MarkerEOI)
                break;
            R.Back(2);
        }
        if (Progressive())
            OutputProgressive();
    }
    bool Progressive() const { return FrameType == MarkerSOF2; }
    bool AllocateCoefficients()
    {
        for (int32_t i = 0; i < ComponentCount; i++) {
            TJPEGCOMPONENT& c = Components[i];
            // Every block a scan or the output can name lies in the
            // component's share of the MCUs, which is no larger than
            // ((width + 15) / 8) x ((height + 15) / 8) blocks; a buffer of
            // just that share keeps the chroma's blocks together and touches
            // fewer fresh pages.
            c.BufferBlocksX = McusX * c.H;
            c.BufferBlocks = c.BufferBlocksX * McusY * c.V;
            c.ScanBlocksX = (Out.Width + 8 * Hmax / c.H - 1) / (8 * Hmax / c.H);
            c.ScanBlocksY = (Out.Height + 8 * Vmax / c.V - 1) / (8 * Vmax / c.V);
            // calloc gives zeroed storage without touching every page up front.
            c.Coefficients.reset(static_cast<int16_t*>(std::calloc(size_t(c.BufferBlocks) * 64 + 64, 2)));
            if (!c.Coefficients)
                return false;
        }
        return true;
    }
    // A scan whose tables were never defined cannot be decoded.
    bool ScanTablesDefined() const
    {
        for (int32_t i = 0; i < Scan.Count; i++) {
            const TJPEGCOMPONENT& c = Components[Scan.Component[i]];
            bool needDc = !Progressive() || (Scan.Ss == 0 && Scan.Ah == 0);
            bool needAc = !Progressive() || Scan.Ss > 0;
            if (c.Tq > 3 || !QuantDefined[c.Tq])
                return false;
            if (needDc && (c.Td > 3 || !Huffman[0][c.Td].Valid))
                return false;
            if (needAc && (c.Ta > 3 || !Huffman[1][c.Ta].Valid))
                return false;
        }
        return true;
    }
    // Whether a progressive scan continues the ones before it (T.81
    // G.1.1.1.1): a DC scan codes the DC coefficient alone, an AC scan one
    // component's band Ss..Se; each coefficient is first coded once (Ah = 0)
    // and then refined one bit at a time (Ah = the Al before it, Al = Ah - 1).
    // Anything else is damaged data. The scan's coefficients are recorded as
    // known down to bit Al.
    bool ScanContinuesProgression()
    {
        const bool dc = Scan.Ss == 0;
        if (dc ? Scan.Se != 0 : (Scan.Se < Scan.Ss || Scan.Count != 1))
            return false;
        if (Scan.Al > 13 || (Scan.Ah != 0 && Scan.Al != Scan.Ah - 1))
            return false;
        for (int32_t i = 0; i < Scan.Count; i++) {
            int8_t* known = KnownFromBit[Scan.Component[i]];
            for (int32_t k = Scan.Ss; k <= Scan.Se; k++) {
                if (known[k] != (Scan.Ah == 0 ? NotCoded : Scan.Ah))
                    return false;
                known[k] = int8_t(Scan.Al);
            }
        }
        return true;
    }
    void DecodeScan()
    {
        if (!ScanValid || !ScanTablesDefined() || (Progressive() && !ScanContinuesProgression())) {
            End = true;
            return;
        }
        if (!Progressive())
            for (int32_t i = 0; i < Scan.Count; i++) {
                const TJPEGCOMPONENT& c = Components[Scan.Component[i]];
                PrepareJpegSequential(Huffman[0][c.Td]);
                PrepareJpegSequential(Huffman[1][c.Ta]);
            }
        McuIndex = 0;
        UnitX = UnitY = 0;
        UnitsPerRow = Progressive() && Scan.Ss > 0 ? Components[Scan.Component[0]].ScanBlocksX : McusX;
        for (TJPEGCOMPONENT& c : Components)
            c.EobRun = 0;
        ScanCoversFrame = CoversFrame();
        DecodeIntervals();
        // The MCUs of a row that the scan ended in have been decoded but not
        // yet written.
        if (!Progressive() && ScanCoversFrame && UnitX > 0)
            OutputBand(UnitY, 0, UnitX);
    }
    bool CoversFrame() const
    {
        if (Scan.Count != ComponentCount)
            return false;
        for (int32_t i = 0; i < Scan.Count; i++)
            for (int32_t j = 0; j < i; j++)
                if (Scan.Component[i] == Scan.Component[j])
                    return false;
        return true;
    }
    void DecodeIntervals()
    {
        for (;;) {
            DecodeInterval();
            if (End)
                return;
            int32_t m = ReadMarker(MarkerRST0, MarkerRST7);
            if (End)
                return;
            if (m >= MarkerRST0 && m <= MarkerRST7)
                continue;
            R.Back(2);
            return;
        }
    }
    int64_t ScanUnits() const
    {
        if (Progressive() && Scan.Ss > 0) {
            const TJPEGCOMPONENT& c = Components[Scan.Component[0]];
            return int64_t(c.ScanBlocksX) * c.ScanBlocksY;
        }
        return int64_t(McusX) * McusY;
    }
    void DecodeInterval()
    {
        Bits.Start(R.Start(), R.Size(), R.Position());
        for (TJPEGCOMPONENT& c : Components) {
            c.Predictor = 0;
            c.EobRun = 0;
        }
        int64_t units = ScanUnits();
        int32_t done = 0;
        while (McuIndex < units && !Bits.Stopped) {
            DecodeUnit();
            McuIndex++;
            if (++UnitX == UnitsPerRow) {
                UnitX = 0;
                UnitY++;
            }
            if (RestartInterval && ++done == RestartInterval)
                break;
        }
        Bits.SkipToMarker();
        R.Seek(Bits.Position());
        if (Bits.EndOfData) {
            End = true;
            return;
        }
        SkipDnl();
    }
    void SkipDnl()
    {
        if (R.Available() >= 2 && (R.Start()[R.Position()] << 8 | R.Start()[R.Position() + 1]) == MarkerDNL) {
            R.Skip(2);
            SkipSegment();
        }
    }
    void DecodeUnit()
    {
        if (!Progressive())
            DecodeBaselineMcu();
        else if (Scan.Ss == 0)
            DecodeProgressiveDcMcu();
        else
            DecodeProgressiveAcBlock();
    }

    // ---- baseline and extended sequential ----

    void DecodeBaselineMcu()
    {
        if (Options.Reference || !DecodeBaselineMcuFast())
            for (int32_t i = 0; i < Scan.Count; i++) {
                int32_t ci = Scan.Component[i];
                const TJPEGCOMPONENT& c = Components[ci];
                for (int32_t by = 0; by < c.V; by++)
                    for (int32_t bx = 0; bx < c.H; bx++)
                        DecodeBaselineBlock(ci, BandBlock(ci, UnitX, bx, by), c.BandStride);
            }
        // A scan of all the components fills whole rows of MCUs, which are
        // converted a row at a time; a scan of some of them writes its MCUs
        // one by one, over whatever the others hold.
        if (!ScanCoversFrame)
            OutputBand(UnitY, UnitX, UnitX + 1);
        else if (UnitX + 1 == McusX)
            OutputBand(UnitY, 0, McusX);
    }
    // The MCU through the fast bit reader (TJPEGFASTBITS). False when its
    // bits ran past a marker or the end, or a code was damaged: the reader
    // and the predictors are then as they were, for the careful decode.
    // The coefficients of all the MCU's blocks are decoded before any is
    // transformed, so that the transform's wide loads do not wait for the
    // narrow stores of the coefficients just written.
    bool DecodeBaselineMcuFast()
    {
        const TJPEGBITS::TSAVED saved = Bits.Save();
        int32_t predictors[MaxComponents];
        for (int32_t i = 0; i < MaxComponents; i++)
            predictors[i] = Components[i].Predictor;
        const bool done = DecodeMcuCoefficientsFast();
        int32_t block = 0;
        for (int32_t i = 0; i < Scan.Count; i++) {
            const int32_t ci = Scan.Component[i];
            const TJPEGCOMPONENT& c = Components[ci];
            for (int32_t by = 0; by < c.V; by++)
                for (int32_t bx = 0; bx < c.H && done; bx++, block++)
                    TransformDecoded(block, BandBlock(ci, UnitX, bx, by), c.BandStride);
        }
        if (done)
            return true;
        Bits.Restore(saved);
        for (int32_t i = 0; i < MaxComponents; i++)
            Components[i].Predictor = predictors[i];
        return false;
    }
    // The coefficients of every block of the MCU, in a function of its own:
    // the decoding loop then has the registers to itself, and keeps its
    // buffer, counters and pointers in them. True when the bits were all
    // there and no code was damaged.
    __attribute__((noinline)) bool DecodeMcuCoefficientsFast()
    {
        TJPEGFASTBITS fast(Bits);
        uint64_t acc = fast.StartAcc();
        int32_t count = fast.StartCount();
        int32_t block = 0;
        for (int32_t i = 0; i < Scan.Count; i++) {
            const int32_t ci = Scan.Component[i];
            for (int32_t b = 0; b < Components[ci].V * Components[ci].H; b++, block++)
                DecodeCoefficientsFast(fast, acc, count, ci, Mcu[block]);
        }
        return fast.Finish(acc, count);
    }
    // The transform of block `block` of the MCU; one with only its DC
    // coefficient is flat, the DC times the first basis value twice (what
    // the transform itself gives), and is filled in directly.
    void TransformDecoded(int32_t block, int32_t* samples, int32_t stride)
    {
        const TBLOCKLIST& list = Mcu[block];
        if (list.Count > 1) {
            SparseDct(Basis, list.Positions, list.Values, list.Count, samples, stride);
            return;
        }
        const int32_t value = WrapMul(WrapMul(list.Values[0], Basis.Value[0][0]), Basis.Value[0][0]);
        for (int32_t y = 0; y < 8; y++)
            for (int32_t x = 0; x < 8; x++)
                samples[y * stride + x] = value;
    }
    // The coefficients of DecodeBaselineBlock through the fast reader, into
    // the list. The code and its extra bits are mostly one look-up.
    // Every step stores its coefficient, but one past the 64 (the end of
    // the block, a run of 16 zeros beyond it) is not kept: the next store
    // goes to the same entry, so that no branch decides it.
    void DecodeCoefficientsFast(TJPEGFASTBITS& fast, uint64_t& acc, int32_t& count, int32_t ci,
                                TBLOCKLIST& list)
    {
        TJPEGCOMPONENT& c = Components[ci];
        const int32_t* q = QuantReach[c.Tq];
        const TJPEGHUFFMAN &dc = Huffman[0][c.Td], &ac = Huffman[1][c.Ta];
        fast.Need(acc, count);
        int32_t difference;
        if (const int32_t entry = dc.Sequential[acc >> (64 - JpegSequentialBits)]) {
            acc <<= entry & 0xFF;
            count -= entry & 0xFF;
            difference = entry >> 16;
        } else {
            const int32_t s = fast.Decode(dc, acc, count);
            if (s > 16)
                fast.Damage();
            difference = TJPEGFASTBITS::Extend(s > 16 ? 0 : s, acc, count);
        }
        c.Predictor = WrapAdd(c.Predictor, difference);
        // The loop's pointers are its own values, so that they stay in
        // registers rather than being worked out from the decoder each time.
        const int32_t* look = ac.Sequential;
        uint8_t* positions = list.Positions;
        int32_t* values = list.Values;
        positions[0] = 0;
        values[0] = WrapMul(c.Predictor, q[0]);
        int32_t n = 1;
        for (int32_t k = 1; k < 64;) {
            // Enough for a code found in the look-up; the long way tops up
            // for the longest code and its extra bits.
            fast.Need(acc, count, JpegSequentialBits);
            int32_t value;
            if (const int32_t entry = look[acc >> (64 - JpegSequentialBits)]) {
                acc <<= entry & 0xFF;
                count -= entry & 0xFF;
                k += (entry >> 8) & 0xFF;
                value = entry >> 16;
            } else {
                fast.Need(acc, count);
                const int32_t rs = fast.Decode(ac, acc, count);
                const int32_t r = rs >> 4, s = rs & 15;
                if (s == 0) {
                    if (r != 15)
                        break;
                    k += 16;
                    continue;
                }
                k += r;
                value = TJPEGFASTBITS::Extend(s, acc, count);
            }
            positions[n] = ZigZagReach[size_t(k)];
            values[n] = WrapMul(value, q[k]);
            n += k <= 63;
            k++;
        }
        list.Count = n;
    }
    int32_t DecodeDcDifference(const TJPEGHUFFMAN& table)
    {
        int32_t s = Bits.Decode(table);
        // A DC difference of more than 16 bits has no meaning: damaged data.
        if (s > 16) {
            Bits.Damage();
            return 0;
        }
        return Bits.ReceiveExtend(s);
    }
    void DecodeBaselineBlock(int32_t ci, int32_t* samples, int32_t stride)
    {
        TJPEGCOMPONENT& c = Components[ci];
        const int32_t* q = Quant[c.Tq];
        const TJPEGHUFFMAN& ac = Huffman[1][c.Ta];
        // The block buffer is all zero between blocks: only the positions a
        // block wrote are cleared again after its transform.
        int32_t* coefficients = BlockBuffer;
        uint8_t written[64];
        int32_t count = 0;
        c.Predictor = WrapAdd(c.Predictor, DecodeDcDifference(Huffman[0][c.Td]));
        coefficients[0] = WrapMul(c.Predictor, q[0]);
        for (int32_t k = 1; k < 64;) {
            if (const int32_t fast = Bits.DecodeFastAc(ac)) {
                k += (fast >> 8) & 15;
                if (k <= 63) {
                    coefficients[ZigZag[k]] = WrapMul(fast >> 16, q[k]);
                    written[count++] = ZigZag[k];
                }
                k++;
                continue;
            }
            const int32_t rs = Bits.Decode(ac);
            const int32_t r = rs >> 4, s = rs & 15;
            if (s == 0) {
                if (r != 15)
                    break;
                k += 16;
                continue;
            }
            k += r;
            const int32_t value = Bits.ReceiveExtend(s);
            if (k <= 63) {
                coefficients[ZigZag[k]] = WrapMul(value, q[k]);
                written[count++] = ZigZag[k];
            }
            k++;
        }
        Transform(coefficients, samples, stride);
        coefficients[0] = 0;
        for (int32_t i = 0; i < count; i++)
            coefficients[written[i]] = 0;
    }
    void Transform(const int32_t* coefficients, int32_t* samples, int32_t stride) const
    {
        if (Options.Reference)
            JpegInverseDctReference(Basis, coefficients, samples, stride);
        else
            InverseDct(Basis, coefficients, samples, stride);
    }

    // ---- progressive (T.81 Annex G) ----

    // The coefficients of block (bx, by) of a component, or null beyond its buffer.
    int16_t* BlockAt(TJPEGCOMPONENT& c, int32_t bx, int32_t by)
    {
        int64_t index = int64_t(by) * c.BufferBlocksX + bx;
        if (bx >= c.BufferBlocksX || index >= c.BufferBlocks)
            return nullptr;
        return c.Coefficients.get() + index * 64;
    }
    void DecodeProgressiveDcMcu()
    {
        const int32_t mx = UnitX, my = UnitY;
        for (int32_t i = 0; i < Scan.Count; i++) {
            TJPEGCOMPONENT& c = Components[Scan.Component[i]];
            for (int32_t by = 0; by < c.V; by++)
                for (int32_t bx = 0; bx < c.H; bx++) {
                    int16_t* block = BlockAt(c, mx * c.H + bx, my * c.V + by);
                    if (!block) {
                        Bits.Damage();
                        return;
                    }
                    if (Scan.Ah == 0) {
                        c.Predictor = WrapAdd(c.Predictor, DecodeDcDifference(Huffman[0][c.Td]));
                        block[0] = int16_t(WrapShift(c.Predictor, Scan.Al));
                    } else if (Bits.Bit()) {
                        block[0] = int16_t(block[0] | (1 << Scan.Al));
                    }
                }
        }
    }
    void DecodeProgressiveAcBlock()
    {
        TJPEGCOMPONENT& c = Components[Scan.Component[0]];
        const int32_t bx = UnitX, by = UnitY;
        int16_t* block = BlockAt(c, bx, by);
        if (!block) {
            Bits.Damage();
            return;
        }
        if (Scan.Ah == 0)
            DecodeAcFirst(c, block);
        else
            DecodeAcRefine(c, block);
    }
    void DecodeAcFirst(TJPEGCOMPONENT& c, int16_t* block)
    {
        if (c.EobRun > 0) {
            c.EobRun--;
            return;
        }
        const TJPEGHUFFMAN& ac = Huffman[1][c.Ta];
        for (int32_t k = Scan.Ss; k <= Scan.Se; k++) {
            if (const int32_t fast = Bits.DecodeFastAc(ac)) {
                k += (fast >> 8) & 15;
                if (k <= 63)
                    block[k] = int16_t(WrapShift(fast >> 16, Scan.Al));
                continue;
            }
            int32_t rs = Bits.Decode(ac);
            int32_t r = rs >> 4, s = rs & 15;
            if (s == 0) {
                if (r < 15) {
                    // EOBRUN = 2^r + RECEIVE(r) - 1 blocks after this one.
                    c.EobRun = (1 << r) - 1 + Bits.Receive(r);
                    break;
                }
                k += 15;
                continue;
            }
            k += r;
            int32_t value = Bits.ReceiveExtend(s);
            if (k <= 63)
                block[k] = int16_t(WrapShift(value, Scan.Al));
        }
    }
    // One correction bit for a coefficient that is already non-zero.
    void Refine(int16_t& coefficient, int32_t p1)
    {
        if (Bits.Bit() && (coefficient & p1) == 0)
            coefficient = int16_t(coefficient >= 0 ? coefficient + p1 : coefficient - p1);
    }
    // The plain refinement of T.81 G.1.2.3, coefficient by coefficient: the
    // reference that the fast one below is compared against.
    void DecodeAcRefinePlain(TJPEGCOMPONENT& c, int16_t* block)
    {
        const int32_t p1 = 1 << Scan.Al;
        const TJPEGHUFFMAN& ac = Huffman[1][c.Ta];
        int32_t k = Scan.Ss;
        if (c.EobRun == 0) {
            for (; k <= Scan.Se && !Bits.Stopped; k++) {
                int32_t rs = Bits.Decode(ac);
                int32_t r = rs >> 4, s = rs & 15;
                int32_t value = 0;
                if (s != 0) {
                    value = Bits.Bit() ? p1 : -p1;
                } else if (r != 15) {
                    c.EobRun = (1 << r) + Bits.Receive(r);
                    break;
                }
                // Skip r zero coefficients (refining the non-zero ones on the
                // way), then place the new coefficient in the next zero one.
                for (; k <= Scan.Se; k++) {
                    if (block[k] != 0) {
                        Refine(block[k], p1);
                    } else {
                        if (r == 0)
                            break;
                        r--;
                    }
                }
                if (value != 0 && k <= Scan.Se)
                    block[k] = int16_t(value);
            }
        }
        if (c.EobRun > 0) {
            for (; k <= Scan.Se; k++)
                if (block[k] != 0)
                    Refine(block[k], p1);
            c.EobRun--;
        }
    }
    void DecodeAcRefine(TJPEGCOMPONENT& c, int16_t* block)
    {
        if (Options.Reference)
            DecodeAcRefinePlain(c, block);
        else
            DecodeAcRefineFast(c, block);
    }
    // The same bits read in the same order as the plain refinement, but the
    // walk over the band goes from non-zero coefficient to non-zero
    // coefficient through a mask of them, so runs of zeros cost nothing.
    // A refined coefficient never becomes zero (adding p1 to a positive one
    // or subtracting it from a negative one cannot give 0 in 16 bits), so the
    // mask stays true while the block is refined; only new coefficients are
    // added to it.
    void DecodeAcRefineFast(TJPEGCOMPONENT& c, int16_t* block)
    {
        const int32_t p1 = 1 << Scan.Al;
        const TJPEGHUFFMAN& ac = Huffman[1][c.Ta];
        const int32_t se = Scan.Se;
        uint64_t nonZero = NonZeroMask(block) & BitsFrom(Scan.Ss) & BitsUpTo(se);
        int32_t k = Scan.Ss;
        if (c.EobRun == 0) {
            for (; k <= se && !Bits.Stopped; k++) {
                int32_t rs = Bits.Decode(ac);
                int32_t r = rs >> 4, s = rs & 15;
                int32_t value = 0;
                if (s != 0) {
                    value = Bits.Bit() ? p1 : -p1;
                } else if (r != 15) {
                    c.EobRun = (1 << r) + Bits.Receive(r);
                    break;
                }
                // The zero coefficient after r others from k on, or the end of the band.
                uint64_t zeros = ~nonZero & BitsFrom(k) & BitsUpTo(se);
                for (; r > 0 && zeros; r--)
                    zeros &= zeros - 1;
                const int32_t stop = zeros ? __builtin_ctzll(zeros) : se + 1;
                RefineMasked(block, nonZero & BitsFrom(k) & ~BitsFrom(stop), p1);
                k = stop;
                if (value != 0 && k <= se) {
                    block[k] = int16_t(value);
                    nonZero |= uint64_t(1) << k;
                }
            }
        }
        if (c.EobRun > 0) {
            RefineMasked(block, nonZero & BitsFrom(k), p1);
            c.EobRun--;
        }
    }
    // Refines the coefficients of the mask, lowest first. Their correction
    // bits follow each other, so up to 16 of them are read at once where
    // that many come before a marker; near one they are read singly.
    void RefineMasked(int16_t* block, uint64_t mask, int32_t p1)
    {
        while (mask) {
            int32_t at[16];
            int32_t n = 0;
            for (; mask && n < 16; mask &= mask - 1)
                at[n++] = __builtin_ctzll(mask);
            if (!Bits.Has(n)) {
                for (int32_t i = 0; i < n; i++)
                    Refine(block[at[i]], p1);
                continue;
            }
            const int32_t bits = Bits.Receive(n);
            for (int32_t i = 0; i < n; i++) {
                int16_t& coefficient = block[at[i]];
                if ((bits >> (n - 1 - i) & 1) && (coefficient & p1) == 0)
                    coefficient = int16_t(coefficient >= 0 ? coefficient + p1 : coefficient - p1);
            }
        }
    }
    // Bits k..63 (none for k = 64) and bits 0..k.
    static uint64_t BitsFrom(int32_t k) { return k >= 64 ? 0 : ~uint64_t(0) << k; }
    static uint64_t BitsUpTo(int32_t k) { return k >= 63 ? ~uint64_t(0) : (uint64_t(1) << (k + 1)) - 1; }
    // Bit k set for each non-zero coefficient k of the block.
    static uint64_t NonZeroMask(const int16_t* block)
    {
        uint64_t mask = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        for (int32_t i = 0; i < 64; i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i + 8));
            const __m128i zeros = _mm_packs_epi16(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero));
            mask |= uint64_t(~uint32_t(_mm_movemask_epi8(zeros)) & 0xFFFF) << i;
        }
#else
        for (int32_t i = 0; i < 64; i++)
            mask |= uint64_t(block[i] != 0) << i;
#endif
        return mask;
    }
    void OutputProgressive()
    {
        for (int32_t my = 0; my < McusY; my++) {
            for (int32_t mx = 0; mx < McusX; mx++)
                for (int32_t ci = 0; ci < ComponentCount; ci++) {
                    TJPEGCOMPONENT& c = Components[ci];
                    for (int32_t by = 0; by < c.V; by++)
                        for (int32_t bx = 0; bx < c.H; bx++)
                            TransformStored(c, BlockAt(c, mx * c.H + bx, my * c.V + by),
                                            BandBlock(ci, mx, bx, by), c.BandStride);
                }
            OutputBand(my, 0, McusX);
        }
    }
    // Dequantises the block's non-zero coefficients into the all-zero block
    // buffer, transforms it and clears those positions again.
    void TransformStored(const TJPEGCOMPONENT& c, const int16_t* block, int32_t* samples, int32_t stride)
    {
        int32_t* coefficients = BlockBuffer;
        const uint64_t nonZero = block ? NonZeroMask(block) : 0;
        const int32_t* q = Quant[c.Tq & 3];
        for (uint64_t m = nonZero; m; m &= m - 1) {
            const int32_t k = __builtin_ctzll(m);
            coefficients[ZigZag[k]] = WrapMul(block[k], q[k]);
        }
        Transform(coefficients, samples, stride);
        for (uint64_t m = nonZero; m; m &= m - 1)
            coefficients[ZigZag[__builtin_ctzll(m)]] = 0;
    }

    // ---- output ----

    // Where block (bx, by) of MCU column mx of component ci lies in the
    // component's band of samples.
    int32_t* BandBlock(int32_t ci, int32_t mx, int32_t bx, int32_t by)
    {
        TJPEGCOMPONENT& c = Components[ci];
        return c.Band.get() + size_t(by) * 8 * size_t(c.BandStride) + size_t(mx * c.H + bx) * 8;
    }
    // One row of MCUs holds 8 x V rows of samples per component; zeroed, so
    // that a scan of some of the components shows the others as level 0.
    bool AllocateBands()
    {
        try {
            for (int32_t i = 0; i < ComponentCount; i++) {
                TJPEGCOMPONENT& c = Components[i];
                c.BandStride = McusX * 8 * c.H;
                c.Band = std::make_unique<int32_t[]>(size_t(c.BandStride) * 8 * size_t(c.V));
            }
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    // Writes MCU columns mxFrom..mxTo - 1 of MCU row my from the bands:
    // every pixel of the first component's blocks, with the chroma sample
    // nearest to it. Pixels outside the picture are not written.
    void OutputBand(int32_t my, int32_t mxFrom, int32_t mxTo)
    {
        const int32_t h1 = Components[0].H, v1 = Components[0].V;
        const int32_t x0 = mxFrom * 8 * h1, xEnd = std::min(mxTo * 8 * h1, Out.Width);
        const int32_t y0 = my * 8 * v1, yEnd = std::min(y0 + 8 * v1, Out.Height);
        if (x0 >= xEnd)
            return;
        if (Options.Reference || !OutputBandFast(x0, y0, xEnd, yEnd))
            for (int32_t y = y0; y < yEnd; y++) {
                uint32_t* row = Out.Plane.Row(y);
                for (int32_t x = x0; x < xEnd; x++)
                    row[x] = PixelAt(x, y - y0);
            }
        for (int32_t y = y0; y < yEnd; y++)
            Out.Plane.Mark(y, x0, xEnd - 1);
    }
    // The same pixels as PixelAt gives, whole rows at a time, for grey
    // pictures and for colour pictures whose two chroma components share
    // their sampling; false for other pictures. With factors of 1 or 2 the
    // first component has either the chroma's factor or twice it, so a
    // chroma sample covers one or two pixels, and a chroma row one or two
    // pixel rows.
    bool OutputBandFast(int32_t x0, int32_t y0, int32_t xEnd, int32_t yEnd)
    {
        const bool grey = ComponentCount == 1;
        const TJPEGCOMPONENT &luma = Components[0], &cb = Components[1], &cr = Components[2];
        if (!grey && (ComponentCount != 3 || cb.H != cr.H || cb.V != cr.V))
            return false;
        const bool twice = !grey && cb.H != luma.H;
        const int32_t rowsPerChroma = !grey && cb.V != luma.V ? 2 : 1;
        for (int32_t y = y0; y < yEnd; y += rowsPerChroma) {
            const int32_t py = y - y0;
            TJPEGROWS rows;
            rows.Count = xEnd - x0;
            for (int32_t r = 0; r < rowsPerChroma && y + r < yEnd; r++) {
                rows.Luma[r] = luma.Band.get() + size_t(py + r) * size_t(luma.BandStride) + x0;
                rows.Out[r] = Out.Plane.Row(y + r) + x0;
            }
            if (!grey) {
                const size_t at =
                    size_t(py / rowsPerChroma) * size_t(cb.BandStride) + size_t(twice ? x0 / 2 : x0);
                rows.Cb = cb.Band.get() + at;
                rows.Cr = cr.Band.get() + at;
                rows.Twice = twice;
            }
            JpegColourRows(rows);
        }
        return true;
    }
    // Sample of component ci for the pixel in column x and row py of the band.
    int32_t SampleAt(int32_t ci, int32_t x, int32_t py) const
    {
        const TJPEGCOMPONENT& c = Components[ci];
        const int32_t mcuWidth = 8 * Components[0].H;
        const int32_t mx = x / mcuWidth, px = x - mx * mcuWidth;
        int32_t sx = (px * ((c.H << 4) / Components[0].H)) >> 4;
        int32_t sy = (py * ((c.V << 4) / Components[0].V)) >> 4;
        return c.Band[size_t(sy) * size_t(c.BandStride) + size_t(mx * 8 * c.H + sx)];
    }
    uint32_t PixelAt(int32_t x, int32_t py) const
    {
        int32_t y = SampleAt(0, x, py);
        int32_t cb = ComponentCount > 1 ? SampleAt(1, x, py) : 0;
        int32_t cr = ComponentCount > 2 ? SampleAt(2, x, py) : 0;
        if (Options.Reference)
            return JpegToRGBReference(y, cb, cr);
        return JpegToRGB(y, JpegChromaTerms(cb, cr));
    }

    TBYTEREADER R;
    TJPEGDECODE& Out;
    TJPEGOPTIONS Options;
    TJPEGBASIS Basis;
    TJPEGINVERSEDCT InverseDct = JpegChosenInverseDct();
    TJPEGSPARSEDCT SparseDct = JpegChosenSparseDct();
    TJPEGBITS Bits;
    bool End = false;
    int32_t FrameType = 0;
    int32_t ComponentCount = 0;
    TJPEGCOMPONENT Components[MaxComponents];
    int32_t Quant[4][64] = {};
    // The same, with zeros for the positions of ZigZagReach beyond the 64.
    int32_t QuantReach[4][128] = {};
    bool QuantDefined[4] = {};
    TJPEGHUFFMAN Huffman[2][4];
    TJPEGSCAN Scan;
    bool ScanRead = false;
    int32_t ScansRead = 0;
    // Per component and coefficient (zig-zag order): the lowest bit the
    // progressive scans so far have coded, NotCoded before the first.
    static constexpr int8_t NotCoded = -1;
    int8_t KnownFromBit[MaxComponents][64];
    bool ScanValid = false;
    // Whether the scan codes every component of the frame, once each.
    bool ScanCoversFrame = false;
    int32_t RestartInterval = 0;
    int32_t Hmax = 1, Vmax = 1, McusX = 0, McusY = 0;
    int64_t McuIndex = 0;
    // The position of unit McuIndex: column and row of MCUs (or of blocks in
    // a scan of one component's AC coefficients), kept as the units go by.
    int32_t UnitX = 0, UnitY = 0, UnitsPerRow = 1;
    // Dequantised coefficients of the block being decoded, in natural order.
    int32_t BlockBuffer[64] = {};
    // The coefficients of every block of an MCU (up to 2 x 2 for each
    // component).
    TBLOCKLIST Mcu[MaxComponents * 4];
};

} // namespace

void DecodeJpegStream(const uint8_t* data, size_t size, TJPEGDECODE& out, const TJPEGOPTIONS& options)
{
    auto decoder = std::make_unique<TJPEGDECODER>(data, size, out, options);
    decoder->Run();
}

} // namespace qz7
