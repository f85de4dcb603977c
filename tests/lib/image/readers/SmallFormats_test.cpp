// The PCX, icon and BMP readers on files from small writers here, the BMP
// writer's round trip, and the choice of reader by name and first bytes.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "TestPictures.h"
#include "lib/core/Errors.h"
#include "lib/image/Readers.h"

using namespace qz7;
using namespace qz7test;

namespace {

// Builds small picture files byte by byte, together with the pixels they should give, and compares
// those with what the decoders return. The bytes go through ToMemory into a TMEMORY block, the
// decoder fills a TIMAGE from it, and ImagePixels turns that into 0x00RRGGBB values, top row
// first. Tables of malformed files change a few bytes of a good file and check the outcome instead
// of the pixels. The last tests go through real files in TempDir and TIMAGE's own loading and
// saving. MakePcx and MakeIcon append to the caller's vector while MakeBmp replaces it, so a
// vector that is compared afterwards must start empty.
void Append32(Bytes& b, uint32_t v)
{
    b.resize(b.size() + 4);
    Put32(b, b.size() - 4, v);
}

// A repeatable colour as 0x00RRGGBB: index 1 gives 0x35EE62. The factor 53 is odd, so red alone
// differs for all indices from 0 to 255, and a wrong palette index shows up as a wrong colour.
uint32_t TestColour(int i)
{
    return uint32_t((i * 53) & 0xFF) << 16 | uint32_t((255 - i * 17) & 0xFF) << 8 |
           uint32_t((i * 91 + 7) & 0xFF);
}

// ---- PCX ----

// Run-length encoding of one file row.
void PcxEncodeRow(Bytes& out, const Bytes& row)
{
    // Steps by whole runs. A count has only six bits, so a run stops at 63. A single byte of 0xC0
    // or more would read as a count, so it also gets a count byte: 5, 5, 0xC1 becomes C2 05 C1 C1.
    for (size_t i = 0; i < row.size();) {
        size_t run = 1;
        while (i + run < row.size() && row[i + run] == row[i] && run < 63)
            run++;
        if (run > 1 || row[i] >= 0xC0)
            out.push_back(uint8_t(0xC0 | run));
        out.push_back(row[i]);
        i += run;
    }
}

// Bits per pixel are BitsPerPlane times Planes; MakePcx has pixel layouts for 1, 4 and 8 bits and
// treats any other product as three 8-bit planes.
struct PcxCase {
    const char* Name;
    int BitsPerPlane, Planes, Width, Height;
};

// A PCX file of the given kind and the 0x00RRGGBB pixels it holds.
Bytes MakePcx(const PcxCase& c, std::vector<uint32_t>& expected)
{
    const int depth = c.BitsPerPlane * c.Planes;
    // Bytes of one plane's row, rounded up to an even number: 21 pixels of 1 bit need 3 bytes and
    // take 4.
    const int bpl = ((c.Width * c.BitsPerPlane + 7) / 8 + 1) / 2 * 2;
    Bytes file(128, 0);
    file[0] = 10, file[1] = 5, file[2] = 1, file[3] = uint8_t(c.BitsPerPlane);
    // The window starts at (2, 3) rather than at the origin, so a reader that takes the right and
    // bottom edges for the size gets it wrong. Both edges are inclusive, hence the - 1 below.
    Put16(file, 4, 2), Put16(file, 6, 3); // xMin, yMin
    Put16(file, 8, uint32_t(2 + c.Width - 1)), Put16(file, 10, uint32_t(3 + c.Height - 1));
    // The 16-colour palette sits inside the header, bytes 16 to 63, red first.
    for (int i = 0; i < 16; i++)
        for (int k = 0; k < 3; k++)
            file[size_t(16 + 3 * i + k)] = uint8_t(TestColour(i) >> (16 - 8 * k));
    file[65] = uint8_t(c.Planes);
    Put16(file, 66, uint32_t(bpl));
    Put16(file, 68, 1);
    for (int y = 0; y < c.Height; y++) {
        // One file row holds the rows of all planes one after another, and it is encoded as a
        // whole, so a run may cross from one plane into the next.
        Bytes row(size_t(bpl * c.Planes), 0);
        for (int x = 0; x < c.Width; x++) {
            // The x * y term makes neighbouring rows differ by more than a shift; the result stays
            // within 0 to 255.
            int v = (x * 7 + y * 3 + x * y) % 256;
            uint32_t colour = 0;
            if (depth == 1) {
                int bit = v & 1;
                // The leftmost pixel is the highest bit of its byte: x = 0 sets 0x80 and x = 9
                // sets 0x40 in the second byte.
                row[size_t(x / 8)] |= uint8_t(bit << (7 - x % 8));
                colour = bit ? 0xFFFFFF : 0;
            } else if (depth == 4) {
                int index = v % 16;
                // Plane p carries bit p of the index, so index 5 sets the pixel's bit in planes 0
                // and 2 only.
                for (int p = 0; p < 4; p++)
                    row[size_t(p * bpl + x / 8)] |= uint8_t(((index >> p) & 1) << (7 - x % 8));
                colour = TestColour(index);
            } else if (depth == 8) {
                row[size_t(x)] = uint8_t(v);
                colour = TestColour(v);
            } else {
                // The three channels differ for nearly every v, which exposes swapped planes: v =
                // 100 gives 0x649B2C, stored as 0x64 in the first plane, 0x9B in the second and
                // 0x2C in the third.
                uint32_t rgb = uint32_t(v) << 16 | uint32_t(255 - v) << 8 | uint32_t(v * 3 & 0xFF);
                for (int p = 0; p < 3; p++)
                    row[size_t(p * bpl + x)] = uint8_t(rgb >> (16 - 8 * p));
                colour = rgb;
            }
            expected.push_back(colour);
        }
        PcxEncodeRow(file, row);
    }
    // The 256-colour palette does not fit the header and follows the rows: a marker byte of 12,
    // then 768 bytes, which must be the last of the file.
    if (depth == 8) {
        file.push_back(12);
        for (int i = 0; i < 256; i++)
            for (int k = 0; k < 3; k++)
                file.push_back(uint8_t(TestColour(i) >> (16 - 8 * k)));
    }
    return file;
}

// For decoders that return nothing and report failure by an exception, which passes through to the
// test. DecodeBMP returns a bool, so its tests call it directly.
std::unique_ptr<TIMAGE> DecodeWith(void (*decode)(TMEMORY&, TIMAGE&), const Bytes& bytes)
{
    TMEMORY block;
    ToMemory(bytes, block);
    auto image = NewImage();
    decode(block, *image);
    return image;
}

class PcxKinds : public testing::TestWithParam<PcxCase> {};

// The size is asserted first, so that a wrong width is reported as such and not as a long list of
// shifted pixels.
TEST_P(PcxKinds, DecodesEveryDepth)
{
    std::vector<uint32_t> expected;
    Bytes file = MakePcx(GetParam(), expected);
    WriteCorpus("pcx", std::string(GetParam().Name) + ".pcx", file);
    auto image = DecodeWith(DecodePCX, file);
    ASSERT_EQ(image->Width, GetParam().Width);
    ASSERT_EQ(image->Height, GetParam().Height);
    EXPECT_EQ(ImagePixels(*image), expected);
}

// The odd widths leave padding at the row ends, and rgb24even has none. The names become part of
// the test names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Files, PcxKinds,
                         testing::Values(PcxCase{"mono", 1, 1, 21, 5}, PcxCase{"planar16", 1, 4, 13, 6},
                                         PcxCase{"palette256", 8, 1, 9, 7}, PcxCase{"rgb24", 8, 3, 11, 4},
                                         PcxCase{"rgb24even", 8, 3, 16, 3}),
                         [](const auto& info) { return std::string(info.param.Name); });

