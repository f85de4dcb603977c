// The GIF reader against giflib, on pictures made with giflib's encoder, and
// the LZW and block edge cases on hand-made streams.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "TestPictures.h"
#include "lib/core/Errors.h"
#include "lib/image/Readers.h"
#include "tests/support/MarkedImage.h"

using namespace qz7;
using namespace qz7test;

namespace {

// Gives count entries of three bytes each: red i * 37, green 255 - i * 11 and blue i * 5 + 3, cut
// to a byte. Entry 1 is 37, 244, 8, while entry 7 wraps to red 3 (259 - 256). As 37 is odd, red
// alone differs between up to 256 entries. Several tests and Indices() repeat these formulas, so
// change them together.
std::vector<uint8_t> Table(int count)
{
    std::vector<uint8_t> t;
    for (int i = 0; i < count; i++) {
        t.push_back(uint8_t(i * 37));
        t.push_back(uint8_t(255 - i * 11));
        t.push_back(uint8_t(i * 5 + 3));
    }
    return t;
}

// The indices depend only on the arguments, so each run encodes the same picture. The generator
// wraps modulo 2^32, and its top three bits add 0 to 7 to i / 3 before the modulo keeps the index
// below colours.
GifPicture Picture(int w, int h, int colours, uint32_t seed)
{
    GifPicture p;
    p.Width = w;
    p.Height = h;
    uint32_t s = seed;
    for (int i = 0; i < w * h; i++) {
        s = s * 1103515245u + 12345u;
        // Runs of equal indices, so that the encoder makes long strings.
        p.Indices.push_back(uint8_t(((i / 3) + (s >> 29)) % colours));
    }
    return p;
}

// Picture numbers count from 1. Exceptions of the reader pass through to the caller, which the
// signature test relies on.
std::unique_ptr<TIMAGE> Decode(const Bytes& gif, int pictureNumber = 1)
{
    TMEMORY block;
    ToMemory(gif, block);
    auto image = NewImage();
    DecodeGIF(block, *image, pictureNumber);
    return image;
}

// Pixels of the decoded image equal giflib's, wherever giflib's picture lies.
void ExpectSameAsGiflib(const Bytes& gif)
{
    int w = 0, h = 0;
    std::vector<uint32_t> expected = GiflibDecode(gif, w, h);
    auto image = Decode(gif);
    // The sizes are asserted before the pixels because the loop below uses the indices of got to
    // read expected.
    ASSERT_EQ(image->Width, w);
    ASSERT_EQ(image->Height, h);
    std::vector<uint32_t> got = ImagePixels(*image);
    for (size_t i = 0; i < got.size(); i++) {
        // 0xFFFFFFFF stands for a screen pixel that giflib's picture does not cover, so it is left
        // out of the comparison.
        if (expected[i] != 0xFFFFFFFF) {
            ASSERT_EQ(got[i], expected[i]) << "pixel " << i % size_t(w) << "," << i / size_t(w);
        }
    }
}

struct GifCase {
    const char* Name;
    int Width, Height, Colours;
    bool Interlaced, Local;
};

class GifDifferential : public testing::TestWithParam<GifCase> {};

TEST_P(GifDifferential, PixelsEqualGiflib)
{
    const GifCase& c = GetParam();
    GifFile file;
    file.Width = c.Width;
    file.Height = c.Height;
    file.GlobalTable = Table(c.Colours);
    GifPicture p = Picture(c.Width, c.Height, c.Colours, 7);
    p.Interlaced = c.Interlaced;
    if (c.Local) {
        p.LocalTable = Table(c.Colours);
        // This reverses bytes, not entries, so the channels swap as well: with 4 colours, the last
        // entry 111, 222, 18 becomes the first one as 18, 222, 111. Taking colours from the global
        // table would therefore show in the comparison.
        std::reverse(p.LocalTable.begin(), p.LocalTable.end());
    }
    file.Pictures.push_back(p);
    Bytes gif = EncodeGif(file);
    WriteCorpus("gif", std::string(c.Name) + ".gif", gif);
    ExpectSameAsGiflib(gif);
}

// The interlaced heights are 29 and 64, one a multiple of eight and one not, and the width 320
// needs both bytes of its field. The names become part of the test names, so they must be unique
// and hold no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Pictures, GifDifferential,
                         testing::Values(GifCase{"card", 71, 96, 256, false, false},
                                         GifCase{"interlaced", 33, 29, 16, true, false},
                                         GifCase{"local", 40, 20, 64, false, true},
                                         GifCase{"twocolours", 17, 9, 2, false, false},
                                         GifCase{"fourcolours", 64, 64, 4, true, true},
                                         GifCase{"large", 320, 240, 256, false, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(GifReader, InterlacedRowsGoToTheirRows)
{
    // Each row holds its own number as index, so a misplaced row shows.
    GifFile file;
    file.Width = 4;
    // Interlacing stores rows 0 and 8 first, then 4 and 12, then 2, 6, 10 and 14, then the odd
    // rows. Sixteen rows give each of the four passes at least two.
    file.Height = 16;
    file.GlobalTable = Table(16);
    GifPicture p;
    p.Width = 4;
    p.Height = 16;
    p.Interlaced = true;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 4; x++)
            p.Indices.push_back(uint8_t(y));
    file.Pictures.push_back(p);
    auto image = Decode(EncodeGif(file));
    for (int y = 0; y < 16; y++)
        EXPECT_EQ(
            image->GetPixel(0, y),
            image->RGBToNative(uint32_t(y * 37) & 0xFF, uint32_t(255 - y * 11) & 0xFF, uint32_t(y * 5 + 3)))
            << "row " << y;
}

TEST(GifReader, SubPictureFillsOnlyItsRectangle)
{
    GifFile file;
    file.Width = 20;
    file.Height = 20;
    file.GlobalTable = Table(4);
    GifPicture p = Picture(10, 10, 4, 3);
    p.Left = 3;
    p.Top = 4;
    file.Pictures.push_back(p);
    TMEMORY block;
    ToMemory(EncodeGif(file), block);
    // A pixel that still reads MarkedPixel after decoding was not written, which an image from
    // Decode() could not show.
    TMARKEDIMAGE image;
    DecodeGIF(block, image, 1);
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 20; x++) {
            // Left 3 and Top 4 with a size of 10 x 10 cover columns 3 to 12 and rows 4 to 13. The
            // comparison below checks both ways: inside every pixel must be written, outside none.
            bool inside = x >= 3 && x <= 12 && y >= 4 && y <= 13;
            EXPECT_EQ(image.GetPixel(x, y) == MarkedPixel, !inside) << x << "," << y;
        }
}

TEST(GifReader, TransparentIndexTakenFromTheGlobalTableWhateverTheFlag)
{
    for (bool flag : {true, false}) {
        GifFile file;
        file.Width = file.Height = 8;
        file.GlobalTable = Table(8);
        GifPicture p = Picture(8, 8, 8, 1);
        p.TransparentIndex = 5;
        p.TransparentFlag = flag;
        p.LocalTable = Table(8);
        std::reverse(p.LocalTable.begin(), p.LocalTable.end());
        file.Pictures.push_back(p);
        auto image = Decode(EncodeGif(file));
        EXPECT_TRUE(image->HasColorKey());
        // Entry 5 of the global table is 185, 200, 28. In the reversed local table entry 5 is 13,
        // 233, 74, so the two sources cannot be confused.
        EXPECT_EQ(image->ColorKey, image->RGBToNative(5 * 37, 255 - 55, 28));
    }
}

TEST(GifReader, NoExtensionLeavesTheKeyOff)
{
    GifFile file;
    file.Width = file.Height = 8;
    file.GlobalTable = Table(8);
    file.Pictures.push_back(Picture(8, 8, 8, 1));
    EXPECT_FALSE(Decode(EncodeGif(file))->HasColorKey());
}

TEST(GifReader, PictureNumberChoosesThePicture)
{
    GifFile file;
    file.Width = file.Height = 8;
    file.GlobalTable = Table(4);
    GifPicture first = Picture(8, 8, 4, 1), second = Picture(8, 8, 4, 2);
    // Each picture becomes one solid colour, so a single pixel tells which one was decoded: index
    // 1 is 37, 244, 8 and index 2 is 74, 233, 13.
    std::fill(first.Indices.begin(), first.Indices.end(), 1);
    std::fill(second.Indices.begin(), second.Indices.end(), 2);
    file.Pictures = {first, second};
    Bytes gif = EncodeGif(file);
    WriteCorpus("gif", "twopictures.gif", gif);
    EXPECT_EQ(Decode(gif, 1)->GetPixel(4, 4), Decode(gif, 1)->RGBToNative(37, 244, 8));
    EXPECT_EQ(Decode(gif, 2)->GetPixel(4, 4), Decode(gif, 1)->RGBToNative(74, 233, 13));
}

TEST(GifReader, VersionBytesAreNotChecked)
{
    for (const char* version : {"GIF87a", "GIF89a", "GIFxyz"}) {
        GifFile file;
        file.Width = 10;
        file.Height = 7;
        file.GlobalTable = Table(16);
        file.Pictures.push_back(Picture(10, 7, 16, 9));
        file.Version = version;
        // The comparison with giflib runs on a copy whose first six bytes are set to GIF89a. The
        // file with its own version bytes goes to the reader further down.
        ExpectSameAsGiflib([&] {
            Bytes b = EncodeGif(file);
            std::memcpy(b.data(), "GIF89a", 6);
            return b;
        }());
        auto image = Decode(EncodeGif(file));
        EXPECT_EQ(image->Width, 10) << version;
    }
}

// The signature's bytes are quoted escaped: a NUL does not cut the message
// and no byte reaches a terminal raw.
TEST(GifReader, BadSignatureRaisesWithTheHeaderBytes)
{
    const struct {
        Bytes file;
        const char* message;
    } cases[] = {
        {{'B', 'A', 'D', 'S', 'I', 'G', 0, 0, 0, 0}, "Invalid GIF signature [gifsig: 'BADSIG']"},
        {{'G', 0, 'F', 0x1B, '[', 0xFF, 0, 0, 0, 0}, "Invalid GIF signature [gifsig: 'G\\x00F\\x1B[\\xFF']"},
    };
    for (const auto& c : cases) {
        try {
            Decode(c.file);
            // Reached only when Decode() returns normally; without it a reader that accepts the
            // signature would pass unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const EQZ7EXCEPTION& e) {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.ErrorCode, errUnknown);
        }
    }
}

// ---- hand-made code streams ----

// Packs codes least significant bit first with the given sizes.
class CodeWriter {
public:
    // The code must fit in size bits, or its upper bits spill into the next code. Fewer than 8
    // bits stay in acc between calls, so a 12-bit code always fits. Codes 4, 1, 6, 5 at size 3
    // give the bytes 0x8C and 0x0B.
    void Put(int code, int size)
    {
        acc |= uint32_t(code) << bits;
        bits += size;
        while (bits >= 8) {
            out.push_back(uint8_t(acc));
            acc >>= 8;
            bits -= 8;
        }
    }
    // Fills the last byte up with zero bits. It is the last call on a writer, since acc and bits
    // are not reset.
    Bytes Finish()
    {
        if (bits)
            out.push_back(uint8_t(acc));
        return out;
    }

private:
    Bytes out;
    uint32_t acc = 0;
    int bits = 0;
};

// A file around a raw code stream: screen w x h, 4-colour global table.
Bytes WrapRaster(int w, int h, int minCodeSize, const Bytes& stream)
{
    // Sizes are stored low byte first. In 0x81 the top bit announces a global table and the low
    // three bits, 1, give its length as 2 << 1 = 4 entries, which must agree with Table(4) below.
    Bytes gif = {'G',  'I', 'F', '8', '9', 'a', uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8),
                 0x81, 0,   0};
    std::vector<uint8_t> table = Table(4);
    gif.insert(gif.end(), table.begin(), table.end());
    gif.insert(gif.end(), {0x2C, 0, 0, 0, 0, uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8), 0});
    gif.push_back(uint8_t(minCodeSize));
    // Raster data travels in blocks led by a length byte, so none holds more than 255 bytes: 400
    // bytes become blocks of 255 and 145. An empty stream leaves just the zero length that ends
    // the data.
    for (size_t i = 0; i < stream.size(); i += 255) {
        size_t n = std::min<size_t>(255, stream.size() - i);
        gif.push_back(uint8_t(n));
        gif.insert(gif.end(), stream.begin() + long(i), stream.begin() + long(i + n));
    }
    gif.push_back(0);
    gif.push_back(0x3B);
    return gif;
}

