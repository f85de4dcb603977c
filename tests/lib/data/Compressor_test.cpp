#include "lib/data/Compressor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/lib/data/DataTestUtil.h"

namespace qz7 {
namespace {

using TBYTES = std::vector<uint8_t>;

TBYTES Header(int32_t plainSize)
{
    TBYTES h = {'Q', 'Z', '7', '_', 'L', 'Z', 'R', 'W', 0, 0, 0, 0};
    for (int k = 0; k < 4; ++k)
        h.push_back(static_cast<uint8_t>(uint32_t(plainSize) >> (8 * k)));
    return h;
}

TBYTES Concat(TBYTES a, const TBYTES& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A match item naming window position p and length n.
TBYTES MatchItem(int p, int n)
{
    return {static_cast<uint8_t>(p & 0xFF), static_cast<uint8_t>((p >> 4 & 0xF0) | (n - 3))};
}

struct TRESULT {
    bool Ok;
    TBYTES Bytes;
};

TRESULT RunCompress(const TBYTES& in)
{
    TMEMORY source, destination;
    SetBytes(source, in);
    TCOMPRESSOR compressor;
    const bool ok = compressor.Compress(source, destination);
    return {ok, BytesOf(destination)};
}

// Decodes with the fast decoder and with the reference, insisting that the two agree.
TRESULT RunDecompress(const TBYTES& in)
{
    TMEMORY source, fast, reference;
    SetBytes(source, in);
    TCOMPRESSOR compressor;
    const bool ok = compressor.Decompress(source, fast);
    EXPECT_EQ(DecompressReference(source, reference), ok);
    EXPECT_EQ(BytesOf(fast), BytesOf(reference));
    EXPECT_EQ(fast.Position, 0);
    return {ok, BytesOf(fast)};
}

void ExpectRoundTrip(const std::string& what, const TBYTES& data, bool compresses)
{
    const TRESULT packed = RunCompress(data);
    EXPECT_EQ(packed.Ok, compresses) << what;
    if (!packed.Ok) {
        EXPECT_EQ(packed.Bytes, data) << what;
        return;
    }
    EXPECT_LE(packed.Bytes.size(), data.size() + 16) << what;
    const TRESULT back = RunDecompress(packed.Bytes);
    EXPECT_TRUE(back.Ok) << what;
    EXPECT_EQ(back.Bytes, data) << what;
}

TEST(Compressor, EmptySourceIsTheHeaderAlone)
{
    const TRESULT packed = RunCompress({});
    EXPECT_TRUE(packed.Ok);
    EXPECT_EQ(packed.Bytes, Header(0));
    const TRESULT back = RunDecompress(packed.Bytes);
    EXPECT_TRUE(back.Ok);
    EXPECT_TRUE(back.Bytes.empty());
    WriteSeed("decompress", "empty", packed.Bytes);
}

TEST(Compressor, EqualBytesCompressToAboutAnEighth)
{
    const TBYTES data(1000, 'A');
    const TRESULT packed = RunCompress(data);
    ASSERT_TRUE(packed.Ok);
    EXPECT_LT(packed.Bytes.size(), 16 + 1000 / 8 + 16);
    EXPECT_GT(packed.Bytes.size(), 16 + 1000 / 9);
    EXPECT_EQ(RunDecompress(packed.Bytes).Bytes, data);
    WriteSeed("decompress", "equal", packed.Bytes);
}

TEST(Compressor, RoundTrips)
{
    struct Case {
        std::string what;
        TBYTES data;
        bool compresses;
    };
    TBYTES sorted; // counting lines: many strings share their first bytes, in rising order
    for (int i = 100000; i < 110000; ++i) {
        const std::string line = std::to_string(i) + "\n";
        sorted.insert(sorted.end(), line.begin(), line.end());
    }
    TBYTES zeros(70000, 0);
    TBYTES mixed = Concat(TextBytes(9000, 3), RandomBytes(3000, 4));
    mixed = Concat(mixed, TextBytes(9000, 3));
    const Case cases[] = {
        {"one byte", {'x'}, false},
        {"three bytes", {'a', 'b', 'c'}, false},
        {"eighteen zeros", TBYTES(18, 0), true},
        {"zeros", zeros, true},
        {"text 100", TextBytes(100, 1), true},
        {"text 5000", TextBytes(5000, 2), true},
        {"text 200000", TextBytes(200000, 5), true},
        {"mixed", mixed, true},
        {"sorted", sorted, true},
        {"random", RandomBytes(20000, 6), false},
    };
    for (const Case& c : cases)
        ExpectRoundTrip(c.what, c.data, c.compresses);
    WriteSeed("decompress", "text", RunCompress(TextBytes(3000, 9)).Bytes);
}

TEST(Compressor, RoundTripsOfEverySmallLength)
{
    const TBYTES text = TextBytes(300, 11);
    for (size_t n = 0; n <= text.size(); n += 7) {
        const TBYTES data(text.begin(), text.begin() + static_cast<long>(n));
        const TRESULT packed = RunCompress(data);
        if (packed.Ok)
            EXPECT_EQ(RunDecompress(packed.Bytes).Bytes, data) << n;
        else
            EXPECT_EQ(packed.Bytes, data) << n;
    }
}

// The coded length of a greedy coder that finds each longest match by trying
// every string the encoder may use at that moment. Each item's size
// depends only on the match length, so an encoder that always finds
// the longest match codes to exactly this length.
size_t GreedyCodedLength(const TBYTES& in)
{
    uint8_t text[4096 + 17] = {};
    bool held[4096] = {};
    size_t next = 0;
    auto longest = [&](int r) {
        int best = 0;
        for (int q = 0; q < 4096; ++q) {
            if (!held[q] || text[q] != text[r])
                continue;
            int k = 1;
            while (k < 18 && text[q + k] == text[r + k])
                ++k;
            best = std::max(best, k);
        }
        return best;
    };
    int r = 4078, s = 0, len = 0;
    for (; len < 18 && next < in.size(); ++len)
        text[r + len] = in[next++];
    if (len == 0)
        return 0;
    for (int i = 1; i <= 18; ++i)
        held[r - i] = true;
    int match = longest(r);
    held[r] = true;
    size_t coded = 0, items = 0;
    while (len > 0) {
        int n = std::min(match, len);
        if (n <= 2)
            n = 1;
        coded += n == 1 ? 1 : 2;
        ++items;
        for (int i = 0; i < n; ++i) {
            held[s] = false;
            const bool more = next < in.size();
            if (more) {
                text[s] = in[next++];
                if (s < 17)
                    text[s + 4096] = text[s];
            }
            s = (s + 1) & 4095;
            r = (r + 1) & 4095;
            if (more || --len > 0) {
                if (i == n - 1) // only the last search decides the next item
                    match = longest(r);
                held[r] = true;
            }
        }
    }
    return coded + (items + 7) / 8;
}

TEST(Compressor, FindsTheLongestMatchesOfAGreedyCoder)
{
    TBYTES counting; // long runs of strings that share their first bytes
    for (int i = 100000; counting.size() < 7000; ++i) {
        const std::string line = std::to_string(i) + "\n";
        counting.insert(counting.end(), line.begin(), line.end());
    }
    TBYTES grain(6000);
    std::mt19937 random(5);
    for (size_t i = 0; i < grain.size(); ++i)
        grain[i] = static_cast<uint8_t>(i % 3 * 40 + random() % 3);
    const TBYTES inputs[] = {TextBytes(6000, 31), counting, grain, TBYTES(5000, 0), TextBytes(40, 32)};
    for (const TBYTES& data : inputs) {
        const TRESULT packed = RunCompress(data);
        const size_t expected = GreedyCodedLength(data);
        if (packed.Ok)
            EXPECT_EQ(packed.Bytes.size() - 16, expected) << data.size();
        else
            EXPECT_GT(expected, data.size());
    }
}

// The edges of the encoder's search: a match 4078 bytes back (the farthest
// the window allows) and one 4079 bytes back (just out of it), matches as
// long as a chain's key length or one byte shorter, long matches cut by the
// end of the input, matches into the initial zeros, and an input long enough
// to pass through the encoder's input buffer more than once.
TEST(Compressor, FindsTheLongestMatchesAtTheEdgesOfTheSearch)
{
    TBYTES edge(9000); // four letters: matches of about six bytes everywhere
    std::mt19937 random(40);
    for (uint8_t& b : edge)
        b = static_cast<uint8_t>('a' + random() % 4);
    std::copy_n(edge.begin() + 100, 30, edge.begin() + 100 + 4078);
    std::copy_n(edge.begin() + 300, 30, edge.begin() + 300 + 4079);
    TBYTES keys = RandomBytes(3000, 41); // repeats of 2 to 19 bytes, twice each
    for (int n = 2, at = 1000; n <= 19; ++n, at += 80) {
        std::copy_n(keys.begin() + 10 * n, n, keys.begin() + at);
        std::copy_n(keys.begin() + 10 * n, n, keys.begin() + at + 40);
    }
    std::vector<TBYTES> inputs = {edge, keys, Concat(TBYTES(7, 0), TextBytes(500, 42))};
    const TBYTES head = RandomBytes(300, 43);
    for (int tail : {3, 4, 5, 6, 7, 11, 12, 13, 17, 18, 19})
        inputs.push_back(Concat(head, TBYTES(head.begin() + 50, head.begin() + 50 + tail)));
    const TBYTES block = RandomBytes(4000, 44); // matches reach far back
    TBYTES repeats; // beyond 256 KiB, mostly long matches with a change here and there
    for (size_t i = 0; i < 300000; ++i)
        repeats.push_back(i % 997 == 0 ? static_cast<uint8_t>(i) : block[i % block.size()]);
    inputs.push_back(repeats);
    for (const TBYTES& data : inputs) {
        const TRESULT packed = RunCompress(data);
        const size_t expected = GreedyCodedLength(data);
        if (packed.Ok) {
            EXPECT_EQ(packed.Bytes.size() - 16, expected) << data.size();
            EXPECT_EQ(RunDecompress(packed.Bytes).Bytes, data) << data.size();
        } else {
            EXPECT_GT(expected, data.size()) << data.size();
        }
    }
}

// Compress skips strings that cannot give a longer match; the plain encoder
// walks every chain to its end. Both must write the same bytes, down to which
// of several equally long matches each item names.
void ExpectSameAsPlainSearch(const std::string& what, const TBYTES& data)
{
    TMEMORY source, fast, plain;
    SetBytes(source, data);
    TCOMPRESSOR compressor;
    const bool fastOk = compressor.Compress(source, fast);
    EXPECT_EQ(CompressReference(source, plain), fastOk) << what;
    const TBYTES fastBytes = BytesOf(fast), plainBytes = BytesOf(plain);
    if (fastBytes == plainBytes)
        return;
    const auto differ =
        std::mismatch(fastBytes.begin(), fastBytes.end(), plainBytes.begin(), plainBytes.end());
    ADD_FAILURE() << what << ": " << fastBytes.size() << " bytes against " << plainBytes.size()
                  << ", first difference at " << (differ.first - fastBytes.begin());
}

// Bytes repeating with period p (a p-byte pattern from seed) for n bytes.
TBYTES Periodic(size_t n, size_t p, uint32_t seed)
{
    const TBYTES pattern = RandomBytes(p, seed);
    TBYTES v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = pattern[i % p];
    return v;
}

// A picture of flat areas: rows of bands in a few colours, bpp bytes a pixel,
// the bands' edges moving from row to row, as in drawn pictures and tables.
TBYTES FlatPicture(int width, int height, int bpp, uint32_t seed)
{
    std::mt19937 random(seed);
    const TBYTES palette = RandomBytes(size_t(bpp) * 4, seed + 1);
    TBYTES v;
    for (int y = 0; y < height; ++y) {
        int x = 0;
        while (x < width) {
            const int colour = int(random() % 4);
            const int band = 1 + int(random() % (y % 7 == 0 ? 8 : 120));
            for (int k = 0; k < band && x < width; ++k, ++x)
                v.insert(v.end(), palette.begin() + bpp * colour, palette.begin() + bpp * (colour + 1));
        }
    }
    return v;
}

TEST(CompressorFastSearch, WritesTheBytesOfThePlainSearch)
{
    struct Case {
        std::string what;
        TBYTES data;
    };
    std::vector<Case> cases;
    // Runs of every length around the key lengths and the longest match,
    // each ended by another byte, then again with the runs far apart.
    TBYTES runs, farRuns;
    for (int n = 1; n <= 40; ++n) {
        runs.insert(runs.end(), size_t(n), 'w');
        runs.push_back(static_cast<uint8_t>('a' + n % 5));
        farRuns = Concat(farRuns, Concat(TBYTES(size_t(n) * 97, 0xFF), RandomBytes(5, uint32_t(n))));
    }
    cases.push_back({"runs of 1 to 40 bytes", Concat(runs, runs)});
    cases.push_back({"runs far apart", farRuns});
    // Long runs ended by a few bytes, then short runs ended by the same bytes,
    // whose longest matches begin a few bytes before a long run's end.
    // Each pair at a new offset, so that the items fall differently on them.
    TBYTES runEnds;
    for (int shift = 0; shift < 18; ++shift)
        for (int n = 5; n <= 10; ++n) {
            const TBYTES tail = RandomBytes(6, uint32_t(100 * shift + n));
            runEnds = Concat(runEnds, Concat(Concat(TBYTES(60, 'q'), tail), RandomBytes(size_t(shift), 7)));
            runEnds = Concat(runEnds, Concat(Concat(TBYTES(size_t(n), 'q'), tail), RandomBytes(9, 8)));
        }
    cases.push_back({"run ends that recur", runEnds});
    // A run whose start lies just inside and just outside the search's reach.
    for (int back : {4075, 4077, 4078, 4079, 4080, 4090}) {
        TBYTES edge = Concat(TBYTES(600, 'z'), RandomBytes(size_t(back) - 600, uint32_t(back)));
        edge = Concat(edge, Concat(TBYTES(12, 'z'), RandomBytes(50, 7)));
        cases.push_back({"run " + std::to_string(back) + " bytes back", edge});
    }
    // Periodic stretches, broken at several lengths and restarted at another phase.
    for (size_t p = 1; p <= 9; ++p) {
        TBYTES data;
        for (size_t broken : {5, 17, 18, 19, 40, 300, 2000}) {
            TBYTES stretch = Periodic(broken + 3 * p, p, uint32_t(p));
            stretch.back() ^= 0x5A;
            data = Concat(data, Concat(stretch, TBYTES(stretch.begin() + long(p / 2), stretch.end())));
        }
        cases.push_back({"period " + std::to_string(p), data});
    }
    // Strings repeated with lengths around the longest match, among runs.
    TBYTES nearMax = TBYTES(300, 0);
    const TBYTES motif = RandomBytes(24, 60);
    for (int n = 14; n <= 22; ++n)
        for (int copy = 0; copy < 3; ++copy)
            nearMax =
                Concat(Concat(nearMax, TBYTES(motif.begin(), motif.begin() + n)), TBYTES(size_t(20 + n), 0));
    cases.push_back({"near the longest match", nearMax});
    // Zeros at the start continue the initial window's zeros.
    cases.push_back({"zeros then runs", Concat(TBYTES(5000, 0), Concat(runs, TBYTES(30, 0)))});
    for (int bpp : {1, 2, 3, 4})
        cases.push_back({"flat picture, " + std::to_string(bpp) + " bytes a pixel",
                         FlatPicture(320, 40, bpp, uint32_t(bpp))});
    // Past the encoder's 256 KiB input buffer, with runs across its refills.
    cases.push_back({"large flat picture", FlatPicture(640, 150, 3, 9)});
    cases.push_back({"text", TextBytes(20000, 61)});
    // Binary data: tables of small little-endian numbers, whose zero bytes
    // make thousands of strings start alike, and short runs of one byte
    // ended by a few bytes that recur.
    std::mt19937 random(62);
    TBYTES numbers, shortRuns;
    for (int k = 0; k < 3000; ++k) {
        const uint64_t value = random() % (k % 3 == 0 ? 300 : 70000);
        for (int b = 0; b < (k % 5 < 2 ? 8 : 4); ++b)
            numbers.push_back(static_cast<uint8_t>(value >> (8 * b)));
    }
    for (int k = 0; k < 1500; ++k) {
        const uint8_t fill = k % 4 == 0 ? 0xFF : 0;
        shortRuns.insert(shortRuns.end(), 3 + random() % 7, fill);
        const uint8_t tail[] = {uint8_t(random() % 3), uint8_t(random() % 3), fill, uint8_t(random() % 2)};
        shortRuns.insert(shortRuns.end(), tail, tail + 1 + random() % 4);
    }
    cases.push_back({"little-endian numbers", numbers});
    cases.push_back({"short runs", shortRuns});
    for (const Case& c : cases)
        ExpectSameAsPlainSearch(c.what, c.data);
}

// Random mixtures of runs, periodic stretches, copies of earlier bytes with a
// few changes, text and noise.
TEST(CompressorFastSearch, WritesTheBytesOfThePlainSearchOnRandomMixtures)
{
    std::mt19937 random(90);
    for (int round = 0; round < 150; ++round) {
        TBYTES data;
        const size_t size = 500 + random() % 12000;
        while (data.size() < size) {
            const size_t n = 1 + random() % (random() % 4 == 0 ? 3000 : 60);
            switch (random() % 5) {
            case 0:
                data = Concat(data, TBYTES(n, static_cast<uint8_t>(random() % 3 * 127)));
                break;
            case 1:
                data = Concat(data, Periodic(n, 1 + random() % 12, random()));
                break;
            case 2:
                if (!data.empty()) {
                    const size_t from = random() % data.size();
                    TBYTES copy(data.begin() + long(from),
                                data.begin() + long(std::min(data.size(), from + n)));
                    for (uint8_t& b : copy)
                        b = random() % 50 == 0 ? static_cast<uint8_t>(random()) : b;
                    data = Concat(data, copy);
                }
                break;
            case 3:
                data = Concat(data, TextBytes(n, random()));
                break;
            default:
                data = Concat(data, RandomBytes(n % 40, random()));
            }
        }
        ExpectSameAsPlainSearch("round " + std::to_string(round), data);
        if (HasFailure())
            return;
    }
}

TEST(Compressor, SourceAndDestinationMayBeOneBlock)
{
    const TBYTES data = TextBytes(4000, 12);
    TMEMORY block;
    SetBytes(block, data);
    TCOMPRESSOR compressor;
    ASSERT_TRUE(compressor.Compress(block, block));
    EXPECT_TRUE(TCOMPRESSOR::IsCompressed(block));
    ASSERT_TRUE(compressor.Decompress(block, block));
    EXPECT_EQ(BytesOf(block), data);
    EXPECT_FALSE(compressor.Decompress(block, block));
    EXPECT_EQ(BytesOf(block), data);
}

// Allocations strictly between the header and the source's size fail: the
// block's final shrink to the coded length, and nothing else Compress asks for.
int32_t FailingBelow = 0;
void* FailShrinks(size_t n)
{
    return n > 16 && n < size_t(FailingBelow) ? nullptr : std::malloc(n);
}

TEST(Compressor, AFailedShrinkIsAFailedCompression)
{
    const TBYTES data(1000, 'e');
    struct Case {
        const char* what;
        bool sameBlock;
    };
    for (const Case c : {Case{"two blocks", false}, Case{"one block", true}}) {
        SCOPED_TRACE(c.what);
        TMEMORY source, other;
        SetBytes(source, data);
        TMEMORY& destination = c.sameBlock ? source : other;
        TCOMPRESSOR compressor;
        FailingBelow = int32_t(data.size());
        SetBlockAllocator(FailShrinks);
        const bool result = compressor.Compress(source, destination);
        SetBlockAllocator(nullptr);
        EXPECT_FALSE(result);
        EXPECT_EQ(BytesOf(destination), data);
    }
}

// A stream no encoder of ours writes: a first match into the zeroed window,
// overlapping matches, a match across the window's end and one into window
// positions never written.
TEST(Decompressor, HandMadeStreamWithOverlapsAndTheZeroedWindow)
{
    const TBYTES items =
        Concat(Concat(Concat(MatchItem(0, 5), {'a'}), Concat(MatchItem(4083, 6), {'x', 'y'})),
               Concat(Concat(MatchItem(4090, 5), MatchItem(4094, 3)), MatchItem(100, 3)));
    const std::string expected = std::string(5, '\0') + "aaaaaaa" + "xyxyxyx" + "xyx" + std::string(3, '\0');
    const TBYTES stream = Concat(Concat(Header(int32_t(expected.size())), {0x1A}), items);
    const TRESULT back = RunDecompress(stream);
    EXPECT_TRUE(back.Ok);
    EXPECT_EQ(std::string(back.Bytes.begin(), back.Bytes.end()), expected);
    WriteSeed("decompress", "handmade", stream);
}

// Random valid streams from a simple coder of the format: literals, and
// matches anywhere in the window, checked against a direct simulation.
TEST(Decompressor, ReadsRandomStreamsOfAnotherCoder)
{
    std::mt19937 random(77);
    for (int round = 0; round < 40; ++round) {
        std::vector<TBYTES> items; // a literal is one byte, a match two
        TBYTES expected;
        uint8_t window[4096] = {};
        int r = 4078;
        auto put = [&](uint8_t c) {
            expected.push_back(c);
            window[r] = c;
            r = (r + 1) & 4095;
        };
        const int count = 1 + int(random() % 3000);
        for (int item = 0; item < count; ++item) {
            if (random() % 3 == 0) {
                const auto c = static_cast<uint8_t>(random() % 4);
                items.push_back({c});
                put(c);
                continue;
            }
            // Near matches overlap what they produce; far ones reach anywhere.
            const int p = random() % 2 == 0 ? (r - 1 - int(random() % 20)) & 4095 : int(random() % 4096);
            const int n = 3 + int(random() % 16);
            items.push_back(MatchItem(p, n));
            for (int k = 0; k < n; ++k)
                put(window[(p + k) & 4095]);
        }
        TBYTES stream = Header(int32_t(expected.size()));
        for (size_t g = 0; g < items.size(); g += 8) {
            uint8_t flags = 0;
            for (size_t k = 0; k < 8 && g + k < items.size(); ++k)
                flags |= items[g + k].size() == 1 ? uint8_t(1u << k) : 0;
            stream.push_back(flags);
            for (size_t k = 0; k < 8 && g + k < items.size(); ++k)
                stream.insert(stream.end(), items[g + k].begin(), items[g + k].end());
        }
        const TRESULT back = RunDecompress(stream);
        ASSERT_TRUE(back.Ok) << round;
        ASSERT_EQ(back.Bytes, expected) << round;
        if (round < 3)
            WriteSeed("decompress", "random-stream-" + std::to_string(round), stream);
    }
}

// Inputs that are not sound compressed data: each passes through unchanged
// with a false result.
TEST(Decompressor, MalformedInputPassesThrough)
{
    const TBYTES threeLiterals = {0x07, 'a', 'b', 'c'};
    struct Case {
        std::string what;
        TBYTES data;
        bool ok;
    };
    const Case cases[] = {
        {"not compressed", TextBytes(40, 1), false},
        {"magic but shorter than the header", {'Q', 'Z', '7', '_', 'L', 'Z', 'R', 'W', 0, 0}, false},
        {"negative size", Concat(Header(-1), threeLiterals), false},
        {"size beyond any stream of that length", Concat(Header(INT32_MAX), threeLiterals), false},
        {"stream cut short", Concat(Header(4), threeLiterals), false},
        {"stream decodes past its size", Concat(Header(2), threeLiterals), false},
        {"match runs past the size", Concat(Header(5), TBYTES{0x03, 'a', 'b', 0x00, 0x01}), false},
        {"half a match at the end", Concat(Header(3), TBYTES{0x03, 'a', 'b', 0x00}), false},
        {"exact size", Concat(Header(3), threeLiterals), true},
        {"flag byte without items at the end", Concat(Header(3), TBYTES{0x07, 'a', 'b', 'c', 0xFF}), true},
        {"no stream, size 0", Header(0), true},
        {"no stream, size 1", Header(1), false},
    };
    for (const Case& c : cases) {
        const TRESULT back = RunDecompress(c.data);
        EXPECT_EQ(back.Ok, c.ok) << c.what;
        if (!c.ok) {
            EXPECT_EQ(back.Bytes, c.data) << c.what;
        }
        WriteSeed("decompress", "malformed-" + std::to_string(&c - cases), c.data);
    }
}

TEST(Compressor, RecognisesCompressedBlocksAndFiles)
{
    TTEMPDIR dir;
    const TBYTES packed = Concat(Header(3), {0x07, 'a', 'b', 'c'});
    TMEMORY block;
    SetBytes(block, packed);
    EXPECT_TRUE(TCOMPRESSOR::IsCompressed(block));
    SetBytes(block, TBYTES(packed.begin(), packed.begin() + 15));
    EXPECT_FALSE(TCOMPRESSOR::IsCompressed(block));

    WriteBytes(dir.File("packed"), packed);
    WriteBytes(dir.File("short"), TBYTES(packed.begin(), packed.begin() + 7));
    WriteBytes(dir.File("magic only"), TBYTES(packed.begin(), packed.begin() + 8));
    EXPECT_TRUE(TCOMPRESSOR::IsCompressedFile(dir.File("packed")));
    EXPECT_TRUE(TCOMPRESSOR::IsCompressedFile(dir.File("magic only")));
    EXPECT_FALSE(TCOMPRESSOR::IsCompressedFile(dir.File("short")));
    EXPECT_FALSE(TCOMPRESSOR::IsCompressedFile(dir.File("missing")));
}

} // namespace
} // namespace qz7