// White in a 1-bit PCX has every bit of the pixel set, the top byte of a
// 32-bit pixel included, so that whole-pixel comparisons (a colour key of
// 0xFFFFFFFF) see it as white.
TEST(PcxReader, MonoWhiteHasEveryBitSet)
{
    std::vector<uint32_t> expected;
    auto image = DecodeWith(DecodePCX, MakePcx({"mono", 1, 1, 21, 5}, expected));
    // The comparison with 0xFFFFFFFF below only makes sense for 4-byte pixels, so any other format
    // ends the test here.
    ASSERT_EQ(image->BytesPerPixel, 4);
    TLOCK lock(*image);
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 21; x++) {
            // The expected pixels hold no top byte, so they only tell white from black; the raw
            // value is compared with all 32 bits set or none.
            const bool white = expected[size_t(y * 21 + x)] != 0;
            EXPECT_EQ(image->ReadNative(image->PixelAddress(x, y)), white ? 0xFFFFFFFFu : 0u)
                << x << "," << y;
        }
}

TEST(PcxReader, UnknownEncodingRaisesAndLeavesOnePixel)
{
    std::vector<uint32_t> expected;
    Bytes file = MakePcx({"x", 8, 1, 4, 4}, expected);
    // Byte 2 of the header is the encoding, 1 in the good file.
    file[2] = 7;
    TMEMORY block;
    ToMemory(file, block);
    auto image = NewImage();
    try {
        DecodePCX(block, *image);
        // Reached only if nothing was thrown. FAIL returns from the test, so the size checks after
        // the handler run only when the exception came.
        FAIL() << "no exception";
    } catch (const EQZ7EXCEPTION& e) {
        EXPECT_STREQ(e.what(), "Unknown PCX encoding. [encoding: 7]");
        EXPECT_EQ(e.ErrorCode, errUnknown);
    }
    // The image was passed in by the caller and outlives the exception; it must be left as a valid
    // picture of one pixel.
    EXPECT_EQ(image->Width, 1);
    EXPECT_EQ(image->Height, 1);
}