// Turns colours back into indices by searching the first four entries of Table(). A pixel of
// another colour adds nothing, so the list comes out short and the caller's comparison fails.
std::vector<int> Indices(TIMAGE& image)
{
    std::vector<int> out;
    for (int y = 0; y < image.Height; y++)
        for (int x = 0; x < image.Width; x++)
            for (int i = 0; i < 4; i++)
                if (image.GetPixel(x, y) ==
                    image.RGBToNative(uint32_t(i * 37), uint32_t(255 - i * 11), uint32_t(i * 5 + 3))) {
                    out.push_back(i);
                    break;
                }
    return out;
}

TEST(GifLzw, KwKwKIsThePreviousStringAndItsFirstByte)
{
    // Codes (size 3): clear, 1, 6 (the next free code) -> "1", "1 1".
    CodeWriter w;
    w.Put(4, 3);
    w.Put(1, 3);
    w.Put(6, 3);
    // With a minimum code size of 2, code 4 clears, 5 ends and 6 is the first free one. After
    // entry 6 the next free code is 7, so the end code is still three bits wide.
    w.Put(5, 3);
    Bytes gif = WrapRaster(3, 1, 2, w.Finish());
    WriteCorpus("gif", "kwkwk.gif", gif);
    auto image = Decode(gif);
    EXPECT_EQ(Indices(*image), (std::vector<int>{1, 1, 1}));
}

