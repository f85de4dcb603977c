// The JPEG reader: pixels equal the plain reference transform exactly and come
// within 40 dB of libjpeg-turbo's accurate integer decode, on pictures that
// libjpeg-turbo's encoder makes; and the edge cases of the format.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "TestPictures.h"
#include "lib/image/JpegColour.h"
#include "lib/image/JpegDecoder.h"
#include "lib/image/JpegHuffman.h"
#include "lib/image/JpegTransform.h"
#include "lib/image/Readers.h"
#include "tests/support/MarkedImage.h"

using namespace qz7;
using namespace qz7test;

namespace {

std::unique_ptr<TIMAGE> Decode(const Bytes& jpeg)
{
    TMEMORY block;
    ToMemory(jpeg, block);
    block.Seek(3);
    auto image = NewImage();
    DecodeJPEG(block, *image);
    EXPECT_EQ(block.Position, 3) << "the read position is restored";
    return image;
}

std::vector<uint32_t> ReferencePixels(const Bytes& jpeg, int& width, int& height)
{
    TJPEGDECODE out;
    TJPEGOPTIONS options;
    options.Reference = true;
    DecodeJpegStream(jpeg.data(), jpeg.size(), out, options);
    width = out.Width;
    height = out.Height;
    return std::vector<uint32_t>(out.Plane.Samples.get(),
                                 out.Plane.Samples.get() + size_t(width) * size_t(height));
}

double Psnr(const std::vector<uint32_t>& ours, const Bytes& rgb)
{
    double sum = 0;
    for (size_t i = 0; i < ours.size(); i++)
        for (int c = 0; c < 3; c++) {
            double d = double(ours[i] >> (16 - 8 * c) & 0xFF) - rgb[3 * i + size_t(c)];
            sum += d * d;
        }
    double mse = sum / double(ours.size() * 3);
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

struct JpegCase {
    const char* Name;
    int Width, Height;
    JpegOptions Options;
};

class JpegDifferential : public testing::TestWithParam<JpegCase> {};

TEST_P(JpegDifferential, EqualsReferenceAndMatchesLibjpeg)
{
    const JpegCase& c = GetParam();
    Bytes jpeg = EncodeJpeg(PhotoPixels(c.Width, c.Height), c.Width, c.Height, c.Options);
    WriteCorpus("jpeg", std::string(c.Name) + ".jpg", jpeg);
    auto image = Decode(jpeg);
    ASSERT_EQ(image->Width, c.Width);
    ASSERT_EQ(image->Height, c.Height);
    std::vector<uint32_t> ours = ImagePixels(*image);
    int w = 0, h = 0;
    EXPECT_EQ(ours, ReferencePixels(jpeg, w, h));
    Bytes trusted = LibjpegDecode(jpeg, w, h);
    EXPECT_GE(Psnr(ours, trusted), 40.0);
    if (!c.Options.Grey)
        return;
    for (uint32_t p : ours) {
        ASSERT_TRUE((p >> 16) == (p & 0xFF) && (p >> 8 & 0xFF) == (p & 0xFF)) << std::hex << p;
    }
}

JpegOptions Sampled(int h, int v)
{
    JpegOptions o;
    o.H = h;
    o.V = v;
    return o;
}
JpegOptions Grey()
{
    JpegOptions o;
    o.Grey = true;
    return o;
}
JpegOptions Progressive(int h, int v, bool grey = false)
{
    JpegOptions o = Sampled(h, v);
    o.Grey = grey;
    o.Progressive = true;
    return o;
}
JpegOptions Restarts(int h, int v, int mcus, bool progressive = false)
{
    JpegOptions o = Sampled(h, v);
    o.RestartMcus = mcus;
    o.Progressive = progressive;
    return o;
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, JpegDifferential,
    testing::Values(
        JpegCase{"baseline444", 64, 48, Sampled(1, 1)}, JpegCase{"baseline422", 80, 40, Sampled(2, 1)},
        JpegCase{"baseline420", 96, 64, Sampled(2, 2)}, JpegCase{"vertical", 40, 48, Sampled(1, 2)},
        JpegCase{"grey", 50, 30, Grey()}, JpegCase{"odd420", 37, 23, Sampled(2, 2)},
        JpegCase{"odd444", 13, 9, Sampled(1, 1)}, JpegCase{"tiny", 1, 1, Sampled(2, 2)},
        JpegCase{"progressive420", 77, 61, Progressive(2, 2)},
        JpegCase{"progressive444", 40, 33, Progressive(1, 1)},
        JpegCase{"progressivegrey", 35, 27, Progressive(1, 1, true)},
        JpegCase{"restart420", 70, 50, Restarts(2, 2, 4)},
        JpegCase{"restartprogressive", 70, 50, Restarts(2, 1, 3, true)},
        // Rows that end in every remainder of the colour kernels'
        // 16 and 8 pixels, and restart intervals that end mid-row.
        JpegCase{"rows420", 33, 17, Sampled(2, 2)}, JpegCase{"rows422", 45, 19, Sampled(2, 1)},
        JpegCase{"rows440", 29, 31, Sampled(1, 2)}, JpegCase{"rows444", 23, 9, Sampled(1, 1)},
        JpegCase{"rowsgrey", 17, 5, Grey()}, JpegCase{"rowsprogressive422", 45, 19, Progressive(2, 1)},
        JpegCase{"restartmidrow", 100, 40, Restarts(2, 2, 3)},
        JpegCase{"restartmidrow444", 41, 20, Restarts(1, 1, 4)},
        JpegCase{"quality100", 32, 32,
                 [] {
                     JpegOptions o;
                     o.Quality = 100;
                     return o;
                 }()}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(JpegReader, RestartIntervalsDecodeLikeNone)
{
    Bytes rgb = PhotoPixels(70, 50);
    auto plain = Decode(EncodeJpeg(rgb, 70, 50, Sampled(2, 2)));
    auto restarted = Decode(EncodeJpeg(rgb, 70, 50, Restarts(2, 2, 4)));
    EXPECT_EQ(ImagePixels(*plain), ImagePixels(*restarted));
}

TEST(JpegReader, ProgressiveEqualsBaseline)
{
    // Successive approximation rebuilds exactly the quantised coefficients of
    // the baseline picture, so the two decode to the same pixels.
    for (JpegOptions o : {Sampled(2, 2), Sampled(1, 1), Grey()}) {
        Bytes rgb = PhotoPixels(59, 43, 3);
        JpegOptions p = o;
        p.Progressive = true;
        EXPECT_EQ(ImagePixels(*Decode(EncodeJpeg(rgb, 59, 43, o))),
                  ImagePixels(*Decode(EncodeJpeg(rgb, 59, 43, p))));
    }
}

Bytes SmallJpeg()
{
    return EncodeJpeg(PhotoPixels(24, 16), 24, 16, Sampled(2, 2));
}

// Position of the first marker m after SOI.
size_t FindMarker(const Bytes& jpeg, uint8_t m)
{
    for (size_t i = 2; i + 1 < jpeg.size(); i++)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == m)
            return i;
    return 0;
}

TEST(JpegReader, BytesBeforeMarkersAndUnknownMarkersAreSkipped)
{
    Bytes jpeg = SmallJpeg();
    Bytes junk = jpeg;
    junk.insert(junk.begin() + 2, {0x12, 0x34, 0xFF, 0x00, 0x56, 0xFF, 0xC8, 0x77});
    size_t sos = FindMarker(junk, 0xDA);
    junk.insert(junk.begin() + long(sos), {0x01, 0x02, 0xFF});
    WriteCorpus("jpeg", "junk.jpg", junk);
    EXPECT_EQ(ImagePixels(*Decode(jpeg)), ImagePixels(*Decode(junk)));
}

TEST(JpegReader, UnsupportedFramesGiveAnEmptyImage)
{
    for (uint8_t sof : {0xC3, 0xC5, 0xC9, 0xCB, 0xCF}) {
        Bytes jpeg = SmallJpeg();
        jpeg[FindMarker(jpeg, 0xC0) + 1] = sof;
        auto image = Decode(jpeg);
        EXPECT_EQ(image->Width, 0);
        EXPECT_EQ(image->Height, 0);
    }
}

TEST(JpegReader, FrameLargerThanAnyImageGivesAnEmptyImage)
{
    Bytes jpeg = SmallJpeg();
    size_t sof = FindMarker(jpeg, 0xC0);
    jpeg[sof + 5] = jpeg[sof + 7] = 0x7F;
    auto image = Decode(jpeg);
    EXPECT_EQ(image->Width, 0);
    EXPECT_EQ(image->Height, 0);
}

TEST(JpegReader, NotJpegGivesAnEmptyImage)
{
    auto image = Decode(Bytes{'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'});
    EXPECT_EQ(image->Width, 0);
}

TEST(JpegReader, TruncatedDataKeepsWhatWasDecoded)
{
    Bytes jpeg = EncodeJpeg(PhotoPixels(64, 64), 64, 64, Sampled(1, 1));
    auto whole = Decode(jpeg);
    Bytes cut(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2));
    TMEMORY block;
    ToMemory(cut, block);
    TMARKEDIMAGE image;
    DecodeJPEG(block, image);
    ASSERT_EQ(image.Width, 64);
    EXPECT_EQ(image.GetPixel(0, 0), whole->GetPixel(0, 0));
    EXPECT_EQ(image.GetPixel(63, 63), MarkedPixel);
}

// A decode into zeroed storage, with the spans of each row that were written.
struct PlaneDecode {
    std::vector<uint32_t> Pixels;
    std::vector<int32_t> MinX, MaxX;
    bool operator==(const PlaneDecode&) const = default;
};
PlaneDecode DecodePlane(const Bytes& jpeg, bool reference)
{
    PlaneDecode d;
    TJPEGDECODE out;
    TJPEGOPTIONS options;
    options.Reference = reference;
    options.Target = [&](int32_t w, int32_t h) {
        d.Pixels.assign(size_t(w) * size_t(h), 0);
        return d.Pixels.data();
    };
    DecodeJpegStream(jpeg.data(), jpeg.size(), out, options);
    d.MinX = out.Plane.MinX;
    d.MaxX = out.Plane.MaxX;
    return d;
}

// Data that ends anywhere in the scan: the pixels are converted a row of MCUs
// at a time, yet the MCUs decoded before the end are written and marked,
// whole, and no others; all but the last of them (which the end cut short)
// hold the pixels of the whole file; and the plain path writes the same.
TEST(JpegReader, DataEndingMidRowWritesTheMcusDecoded)
{
    struct CutCase {
        const char* Name;
        int Width, Height, Mcu;
        JpegOptions Options;
    };
    const CutCase cases[] = {{"420", 70, 50, 16, Sampled(2, 2)},
                             {"444", 45, 19, 8, Sampled(1, 1)},
                             {"grey", 37, 21, 8, Grey()},
                             {"restarts420", 100, 40, 16, Restarts(2, 2, 3)}};
    for (const CutCase& c : cases) {
        const Bytes jpeg = EncodeJpeg(PhotoPixels(c.Width, c.Height), c.Width, c.Height, c.Options);
        const PlaneDecode whole = DecodePlane(jpeg, false);
        const int mcusX = (c.Width + c.Mcu - 1) / c.Mcu;
        auto mcuOf = [&](int x, int y) { return (y / c.Mcu) * mcusX + x / c.Mcu; };
        // More data never decodes fewer MCUs, and some cuts end mid-row.
        int before = 0;
        bool midRow = false;
        for (size_t n = FindMarker(jpeg, 0xDA) + 14; n < jpeg.size(); n += 7) {
            const Bytes cut(jpeg.begin(), jpeg.begin() + long(n));
            const PlaneDecode got = DecodePlane(cut, false);
            ASSERT_EQ(got, DecodePlane(cut, true)) << c.Name << " cut at " << n;
            int decoded = 0;
            for (int y = 0; y < c.Height; y++)
                if (got.MaxX[size_t(y)] >= 0)
                    decoded = std::max(decoded, mcuOf(got.MaxX[size_t(y)], y) + 1);
            EXPECT_GE(decoded, before) << c.Name << " cut at " << n;
            before = decoded;
            midRow = midRow || decoded % mcusX != 0;
            for (int y = 0; y < c.Height; y++)
                for (int x = 0; x < c.Width; x++) {
                    const int mcu = mcuOf(x, y);
                    const bool marked = got.MinX[size_t(y)] <= x && x <= got.MaxX[size_t(y)];
                    ASSERT_EQ(marked, mcu < decoded)
                        << c.Name << " cut at " << n << " pixel " << x << "," << y;
                    const size_t at = size_t(y) * size_t(c.Width) + size_t(x);
                    if (mcu + 1 < decoded) {
                        ASSERT_EQ(got.Pixels[at], whole.Pixels[at]) << c.Name << " cut at " << n;
                    }
                }
        }
        EXPECT_TRUE(midRow) << c.Name;
    }
}

// Each row: a change to a good 40 x 24 file and what must come of it. A
// frame the reader does not support keeps its size and no pixels; the
// sanitizers watch that nothing is read outside the buffers.
// The frame header: SOF0 in a baseline file, SOF2 in a progressive one.
size_t FindFrame(const Bytes& j)
{
    const size_t sof0 = FindMarker(j, 0xC0);
    return sof0 ? sof0 : FindMarker(j, 0xC2);
}

void SetFrameByte(Bytes& j, size_t offset, uint8_t v)
{
    j[FindFrame(j) + offset] = v;
}

const std::vector<BadFile> MalformedFiles = {
    {"sampling3", [](Bytes& j) { SetFrameByte(j, 11, 0x33); }, Decoded(40, 24)},
    {"sampling0", [](Bytes& j) { SetFrameByte(j, 11, 0x00); }, Decoded(40, 24)},
    {"chromaLarger", [](Bytes& j) { SetFrameByte(j, 14, 0x22), SetFrameByte(j, 11, 0x11); }, Decoded(40, 24)},
    {"fourComponents", [](Bytes& j) { SetFrameByte(j, 9, 4); }, Decoded(40, 24)},
    {"noComponents", [](Bytes& j) { SetFrameByte(j, 9, 0); }, Decoded(40, 24)},
    {"missingQuant", [](Bytes& j) { SetFrameByte(j, 12, 3); }, Decoded(40, 24)},
    {"missingHuffman", [](Bytes& j) { j[FindMarker(j, 0xDA) + 6] = 0x33; }, Decoded(40, 24)},
    {"scanComponents4", [](Bytes& j) { j[FindMarker(j, 0xDA) + 4] = 4; }, Decoded(40, 24)},
    // Beyond the side limit: left undecoded, no error.
    {"hugeSize", [](Bytes& j) { SetFrameByte(j, 5, 0x7F), SetFrameByte(j, 7, 0x7F); }, Decoded(0, 0)},
    {"zeroHeight", [](Bytes& j) { SetFrameByte(j, 5, 0), SetFrameByte(j, 6, 0); }, Decoded(40, 0)},
    // An APP0 of length 0 sends the reader back over its own marker, then on.
    {"zeroLength", [](Bytes& j) { j[3] = 0xE0, j[4] = 0, j[5] = 0; }, Decoded(40, 24)},
    // A second frame header is the end: the first frame's size stays.
    {"secondFrame",
     [](Bytes& j) {
         size_t sof = FindFrame(j);
         Bytes copy(j.begin() + long(sof), j.begin() + long(sof + 19));
         copy[5] = 0x10; // a larger height
         j.insert(j.begin() + long(FindMarker(j, 0xDA)), copy.begin(), copy.end());
     },
     Decoded(40, 24)},
};

TEST(JpegReader, MalformedFilesDecodeQuietly)
{
    for (bool progressive : {false, true}) {
        JpegOptions o = Sampled(2, 2);
        o.Progressive = progressive;
        Bytes good = EncodeJpeg(PhotoPixels(40, 24), 40, 24, o);
        ExpectOutcomes(JpegDecoder, good, MalformedFiles, "jpeg", progressive ? "p.jpg" : ".jpg");
    }
}

TEST(JpegReader, DamagedBytesAndTruncationsDecodeQuietly)
{
    for (bool progressive : {false, true}) {
        JpegOptions o = Restarts(2, 2, 2, progressive);
        Bytes jpeg = EncodeJpeg(PhotoPixels(48, 32), 48, 32, o);
        // A file cut before its frame's size gives 0 x 0; once the size is
        // read, the picture keeps it whatever is missing after.
        const size_t sizeRead = FindFrame(jpeg) + 9;
        for (size_t n = 2; n < jpeg.size(); n += 13) {
            const Outcome got = DecodeOutcome(JpegDecoder, Bytes(jpeg.begin(), jpeg.begin() + long(n)));
            if (n <= FindFrame(jpeg)) {
                EXPECT_EQ(got, Decoded(0, 0)) << "cut at " << n;
            } else if (n >= sizeRead) {
                EXPECT_EQ(got, Decoded(48, 32)) << "cut at " << n;
            }
        }
        // Damaged bytes never raise: the reader's only error is for a frame
        // larger than its data, which three changed bytes here do not make.
        std::mt19937 random(11);
        for (int i = 0; i < 200; i++) {
            Bytes bad = jpeg;
            for (int k = 0; k < 3; k++)
                bad[2 + random() % (bad.size() - 2)] = uint8_t(random());
            EXPECT_EQ(DecodeOutcome(JpegDecoder, bad).Error, 0) << "case " << i;
        }
    }
}

// ---- scans that do not continue the ones before ----

// The SOS markers of a file, in order.
std::vector<size_t> ScanStarts(const Bytes& jpeg)
{
    std::vector<size_t> starts;
    for (size_t i = 2; i + 1 < jpeg.size(); i++) {
        if (jpeg[i] != 0xFF)
            continue;
        if (jpeg[i + 1] == 0xDA)
            starts.push_back(i);
        // Past a segment header the entropy data holds no bare marker
        // before the next one, so scanning on byte by byte is safe.
    }
    return starts;
}

// The file up to (not including) byte at, ended with EOI.
Bytes CutAt(const Bytes& jpeg, size_t at)
{
    Bytes cut(jpeg.begin(), jpeg.begin() + long(at));
    cut.insert(cut.end(), {0xFF, 0xD9});
    return cut;
}

struct ProgressionCase {
    const char* Name;
    // Changes the file; returns where the good part of it ends (the decode
    // must give what the file cut there gives).
    size_t (*Change)(Bytes&);
};

// The bytes Ss, Se and Ah/Al of scan i.
uint8_t* ScanBand(Bytes& jpeg, size_t scan)
{
    const size_t at = ScanStarts(jpeg)[scan];
    return &jpeg[at + 5 + 2 * jpeg[at + 4]];
}

// The first scan after scan 0 whose Ah is not 0 (a refinement).
size_t FirstRefinement(const Bytes& jpeg)
{
    Bytes copy = jpeg;
    for (size_t i = 1; i < ScanStarts(copy).size(); i++)
        if (ScanBand(copy, i)[2] >> 4)
            return i;
    return 0;
}

const ProgressionCase ProgressionCases[] = {
    {"dcScanWithABand",
     [](Bytes& j) {
         ScanBand(j, 0)[1] = 5;
         return ScanStarts(j)[0];
     }},
    {"bandBackwards",
     [](Bytes& j) {
         ScanBand(j, 1)[0] = 9, ScanBand(j, 1)[1] = 3;
         return ScanStarts(j)[1];
     }},
    {"acScanOfThreeComponents",
     [](Bytes& j) {
         ScanBand(j, 0)[0] = 1, ScanBand(j, 0)[1] = 63;
         return ScanStarts(j)[0];
     }},
    {"alBeyond13",
     [](Bytes& j) {
         ScanBand(j, 0)[2] = 14;
         return ScanStarts(j)[0];
     }},
    {"refinementOfUncodedBits",
     [](Bytes& j) {
         ScanBand(j, 1)[2] = 0x32; // Ah 3, Al 2 where nothing was coded yet
         return ScanStarts(j)[1];
     }},
    {"refinementOfTheSameBit",
     [](Bytes& j) {
         const size_t i = FirstRefinement(j);
         uint8_t& a = ScanBand(j, i)[2];
         a = uint8_t((a >> 4) * 0x11); // Al = Ah instead of Ah - 1
         return ScanStarts(j)[i];
     }},
    {"firstScanRepeated",
     [](Bytes& j) {
         const std::vector<size_t> starts = ScanStarts(j);
         Bytes scan(j.begin() + long(starts[1]), j.begin() + long(starts[2]));
         j.insert(j.begin() + long(starts[2]), scan.begin(), scan.end());
         return starts[2];
     }},
};

TEST(JpegReader, ScansThatDoNotContinueTheProgressionEndTheDecode)
{
    for (const ProgressionCase& c : ProgressionCases) {
        const Bytes good = EncodeJpeg(PhotoPixels(48, 32), 48, 32, Progressive(2, 2));
        ASSERT_GE(ScanStarts(good).size(), size_t(6));
        Bytes bad = good;
        const size_t end = c.Change(bad);
        WriteCorpus("jpeg", std::string(c.Name) + ".jpg", bad);
        auto decoded = Decode(bad);
        ASSERT_EQ(decoded->Width, 48) << c.Name;
        EXPECT_EQ(ImagePixels(*decoded), ImagePixels(*Decode(CutAt(bad, end)))) << c.Name;
        EXPECT_NE(ImagePixels(*decoded), ImagePixels(*Decode(good))) << c.Name;
    }
}

// A picture of one baseline scan repeated: the decode reads at most
// MaxJpegScans scans, so a scan after them is never decoded.
TEST(JpegReader, AtMostMaxJpegScansAreRead)
{
    const Bytes first = EncodeJpeg(PhotoPixels(24, 16, 1), 24, 16, Grey());
    const Bytes second = EncodeJpeg(PhotoPixels(24, 16, 9), 24, 16, Grey());
    const size_t sosFirst = ScanStarts(first)[0], sosSecond = ScanStarts(second)[0];
    // Both files share their tables (the same quality, the standard Huffman
    // tables), so the second one's scan can follow the first one's.
    ASSERT_EQ(Bytes(first.begin(), first.begin() + long(sosFirst)),
              Bytes(second.begin(), second.begin() + long(sosSecond)));
    const Bytes scanFirst(first.begin() + long(sosFirst), first.end() - 2);
    const Bytes scanSecond(second.begin() + long(sosSecond), second.end() - 2);
    for (int32_t repeats : {MaxJpegScans - 1, MaxJpegScans}) {
        Bytes jpeg(first.begin(), first.begin() + long(sosFirst));
        for (int32_t i = 0; i < repeats; i++)
            jpeg.insert(jpeg.end(), scanFirst.begin(), scanFirst.end());
        jpeg.insert(jpeg.end(), scanSecond.begin(), scanSecond.end());
        jpeg.insert(jpeg.end(), {0xFF, 0xD9});
        const bool secondRead = repeats < MaxJpegScans;
        EXPECT_EQ(ImagePixels(*Decode(jpeg)), ImagePixels(*Decode(secondRead ? second : first))) << repeats;
    }
}

// Table segments end where their length says: two quantisation tables in
// one segment, two Huffman tables in one, each directly followed by the next
// segment, decode as the file libjpeg-turbo wrote with a segment per table.
TEST(JpegReader, TableSegmentsEndWhereTheirLengthSays)
{
    const Bytes jpeg = EncodeJpeg(PhotoPixels(32, 24), 32, 24, Sampled(2, 2));
    Bytes merged;
    std::vector<Bytes> dqt, dht;
    size_t at = 2, firstTable = 0;
    while (at + 4 <= jpeg.size() && jpeg[at + 1] != 0xDA) {
        const size_t length = size_t(jpeg[at + 2] << 8 | jpeg[at + 3]);
        Bytes body(jpeg.begin() + long(at + 4), jpeg.begin() + long(at + 2 + length));
        if (jpeg[at + 1] == 0xDB || jpeg[at + 1] == 0xC4) {
            (jpeg[at + 1] == 0xDB ? dqt : dht).push_back(body);
            firstTable = firstTable ? firstTable : at;
        }
        at += 2 + length;
    }
    ASSERT_GE(dqt.size(), size_t(2));
    ASSERT_GE(dht.size(), size_t(2));
    auto segment = [](uint8_t marker, const std::vector<Bytes>& bodies) {
        Bytes out = {0xFF, marker, 0, 0};
        for (const Bytes& b : bodies)
            out.insert(out.end(), b.begin(), b.end());
        out[2] = uint8_t((out.size() - 2) >> 8), out[3] = uint8_t(out.size() - 2);
        return out;
    };
    // SOI and APP0, the merged tables, then the frame and scan as they were.
    merged.assign(jpeg.begin(), jpeg.begin() + long(firstTable));
    for (const Bytes& s : {segment(0xDB, dqt), segment(0xC4, dht)})
        merged.insert(merged.end(), s.begin(), s.end());
    for (at = firstTable; jpeg[at + 1] != 0xDA;) {
        const size_t length = size_t(jpeg[at + 2] << 8 | jpeg[at + 3]);
        if (jpeg[at + 1] != 0xDB && jpeg[at + 1] != 0xC4)
            merged.insert(merged.end(), jpeg.begin() + long(at), jpeg.begin() + long(at + 2 + length));
        at += 2 + length;
    }
    merged.insert(merged.end(), jpeg.begin() + long(at), jpeg.end());
    WriteCorpus("jpeg", "mergedtables.jpg", merged);
    EXPECT_EQ(ImagePixels(*Decode(merged)), ImagePixels(*Decode(jpeg)));
}

// The fast refinement of progressive scans walks a mask of the non-zero
// coefficients instead of the coefficients themselves; on damaged data, where
// runs and bands end anywhere and the bits stop mid-block, it must still read
// the same bits and set the same coefficients as the plain one.
TEST(JpegReader, DamagedProgressiveDecodesLikeReference)
{
    auto pixels = [](const Bytes& jpeg, bool reference) {
        std::vector<uint32_t> storage;
        TJPEGDECODE out;
        TJPEGOPTIONS options;
        options.Reference = reference;
        options.Target = [&](int32_t w, int32_t h) {
            storage.assign(size_t(w) * size_t(h), 0);
            return storage.data();
        };
        DecodeJpegStream(jpeg.data(), jpeg.size(), out, options);
        return storage;
    };
    for (int quality : {50, 95}) {
        JpegOptions o = Progressive(2, 2);
        o.Quality = quality;
        Bytes jpeg = EncodeJpeg(PhotoPixels(64, 48), 64, 48, o);
        ASSERT_EQ(pixels(jpeg, false), pixels(jpeg, true));
        std::mt19937 random(quality);
        for (int i = 0; i < 150; i++) {
            Bytes bad = jpeg;
            for (int k = 0; k < 2; k++)
                bad[2 + random() % (bad.size() - 2)] = uint8_t(random());
            ASSERT_EQ(pixels(bad, false), pixels(bad, true)) << "case " << i;
        }
    }
}

// Sequential scans read whole MCUs through the fast bit reader and go back
// to the careful one for an MCU that runs into a marker or the end or meets
// a damaged code; on damaged bytes (codes no table has, markers mid-scan,
// restart markers out of place, tables changed) the two must decode the
// same coefficients and stop at the same place.
TEST(JpegReader, DamagedSequentialDecodesLikeReference)
{
    struct DamageCase {
        const char* Name;
        int Width, Height;
        JpegOptions Options;
    };
    JpegOptions q30 = Sampled(2, 2);
    q30.Quality = 30;
    JpegOptions q100 = Sampled(1, 1);
    q100.Quality = 100;
    const DamageCase cases[] = {{"420", 64, 48, Sampled(2, 2)}, {"444q100", 40, 24, q100},
                                {"422", 45, 19, Sampled(2, 1)}, {"grey", 37, 21, Grey()},
                                {"420q30", 48, 32, q30},        {"restarts", 70, 50, Restarts(2, 2, 2)}};
    for (const DamageCase& c : cases) {
        const Bytes jpeg = EncodeJpeg(PhotoPixels(c.Width, c.Height), c.Width, c.Height, c.Options);
        ASSERT_EQ(DecodePlane(jpeg, false), DecodePlane(jpeg, true)) << c.Name;
        std::mt19937 random(7);
        const size_t scan = FindMarker(jpeg, 0xDA);
        for (int i = 0; i < 150; i++) {
            Bytes bad = jpeg;
            // Mostly in the scan's data; sometimes in the tables before it.
            for (int k = 0; k < 2; k++) {
                const size_t from = i % 5 == 0 ? 2 : scan + 14;
                bad[from + random() % (bad.size() - from)] = uint8_t(i % 7 == 0 ? 0xFF : random());
            }
            ASSERT_EQ(DecodePlane(bad, false), DecodePlane(bad, true)) << c.Name << " case " << i;
        }
    }
}

// The sequential look-up is built code by code. For every pattern of its bits
// it must give what DECODE, RECEIVE and EXTEND (T.81 F.2.2) give on those
// bits where the code and its extra bits fit in them, and nothing elsewhere;
// a table whose codes do not fit their lengths gets no entries at all, so
// that its codes are decoded the long way.
TEST(JpegHuffman, SequentialLookUpEqualsDecodeAndExtend)
{
    struct TableCase {
        const char* Name;
        std::vector<uint8_t> Counts;
        bool Proper;
    };
    const TableCase tables[] = {
        {"dc", {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, true},
        {"ac", {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 125}, true},
        {"short", {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
        {"long", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 200}, true},
        {"overfull", {3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
    };
    constexpr int bits = JpegSequentialBits;
    std::mt19937 random(13);
    for (const TableCase& c : tables)
        for (int tableClass : {0, 1}) {
            int total = 0;
            for (uint8_t n : c.Counts)
                total += n;
            std::vector<uint8_t> symbols(static_cast<size_t>(total));
            for (uint8_t& v : symbols)
                v = uint8_t(tableClass == 0     ? random() % 18
                            : random() % 6 == 0 ? (random() % 2) * 0xF0
                                                : random());
            auto table = std::make_unique<TJPEGHUFFMAN>();
            BuildJpegHuffman(*table, tableClass, c.Counts.data(), symbols.data(), total);
            PrepareJpegSequential(*table);
            for (int p = 0; p < (1 << bits); p++) {
                int32_t want = 0;
                int l = 1, code = p >> (bits - 1);
                while (l <= bits && code > table->MaxCode[l])
                    if (++l <= bits)
                        code = code << 1 | (p >> (bits - l) & 1);
                const int index = l <= bits ? table->ValPtr[l] + code - table->MinCode[l] : -1;
                if (c.Proper && index >= 0 && index < total) {
                    const int symbol = symbols[size_t(index)];
                    const int run = tableClass ? symbol >> 4 : 0, size = tableClass ? symbol & 15 : symbol;
                    if (tableClass && size == 0) {
                        want = (run == 15 ? 15 : 63) << 8 | l;
                    } else if (size <= 16 && l + size <= bits) {
                        int v = size ? p >> (bits - l - size) & ((1 << size) - 1) : 0;
                        if (size && v < (1 << (size - 1)))
                            v -= (1 << size) - 1;
                        want = int32_t(uint32_t(v) << 16) | run << 8 | (l + size);
                    }
                }
                ASSERT_EQ(table->Sequential[p], want)
                    << c.Name << " class " << tableClass << " pattern " << p;
            }
        }
}

// The bit reader fills its buffer eight bytes at a time where none of them is
// 0xFF and byte by byte elsewhere; read in chunks of every size, streams dense
// with stuffed 0xFF bytes, ending in a marker or in a bare 0xFF, give the
// bits of the plain byte-wise reading, and the reader stops where those end.
TEST(JpegBits, ChunkedReadsEqualPlainBits)
{
    std::mt19937 random(5);
    for (int round = 0; round < 300; round++) {
        Bytes data;
        std::vector<int> bits; // the data bits of the stream, first to last
        const int length = 1 + int(random() % 40);
        for (int i = 0; i < length; i++) {
            uint8_t b = random() % 3 == 0 ? 0xFF : uint8_t(random() % 4 == 0 ? 0xFE : random());
            data.push_back(b);
            if (b == 0xFF)
                data.push_back(0x00);
            for (int k = 7; k >= 0; k--)
                bits.push_back(b >> k & 1);
        }
        const int ending = round % 3; // 0: a marker, 1: the end, 2: a last bare 0xFF
        if (ending == 0)
            data.insert(data.end(), {0xFF, 0xD0, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE});
        if (ending == 2) {
            data.push_back(0xFF);
            for (int k = 0; k < 8; k++)
                bits.push_back(1);
        }
        TJPEGBITS reader;
        reader.Start(data.data(), data.size(), 0);
        size_t at = 0;
        while (!reader.Stopped) {
            const int n = 1 + int(random() % 16);
            const int32_t got = reader.Receive(n);
            if (at + size_t(n) > bits.size()) {
                EXPECT_TRUE(reader.Stopped);
                break;
            }
            int32_t want = 0;
            for (int k = 0; k < n; k++)
                want = want << 1 | bits[at++];
            ASSERT_EQ(got, want) << "round " << round << " bit " << at;
        }
        EXPECT_EQ(reader.MarkerReached, ending == 0) << "round " << round;
    }
}

// ---- the transform and the colour conversion ----

TEST(JpegTransform, BasisTable)
{
    TJPEGBASIS b;
    BuildJpegBasis(b);
    EXPECT_EQ(b.Value[0][0], 91);
    EXPECT_EQ(b.Value[1][0], 126);
    EXPECT_EQ(b.Value[1][3], 25);
    EXPECT_EQ(b.Value[2][1], 49);
    EXPECT_EQ(b.Value[4][1], -91);
    EXPECT_EQ(b.Value[7][7], -25);
    // The symmetries the fast transform folds on.
    for (int u = 0; u < 8; u++)
        for (int x = 0; x < 8; x++)
            EXPECT_EQ(b.Value[u][7 - x], (u % 2 ? -1 : 1) * b.Value[u][x]) << u << "," << x;
    const int sign4[4] = {1, -1, -1, 1};
    for (int x = 0; x < 4; x++) {
        EXPECT_EQ(b.Value[0][x], 91);
        EXPECT_EQ(b.Value[4][x], sign4[x] * 91);
    }
    EXPECT_EQ((std::vector<int>{b.Value[2][0], b.Value[2][1], b.Value[2][2], b.Value[2][3]}),
              (std::vector<int>{118, 49, -49, -118}));
    EXPECT_EQ((std::vector<int>{b.Value[6][0], b.Value[6][1], b.Value[6][2], b.Value[6][3]}),
              (std::vector<int>{49, -118, 118, -49}));
}

TEST(JpegTransform, FastEqualsReference)
{
    TJPEGBASIS b;
    BuildJpegBasis(b);
    std::mt19937 random(3);
    for (int trial = 0; trial < 3000; trial++) {
        int32_t in[64] = {};
        // Sparse blocks (as in pictures), full ones, and values that wrap.
        int kind = trial % 4;
        for (int i = 0; i < 64; i++) {
            if (kind == 0 && i > 0 && random() % 8)
                continue;
            if (kind == 1 && i >= 8)
                continue;
            int32_t v = kind == 3 ? int32_t(random()) : int32_t(random() % 4096) - 2048;
            in[i] = v;
        }
        int32_t fast[64], portable[64], plain[64];
        JpegInverseDct(b, in, fast);
        JpegInverseDctPortable(b, in, portable);
        JpegInverseDctReference(b, in, plain);
        ASSERT_EQ(std::vector<int32_t>(fast, fast + 64), std::vector<int32_t>(plain, plain + 64)) << trial;
        ASSERT_EQ(std::vector<int32_t>(portable, portable + 64), std::vector<int32_t>(plain, plain + 64))
            << trial;
    }
}

// The sparse transform takes a block as the list of its coefficients that
// can be non-zero, in any order (as the decoder lists them, in zig-zag
// order, with zeros where a run of 16 ends); it must give the plain double
// sum of the whole block, with any stride, for sparse and full blocks and
// for values whose sums wrap.
TEST(JpegTransform, SparseEqualsReference)
{
    TJPEGBASIS b;
    BuildJpegBasis(b);
    std::mt19937 random(17);
    for (int trial = 0; trial < 2000; trial++) {
        std::vector<uint8_t> order(64);
        for (int i = 0; i < 64; i++)
            order[size_t(i)] = uint8_t(i);
        std::shuffle(order.begin(), order.end(), random);
        const int count = trial % 5 == 0 ? 64 : 1 + int(random() % 20);
        std::vector<uint8_t> positions(order.begin(), order.begin() + count);
        std::vector<int32_t> values;
        int32_t block[64] = {};
        for (uint8_t p : positions) {
            const int32_t v = trial % 3 == 0      ? int32_t(random())
                              : random() % 4 == 0 ? 0
                                                  : int32_t(random() % 4096) - 2048;
            values.push_back(v);
            block[p] = v;
        }
        const int stride = trial % 2 ? 8 : 21;
        int32_t plain[64];
        JpegInverseDctReference(b, block, plain);
        for (auto sparse : {&JpegInverseDctSparse, &JpegInverseDctSparsePortable}) {
            std::vector<int32_t> out(size_t(7 * stride + 8), 0x5A5A5A5A);
            sparse(b, positions.data(), values.data(), count, out.data(), stride);
            for (int y = 0; y < 8; y++)
                for (int x = 0; x < 8; x++)
                    ASSERT_EQ(out[size_t(y * stride + x)], plain[8 * y + x])
                        << trial << " at " << x << "," << y;
            for (int y = 0; y < 7; y++)
                for (int x = 8; x < stride; x++)
                    ASSERT_EQ(out[size_t(y * stride + x)], 0x5A5A5A5A) << trial << " past the row";
        }
    }
}

TEST(JpegTransform, DcOnlyBlockIsFlat)
{
    TJPEGBASIS b;
    BuildJpegBasis(b);
    int32_t in[64] = {8}, out[64];
    JpegInverseDct(b, in, out);
    for (int32_t v : out)
        EXPECT_EQ(v, 8 * 91 * 91);
}

// Every kernel the processor runs converts rows of every length around its
// 16 and 8 pixels, grey, with a chroma sample per pixel or per two, one row
// or two sharing their chroma, to the plain conversion's pixels, and writes
// nothing past the row. The samples are those of pictures and any 32-bit
// values (damaged data), where the sums leave 16 bits and must still clamp.
TEST(JpegColour, RowKernelsEqualThePlainConversion)
{
    struct RowShape {
        bool Grey, Twice, TwoRows;
    };
    const RowShape shapes[] = {{true, false, false}, {true, false, true},  {false, false, false},
                               {false, false, true}, {false, true, false}, {false, true, true}};
    const int counts[] = {1, 2, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 645};
    std::mt19937 random(9);
    auto sample = [&](bool wild) {
        return wild ? int32_t(random()) : int32_t(random() % (600 << 16)) - (300 << 16);
    };
    for (TJPEGKERNEL kernel : {TJPEGKERNEL::Plain, TJPEGKERNEL::Sse2, TJPEGKERNEL::Avx2}) {
        if (!JpegKernelAvailable(kernel))
            continue;
        for (const RowShape& shape : shapes)
            for (int count : counts)
                for (bool wild : {false, true}) {
                    const int chroma = shape.Twice ? (count + 1) / 2 : count;
                    std::vector<int32_t> luma[2];
                    std::vector<int32_t> cb(static_cast<size_t>(chroma)), cr(static_cast<size_t>(chroma));
                    for (auto& row : luma) {
                        row.resize(size_t(count));
                        for (int32_t& v : row)
                            v = sample(wild);
                    }
                    for (int i = 0; i < chroma; i++)
                        cb[size_t(i)] = sample(wild), cr[size_t(i)] = sample(wild);
                    const uint32_t untouched = 0xDEADBEEF;
                    std::vector<uint32_t> out[2] = {std::vector<uint32_t>(size_t(count) + 20, untouched),
                                                    std::vector<uint32_t>(size_t(count) + 20, untouched)};
                    TJPEGROWS rows;
                    rows.Count = count;
                    for (int r = 0; r < (shape.TwoRows ? 2 : 1); r++)
                        rows.Luma[r] = luma[r].data(), rows.Out[r] = out[r].data();
                    if (!shape.Grey)
                        rows.Cb = cb.data(), rows.Cr = cr.data(), rows.Twice = shape.Twice;
                    JpegColourRowsWith(kernel, rows);
                    for (int r = 0; r < 2; r++)
                        for (int x = 0; x < count + 20; x++) {
                            const int at = shape.Twice ? x / 2 : x;
                            uint32_t want = untouched;
                            if (x < count && rows.Luma[r])
                                want = shape.Grey ? JpegToRGBReference(luma[r][size_t(x)], 0, 0)
                                                  : JpegToRGBReference(luma[r][size_t(x)], cb[size_t(at)],
                                                                       cr[size_t(at)]);
                            ASSERT_EQ(out[r][size_t(x)], want) << "kernel " << int(kernel) << " count "
                                                               << count << " row " << r << " pixel " << x
                                                               << (shape.Grey    ? " grey"
                                                                   : shape.Twice ? " twice"
                                                                                 : "")
                                                               << (wild ? " wild" : "");
                        }
                }
    }
}

TEST(JpegColour, FastEqualsReferenceAndKnownValues)
{
    std::mt19937 random(5);
    for (int i = 0; i < 100000; i++) {
        int32_t y = int32_t(random() % (1 << 25)) - (1 << 24);
        int32_t cb = int32_t(random() % (1 << 25)) - (1 << 24);
        int32_t cr = int32_t(random() % (1 << 25)) - (1 << 24);
        ASSERT_EQ(JpegToRGB(y, JpegChromaTerms(cb, cr)), JpegToRGBReference(y, cb, cr));
    }
    EXPECT_EQ(JpegToRGBReference(0, 0, 0), 0x808080u);
    // Cr of +10: red 128 + 14.02 -> 142, green 128 - 7.14 -> 121 (each product rounded down).
    EXPECT_EQ(JpegToRGBReference(0, 0, 10 << 16), 0x8E7980u);
    EXPECT_EQ(JpegToRGBReference(0, 0, -(10 << 16)), 0x718880u);
    EXPECT_EQ(JpegToRGBReference(200 << 16, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(JpegToRGBReference(-200 << 16, 0, 0), 0u);
}

} // namespace