// Rows: a change to a good 9 x 9 24-bit file and its outcome. The sanitizers
// watch that no row reads or writes outside its buffers.
const std::vector<BadFile> PcxMalformed = {
    {"bytesPerLineBeyondTheData", [](Bytes& f) { Put16(f, 66, 0xFFFF); }, Decoded(9, 9)},
    {"noBytesPerLine", [](Bytes& f) { Put16(f, 66, 0); }, Decoded(9, 9)},
    {"rightEdgeBeforeLeft", [](Bytes& f) { Put16(f, 8, 0), Put16(f, 4, 5); }, Decoded(0, 9)},
    {"planes255", [](Bytes& f) { f[65] = 0xFF; }, Decoded(9, 9)},
    {"widthBeyondTheRow", [](Bytes& f) { f[3] = 1, f[65] = 1, Put16(f, 8, 900); }, Decoded(899, 9)},
    {"truncated", [](Bytes& f) { f.resize(140); }, Decoded(9, 9)},
    // The header's end reads as zero: no planes, nothing to convert.
    {"shorterThanAHeader", [](Bytes& f) { f.resize(60); }, Decoded(9, 9)},
    {"rowsOfNoBytes", [](Bytes& f) { Put16(f, 66, 0), Put16(f, 10, 0x3A08); }, Decoded(9, 0x3A08 - 2)},
};

// Found by fuzzing: no planes and thousands of rows took seconds. It is held
// to the time of decoding the good file it was made from (the same size).
void SlowPcx(Bytes& f)
{
    // No planes, 0xFF03 bytes per line and a bottom edge of 0x3A08. With the top edge at 3 that
    // claims 14856 - 3 + 1 = 14854 rows, the 0x3A08 - 2 expected below, from a file written for 9
    // rows.
    f[65] = 0, Put16(f, 66, 0xFF03), Put16(f, 10, 0x3A08);
}

TEST(PcxReader, MalformedFilesDecodeQuietly)
{
    std::vector<uint32_t> expected;
    const Bytes good = MakePcx({"x", 8, 3, 9, 9}, expected);
    std::vector<BadFile> rows = PcxMalformed;
    // Added here and not in the table because SlowPcx also serves the timing test; this row checks
    // the outcome, which that test ignores.
    rows.push_back({"noPlanesThousandsOfRows", SlowPcx, Decoded(9, 0x3A08 - 2)});
    ExpectOutcomes(PcxDecoder, good, rows, "pcx", ".pcx");
}

TEST(PcxReader, FileWithoutPlanesTakesNoLongerThanAGoodOne)
{
    std::vector<uint32_t> expected;
    const Bytes good = MakePcx({"x", 8, 3, 9, 9}, expected);
    Bytes slow = good;
    SlowPcx(slow);
    // The quickest of several decodes of each, so that a busy machine does
    // not decide it; the bound is a ratio of the two, never seconds.
    auto quickest = [](const Bytes& file) {
        // Starting from the largest duration lets the first measurement replace it.
        auto best = std::chrono::steady_clock::duration::max();
        for (int i = 0; i < 20; i++) {
            const auto start = std::chrono::steady_clock::now();
            DecodeOutcome(PcxDecoder, file);
            best = std::min(best, std::chrono::steady_clock::now() - start);
        }
        return double(best.count());
    };
    const double ratio = quickest(slow) / quickest(good);
    // The slow file claims 14854 rows against 9, so work done for each claimed row would go far
    // beyond this bound.
    EXPECT_LT(ratio, 20.0) << "the file without planes takes " << ratio << " times as long";
}

// ---- icons and cursors ----

struct IconCase {
    // ColorsUsed of 0 stands for the full table of 1 << Bits entries. Compression of 1 makes
    // MakeIcon write run-length rows; any other value goes into the header while the rows stay
    // plain.
    const char* Name;
    int Bits, Width, Height, ColorsUsed, Compression;
};