TEST(GifLzw, FirstCodeWithoutClearAddsNoEntry)
{
    // Codes 2, 3, 6 without a leading clear: 2 adds nothing, 3 adds entry 6 = "2 3".
    CodeWriter w;
    w.Put(2, 3);
    w.Put(3, 3);
    w.Put(6, 3);
    // The four pixels are complete by now. The zero padding after this code makes it read as 5 at
    // three bits or at four.
    w.Put(5, 3);
    auto image = Decode(WrapRaster(4, 1, 2, w.Finish()));
    EXPECT_EQ(Indices(*image), (std::vector<int>{2, 3, 2, 3}));
}

TEST(GifLzw, CodeAboveTheNextFreeOneEndsThePicture)
{
    CodeWriter w;
    w.Put(4, 3);
    w.Put(1, 3);
    w.Put(7, 3); // next free is 6
    // Were decoding to go on after the bad code, this one would write a further pixel and the
    // check of pixel 1 would fail.
    w.Put(2, 3);
    w.Put(5, 3);
    TMEMORY block;
    ToMemory(WrapRaster(4, 1, 2, w.Finish()), block);
    TMARKEDIMAGE image;
    DecodeGIF(block, image, 1);
    EXPECT_NE(image.GetPixel(0, 0), MarkedPixel);
    EXPECT_EQ(image.GetPixel(1, 0), MarkedPixel);
}

TEST(GifLzw, FullDictionaryWithoutClearGoesOnWithTwelveBitCodes)
{
    // Encode with a dictionary that is never cleared: once 4096 entries are
    // in use, codes stay 12 bits and no entry is added.
    const int width = 200, height = 150;
    std::vector<int> pixels;
    uint32_t s = 5;
    for (int i = 0; i < width * height; i++) {
        s = s * 1103515245u + 12345u;
        pixels.push_back(int(s >> 30));
    }
    std::map<std::vector<int>, int> dict;
    for (int i = 0; i < 4; i++)
        dict[{i}] = i;
    // Codes 4 and 5 are clear and end, so they have no string in dict and new entries start at 6.
    int next = 6, size = 3;
    CodeWriter w;
    w.Put(4, 3);
    std::vector<int> current;
    for (int p : pixels) {
        std::vector<int> longer = current;
        longer.push_back(p);
        // current stays the longest string known so far. The first pixel alone is always in dict,
        // so current is never empty when its code is put.
        if (dict.count(longer)) {
            current = longer;
            continue;
        }
        w.Put(dict[current], size);
        // As GIF encoders do: the code size grows once the entry about to be
        // added needs the larger size, one code after the decoder's addition.
        if (next < 4096) {
            // Entries 6 and 7 are added at size 3. Before entry 8 is added the size becomes 4, so
            // the fourth data code is the first with four bits.
            if (next >= (1 << size) && size < 12)
                size++;
            dict[longer] = next++;
        }
        current = {p};
    }
    w.Put(dict[current], size);
    w.Put(5, size);
    // Confirms that the pixels really filled the dictionary; with fewer entries the test would not
    // reach the case it is for.
    ASSERT_EQ(next, 4096);
    Bytes gif = WrapRaster(width, height, 2, w.Finish());
    WriteCorpus("gif", "noclear.gif", gif);
    auto image = Decode(gif);
    EXPECT_EQ(Indices(*image), pixels);
}