// An icon file with one entry, and for every pixel its colour or -1 where the
// AND mask makes it transparent.
Bytes MakeIcon(const IconCase& c, std::vector<int64_t>& expected, int type = 1)
{
    // A 6-byte file header and one 16-byte entry. The picture follows directly, which is why the
    // offset stored at 18 is 22 and why tests reach its header fields as 22 + n.
    Bytes file(22, 0);
    Put16(file, 2, uint32_t(type));
    Put16(file, 4, 1);
    file[6] = uint8_t(c.Width), file[7] = uint8_t(c.Height);
    Put16(file, 12, uint32_t(c.Bits));
    Put32(file, 18, 22);
    Bytes info(40, 0);
    // The height is doubled because it counts the colour rows and the mask rows together.
    Put32(info, 0, 40), Put32(info, 4, uint32_t(c.Width)), Put32(info, 8, uint32_t(2 * c.Height));
    Put16(info, 12, 1), Put16(info, 14, uint32_t(c.Bits)), Put32(info, 16, uint32_t(c.Compression));
    Put32(info, 32, uint32_t(c.ColorsUsed));
    file.insert(file.end(), info.begin(), info.end());
    // Entries in the colour table: 20 if ColorsUsed is 20, 16 for 4 bits without a count, none for
    // 24 bits.
    const int colours = c.Bits <= 8 ? (c.ColorsUsed ? c.ColorsUsed : 1 << c.Bits) : 0;
    for (int i = 0; i < colours; i++)
        Append32(file, TestColour(i));
    // Rows are padded to 4 bytes: 13 pixels of 4 bits take 7 bytes and are stored in 8.
    const int rowLength = ((c.Bits * c.Width + 7) / 8 + 3) / 4 * 4;
    std::vector<std::vector<uint32_t>> colour(size_t(c.Height), std::vector<uint32_t>(size_t(c.Width)));
    for (int i = 0; i < c.Height; i++) {
        // Rows are stored bottom up: the first one written is y = Height - 1.
        const int y = c.Height - 1 - i;
        Bytes row(size_t(rowLength), 0);
        for (int x = 0; x < c.Width; x++) {
            // Keeps the index inside the table, so that a table of 20 colours never meets an index
            // of 20 or more.
            int v = (x + 2 * y) % (colours ? colours : 256);
            if (c.Bits == 24) {
                uint32_t rgb = TestColour(x * 3 + y);
                // Blue comes first in the file, the reverse of the PCX order.
                row[size_t(3 * x)] = uint8_t(rgb), row[size_t(3 * x + 1)] = uint8_t(rgb >> 8);
                row[size_t(3 * x + 2)] = uint8_t(rgb >> 16);
                colour[size_t(y)][size_t(x)] = rgb;
                continue;
            }
            colour[size_t(y)][size_t(x)] = TestColour(v);
            if (c.Bits == 8)
                row[size_t(x)] = uint8_t(v);
            else if (c.Bits == 4)
                row[size_t(x / 2)] |= uint8_t(x % 2 ? v : v << 4);
            else
                row[size_t(x / 8)] |= uint8_t(v << (7 - x % 8));
        }
        if (c.Compression == 1) {
            // Runs of two, then the end of the row (or of the picture).
            for (int x = 0; x < c.Width; x += 2) {
                // The last step of an odd width has one pixel left, which is written as a run of
                // one. Only Width pixels are encoded, never the row's padding.
                int n = std::min(2, c.Width - x);
                bool same = n == 2 && row[size_t(x)] == row[size_t(x + 1)];
                if (same) {
                    file.push_back(2), file.push_back(row[size_t(x)]);
                } else {
                    for (int k = 0; k < n; k++)
                        file.push_back(1), file.push_back(row[size_t(x + k)]);
                }
            }
            // A zero count is an escape: 0, 0 ends a row and 0, 1 ends the picture, so the last
            // row gets the latter instead of both.
            file.push_back(0), file.push_back(i == c.Height - 1 ? 1 : 0);
        } else {
            file.insert(file.end(), row.begin(), row.end());
        }
    }
    // The mask has one bit per pixel and its own padding to 4 bytes: 32 pixels take 4 bytes, 33
    // take 8. Its rows are bottom up too.
    const int maskLength = (c.Width + 31) / 32 * 4;
    for (int i = 0; i < c.Height; i++) {
        const int y = c.Height - 1 - i;
        Bytes mask(size_t(maskLength), 0);
        for (int x = 0; x < c.Width; x++) {
            bool transparent = (x + y) % 5 == 0;
            if (transparent)
                mask[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        }
        file.insert(file.end(), mask.begin(), mask.end());
    }
    // Lists the pixels top row first, the order of ImagePixels, with the same (x + y) % 5 rule as
    // the mask. The 64-bit type keeps -1 apart from every 32-bit colour.
    for (int y = 0; y < c.Height; y++)
        for (int x = 0; x < c.Width; x++)
            expected.push_back((x + y) % 5 == 0 ? -1 : int64_t(colour[size_t(y)][size_t(x)]));
    return file;
}

// Entries count from 1: asking a one-entry file for entry 2 is the missing entry tested below.
std::unique_ptr<TIMAGE> DecodeIconBytes(const Bytes& bytes, int entry = 1)
{
    TMEMORY block;
    ToMemory(bytes, block);
    auto image = NewImage();
    DecodeIcon(block, *image, entry);
    return image;
}

class IconKinds : public testing::TestWithParam<IconCase> {};

TEST_P(IconKinds, MaskedPixelsTakeTheKey)
{
    std::vector<int64_t> expected;
    Bytes file = MakeIcon(GetParam(), expected);
    WriteCorpus("ico", std::string(GetParam().Name) + ".ico", file);
    auto image = DecodeIconBytes(file);
    ASSERT_EQ(image->Width, GetParam().Width);
    ASSERT_TRUE(image->HasColorKey());
    std::vector<uint32_t> got = ImagePixels(*image);
    // The key is stored in the image's native format, so it is turned into RGB before it is
    // compared with the pixels.
    const uint32_t keyRgb = image->Palette.ToRGB(image->ColorKey) & 0xFFFFFF;
    for (size_t i = 0; i < got.size(); i++) {
        if (expected[i] < 0) {
            EXPECT_EQ(got[i], keyRgb) << i;
        } else {
            EXPECT_EQ(got[i], uint32_t(expected[i])) << i;
            // An opaque pixel that happened to equal the key would vanish when drawn, so the key
            // must differ from every colour the icon shows.
            EXPECT_NE(got[i], keyRgb) << i;
        }
    }
}

// Covers each depth, a width that is not a multiple of 8, a short colour table and run-length
// rows.
INSTANTIATE_TEST_SUITE_P(Files, IconKinds,
                         testing::Values(IconCase{"mono", 1, 32, 32, 0, 0},
                                         IconCase{"colours16", 4, 32, 32, 0, 0},
                                         IconCase{"colours16odd", 4, 13, 7, 0, 0},
                                         IconCase{"colours256", 8, 16, 16, 0, 0},
                                         IconCase{"used20", 8, 9, 5, 20, 0}, IconCase{"rgb", 24, 11, 6, 0, 0},
                                         IconCase{"rle8", 8, 10, 6, 0, 1}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(IconReader, ExplicitColourCountFillsThePalette)
{
    std::vector<int64_t> expected;
    auto image = DecodeIconBytes(MakeIcon({"x", 8, 4, 4, 20, 0}, expected));
    // Entry 19 is the last of the 20 in the file, so a count that stops one short is noticed. Its
    // colour is 0xEFBCC8, converted to the native format because the palette stores it that way.
    EXPECT_EQ(image->Palette.GetEntry(19),
              image->RGBToNative(TestColour(19) >> 16, TestColour(19) >> 8 & 0xFF, TestColour(19) & 0xFF));
}

// Both failures give width 0 without an exception, but they differ in the colour key: an unknown
// type still has one, a missing entry has none. Type 2, a cursor, decodes like an icon.
TEST(IconReader, UnknownTypeOrMissingEntryDecodesNothing)
{
    std::vector<int64_t> expected;
    auto unknown = DecodeIconBytes(MakeIcon({"x", 8, 4, 4, 0, 0}, expected, 3));
    EXPECT_EQ(unknown->Width, 0);
    EXPECT_TRUE(unknown->HasColorKey());
    auto missing = DecodeIconBytes(MakeIcon({"x", 8, 4, 4, 0, 0}, expected), 2);
    EXPECT_EQ(missing->Width, 0);
    EXPECT_FALSE(missing->HasColorKey());
    auto cursor = DecodeIconBytes(MakeIcon({"x", 8, 4, 4, 0, 0}, expected, 2));
    EXPECT_EQ(cursor->Width, 4);
}

TEST(IconReader, EntryOutsideTheFileDecodesNothing)
{
    std::vector<int64_t> expected;
    Bytes file = MakeIcon({"x", 8, 4, 4, 0, 0}, expected);
    // The offset lies 16 bytes below 2^32. Adding the 40-byte picture header in 32 bits would wrap
    // to 24, which is inside the file, so a range check must not rely on such a sum.
    Put32(file, 18, 0xFFFFFFF0);
    WriteCorpus("ico", "outside.ico", file);
    EXPECT_EQ(DecodeIconBytes(file)->Width, 0);
}

// Rows: a change to a good 16 x 16 4-bit run-length icon and its outcome.
const std::vector<BadFile> IconMalformed = {
    {"colourCountBeyondTheFile", [](Bytes& f) { Put32(f, 22 + 32, 0xFFFFFFFF); }, Decoded(16, 16)},
    {"bits32RowsUnconverted", [](Bytes& f) { Put16(f, 22 + 14, 32); }, Decoded(16, 16)},
    {"bits0CountsAs24", [](Bytes& f) { Put16(f, 22 + 14, 0); }, Decoded(16, 16)},
    {"truncated", [](Bytes& f) { f.resize(f.size() / 2); }, Decoded(16, 16)},
    {"largerThanTheData", [](Bytes& f) { f[6] = 255, f[7] = 255; }, Decoded(255, 255)},
};

TEST(IconReader, MalformedFilesDecodeQuietly)
{
    std::vector<int64_t> expected;
    // Compression 2 appears in the header only and the rows stay plain, so this table is about
    // sizes and quiet failure, not about pixel values.
    ExpectOutcomes(IconDecoder, MakeIcon({"x", 4, 16, 16, 0, 2}, expected), IconMalformed, "ico", ".ico");
    // Run-length rows with runs past the row and absolute runs.
    const Bytes rle = MakeIcon({"x", 8, 6, 3, 0, 1}, expected);
    // The codes go in front of the first row, after the 22 + 40 header bytes and the 1024-byte
    // table. They are a run of 200 in a row of 6, an absolute run of 9 with its padding byte, and
    // a move by 5 columns and 5 rows in a picture of 3 rows.
    ExpectOutcomes(
        IconDecoder, rle,
        {{"rleRunsPastTheRow",
          [](Bytes& f) {
              f.insert(f.begin() + 22 + 40 + 1024, {200, 1, 0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 2, 5, 5});
          },
          Decoded(6, 3)}},
        "ico", ".ico");
}

// ---- BMP ----

Bytes MakeBmp(int bits, int width, int height, std::vector<uint32_t>& expected, uint32_t compression = 0)
{
    const int bytes = bits / 8;
    // Padded to 4 bytes: 7 pixels of 24 bits take 21 bytes and are stored in 24.
    const int rowLength = (width * bytes + 3) / 4 * 4;
    const int tableSize = bits == 8 ? 1024 : 0;
    Bytes file(size_t(54 + tableSize), 0);
    file[0] = 'B', file[1] = 'M';
    // The pixels start after the 54 header bytes and, for 8 bits only, the 1024-byte colour table.
    Put32(file, 10, uint32_t(54 + tableSize));
    Put32(file, 14, 40), Put32(file, 18, uint32_t(width)), Put32(file, 22, uint32_t(height));
    Put16(file, 26, 1), Put16(file, 28, uint32_t(bits)), Put32(file, 30, compression);
    for (int i = 0; i < tableSize / 4; i++)
        Put32(file, size_t(54 + 4 * i), TestColour(i));
    std::vector<uint32_t> rows(size_t(width) * size_t(height));
    for (int i = 0; i < height; i++) {
        const int y = height - 1 - i;
        Bytes row(size_t(rowLength), 0);
        for (int x = 0; x < width; x++) {
            int v = (x * 5 + y * 11) % 256;
            // Direct colours are altered so that they differ from the palette colours of the same
            // v. The fourth byte of a 32-bit pixel is set to 0x99 and left out of the expected
            // value, so a reader that lets it through fails.
            uint32_t rgb = bits == 8 ? TestColour(v) : TestColour(v) ^ 0x00102030;
            if (bits == 8)
                row[size_t(x)] = uint8_t(v);
            else
                for (int k = 0; k < bytes; k++)
                    row[size_t(x * bytes + k)] = k < 3 ? uint8_t(rgb >> (8 * k)) : 0x99;
            // The file is written bottom up but the expected pixels are indexed from the top,
            // hence the index from y and not from i.
            rows[size_t(y) * size_t(width) + size_t(x)] = rgb;
        }
        file.insert(file.end(), row.begin(), row.end());
    }
    expected = rows;
    return file;
}

TEST(BmpReader, DecodesSupportedDepths)
{
    // At 24 bits the widths 3, 4 and 7 give 3, 0 and 3 bytes of row padding; at 8 bits 1, 0 and 1.
    for (int bits : {8, 24, 32})
        for (int width : {3, 4, 7}) {
            std::vector<uint32_t> expected;
            Bytes file = MakeBmp(bits, width, 5, expected);
            WriteCorpus("bmp", "depth" + std::to_string(bits) + "w" + std::to_string(width) + ".bmp", file);
            TMEMORY block;
            ToMemory(file, block);
            auto image = NewImage();
            ASSERT_TRUE(DecodeBMP(block, *image));
            EXPECT_EQ(ImagePixels(*image), expected) << bits << " bits, width " << width;
        }
}

// Rows: a change to a good 4 x 4 24-bit file; each variant outside the
// supported set is refused (false, which the table reads as the
// errFileTypeUnknown the file dispatch then raises) and leaves no image.
const std::vector<BadFile> BmpRefused = {
    {"bits16", [](Bytes& f) { Put16(f, 28, 16); }, Refused(errFileTypeUnknown)},
    {"bits4", [](Bytes& f) { Put16(f, 28, 4); }, Refused(errFileTypeUnknown)},
    {"runLengthCompressed", [](Bytes& f) { Put32(f, 30, 1); }, Refused(errFileTypeUnknown)},
    {"topDown", [](Bytes& f) { Put32(f, 22, uint32_t(-5)); }, Refused(errFileTypeUnknown)},
    {"notBM", [](Bytes& f) { f[1] = 'A'; }, Refused(errFileTypeUnknown)},
    {"shorterThanTheHeaders", [](Bytes& f) { f.resize(53); }, Refused(errFileTypeUnknown)},
};

TEST(BmpReader, RefusesUnsupportedVariants)
{
    std::vector<uint32_t> expected;
    ExpectOutcomes(BmpDecoder, MakeBmp(24, 4, 4, expected), BmpRefused, "bmp", ".bmp");
}

TEST(BmpReader, TruncatedPixelsStayAsTheyWere)
{
    std::vector<uint32_t> expected;
    Bytes file = MakeBmp(24, 8, 8, expected);
    // This removes 72 + 5 = 77 of the 192 pixel bytes. The 115 left are four whole rows of 24
    // bytes and 19 bytes of the fifth, counted from the bottom.
    file.resize(file.size() - 8 * 24 * 3 / 8 - 5); // the top row and a bit of the next are missing
    TMEMORY block;
    ToMemory(file, block);
    auto image = NewImage();
    ASSERT_TRUE(DecodeBMP(block, *image));
    // Index 56 is the pixel at (0, 7), the first one stored in the file, so it survives the cut.
    EXPECT_EQ(ImagePixels(*image)[8 * 7], expected[8 * 7]); // bottom row
}

// ---- the BMP writer and the file dispatch ----

std::string WriteFile(const std::string& name, const Bytes& bytes)
{
    // The stream is a temporary and closes at the end of its statement, so the file is complete
    // before the caller opens the returned path. An existing file of that name is replaced.
    std::string path = TempDir() + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    return path;
}

TEST(BmpWriter, SaveThenLoadGivesTheSamePixels)
{
    // Rows of 3 * width bytes need 1, 2, 3 and 0 bytes of padding for widths 1 to 4, so every case
    // of it is covered.
    for (int width : {1, 2, 3, 4, 5, 13}) {
        TIMAGE image(width, 7);
        for (int y = 0; y < 7; y++)
            for (int x = 0; x < width; x++)
                image.PutPixel(x, y, 0x02000000 | TestColour(x * 7 + y));
        image.SetClip(0, 0, 0, 0); // the file holds the whole image whatever the clip
        std::string path = TempDir() + "/round" + std::to_string(width) + ".bmp";
        image.SaveBMP(path);
        // Headers plus seven padded rows: width 5 gives 54 + 7 * 16 = 166 bytes.
        EXPECT_EQ(std::filesystem::file_size(path), uintmax_t(54 + 7 * ((3 * width + 3) / 4 * 4)));
        auto loaded = TIMAGE::CreateFromFile(path);
        // Opens the clip to the whole image again before its pixels are read for the comparison.
        image.SetClip(0, 0, width - 1, 6);
        EXPECT_EQ(ImagePixels(*loaded), ImagePixels(image)) << width;
    }
}

// The rows of the 32-bit and 5:6:5 formats are written straight from the
// pixel storage; they give the bytes of the plain path through the palette,
// for every 5:6:5 value and for 32-bit pixels whose top byte is set.
TEST(BmpWriter, FastRowsEqualThePlainPath)
{
    struct Format {
        const char* Name;
        int32_t Bits;
        int32_t Width, Height;
        void (*SetChannels)(TPALETTE&);
    };
    // The 256 x 256 picture has 65536 pixels, one for each 16-bit value. The other two have odd
    // widths, so their file rows end in padding.
    const Format formats[] = {
        {"32-bit", 32, 37, 29, [](TPALETTE& p) { p.SetDefaultFormat(); }},
        {"5:6:5", 16, 256, 256, [](TPALETTE& p) { p.SetFormat(11, 5, 5, 6, 0, 5); }},
        {"5:5:5", 16, 13, 11, [](TPALETTE& p) { p.SetFormat(10, 5, 5, 5, 0, 5); }},
    };
    // A fixed seed gives the same pixels in every run, so a failure can be repeated.
    std::mt19937 random(17);
    for (const Format& f : formats) {
        TIMAGE image(0, 0);
        // The last argument is the row length in bytes, 37 * 32 / 8 = 148 for the first format.
        // Size, format and channels are set before the pixels are allocated.
        image.SetFormat(f.Width, f.Height, f.Bits, f.Width * f.Bits / 8);
        f.SetChannels(image.Palette);
        image.AllocatePixels();
        // Fills the storage in 16-bit words. In the 5:6:5 picture word i is pixel i and holds the
        // value i; elsewhere the words are random, so a 32-bit pixel gets a random top byte as
        // well.
        for (int32_t i = 0; i < image.DataSize / 2; i++)
            image.Pixels.PutWord(2 * i, uint16_t(f.Bits == 16 && f.Width == 256 ? i : int32_t(random())));
        TMEMORY fast, plain;
        ASSERT_TRUE(EncodeBMP(image, fast));
        // The third argument asks for the plain path, whose bytes serve as the reference.
        ASSERT_TRUE(EncodeBMP(image, plain, true));
        // Equal sizes are asserted first, so that the memcmp stays inside both blocks.
        ASSERT_EQ(fast.Size, plain.Size) << f.Name;
        EXPECT_EQ(std::memcmp(fast.Address, plain.Address, size_t(fast.Size)), 0) << f.Name;
    }
}

TEST(ReaderDispatch, NameAndFirstBytesChooseTheReader)
{
    GifFile gif;
    gif.Width = gif.Height = 4;
    // Four palette entries of three bytes; the 16 indices below fill the 4 x 4 picture.
    gif.GlobalTable = std::vector<uint8_t>(12, 0x40);
    GifPicture p;
    p.Width = p.Height = 4;
    p.Indices.assign(16, 1);
    gif.Pictures.push_back(p);
    Bytes gifBytes = EncodeGif(gif);
    EXPECT_EQ(TIMAGE::CreateFromFile(WriteFile("a.gif", gifBytes))->Width, 4);
    // An extension without a reader of its own leaves the choice to the first bytes.
    EXPECT_EQ(TIMAGE::CreateFromFile(WriteFile("a.xyz", gifBytes))->Width, 4);
    // The same bytes under a .pcx name go to the PCX reader.
    try {
        TIMAGE::CreateFromFile(WriteFile("a.PcX", gifBytes));
        FAIL();
    } catch (const EQZ7EXCEPTION& e) {
        // The name wins over the content and its case does not matter. The 70 is the 'F' of "GIF",
        // which stands at byte 2, where a PCX file has its encoding.
        EXPECT_STREQ(e.what(), "Unknown PCX encoding. [encoding: 70]");
    }
    Bytes jpeg = EncodeJpeg(PhotoPixels(9, 5), 9, 5, {});
    EXPECT_EQ(TIMAGE::CreateFromFile(WriteFile("b.jpg", jpeg))->Width, 9);
    EXPECT_EQ(TIMAGE::CreateFromFile(WriteFile("b.JPG", jpeg))->Width, 9);
    // Bytes that are no JPEG give an empty picture, not an exception, when the name chose the JPEG
    // reader.
    EXPECT_EQ(TIMAGE::CreateFromFile(WriteFile("notjpeg.jpg", Bytes(10, 1)))->Width, 0);
    try {
        // The same good JPEG is refused here: .jpeg is not a name the dispatch knows, and the
        // first bytes do not bring it to the JPEG reader either.
        TIMAGE::CreateFromFile(WriteFile("b.jpeg", jpeg));
        FAIL();
    } catch (const EQZ7EXCEPTION& e) {
        EXPECT_EQ(e.ErrorCode, errFileTypeUnknown);
    }
    std::vector<uint32_t> expected;
    Bytes topDown = MakeBmp(24, 4, 4, expected);
    // A negative height marks rows stored top down. DecodeBMP answers such a file with false,
    // which the dispatch turns into an exception.
    Put32(topDown, 22, uint32_t(-4));
    try {
        TIMAGE::CreateFromFile(WriteFile("c.bmp", topDown));
        FAIL();
    } catch (const EQZ7EXCEPTION& e) {
        EXPECT_EQ(e.ErrorCode, errFileTypeUnknown);
    }
    std::vector<int64_t> icon;
    EXPECT_EQ(TIMAGE::CreateFromFile(WriteFile("d.cur", MakeIcon({"x", 4, 8, 8, 0, 0}, icon, 2)))->Width, 8);
    TMEMORY block;
    ToMemory(gifBytes, block);
    // GIF data in memory has no name and is loaded without the dispatch.
    EXPECT_EQ(TIMAGE::CreateFromGIFData(block)->Height, 4);
}

} // namespace