TEST(GifLzw, MalformedStreamsStopQuietly)
{
    GifFile file;
    file.Width = 50;
    file.Height = 40;
    file.GlobalTable = Table(32);
    file.Pictures.push_back(Picture(50, 40, 32, 4));
    // Only columns 40 to 49 and rows 35 to 39 of this picture lie on the 50 x 40 screen, so most
    // of its pixels must be dropped.
    GifPicture far = Picture(30, 30, 32, 5);
    far.Left = 40;
    far.Top = 35; // mostly off the screen
    file.Pictures.push_back(far);
    // The signature takes bytes 0 to 5 and the screen size bytes 6 to 9. The cut at 6 therefore
    // leaves no size, and the later cuts keep it.
    Bytes gif = EncodeGif(file);
    // Every truncation, and some corrupted bytes, decode without trouble; the
    // screen keeps its size once its descriptor is read.
    for (size_t n = 6; n < gif.size(); n += 7)
        EXPECT_EQ(DecodeOutcome(GifDecoder, Bytes(gif.begin(), gif.begin() + long(n))),
                  n >= 10 ? Decoded(50, 40) : Decoded(0, 0))
            << "cut at " << n;
    // Starting at 13 leaves the signature and the screen descriptor whole, so the expected size
    // holds for every damaged byte.
    for (size_t i = 13; i < gif.size(); i += 5) {
        Bytes bad = gif;
        bad[i] ^= 0x5A;
        EXPECT_EQ(DecodeOutcome(GifDecoder, bad), Decoded(50, 40)) << "byte " << i;
        // The damage may hide the second picture, yet asking for it must still return an image of
        // the screen's width.
        EXPECT_EQ(Decode(bad, 2)->Width, 50) << "byte " << i;
    }
    EXPECT_EQ(Decode(gif, 2)->Width, 50);
    // Both changes replace the whole file by a 4 x 4 one with an unusual minimum code size. At 12
    // the clear code would be 4096, which does not fit in the 12 bits a GIF code may have.
    ExpectOutcomes(
        GifDecoder, gif,
        {
            {"codeSizeBeyond11", [](Bytes& f) { f = WrapRaster(4, 4, 12, Bytes(20, 0xFF)); }, Decoded(4, 4)},
            {"codeSize0", [](Bytes& f) { f = WrapRaster(4, 4, 0, Bytes(20, 0x55)); }, Decoded(4, 4)},
        },
        "gif", ".gif");
}

} // namespace
