// The GIF encoder and the colour reduction: every picture decodes to the
// same indices and colours through the library's reader and through giflib.

#include <gtest/gtest.h>

#include <gif_lib.h>

#include <cstring>

#include "lib/data/Memory.h"
#include "lib/image/Image.h"
#include "tools/resources/GifEncoder.h"
#include "tools/resources/Quantise.h"

using namespace carrowby::resources;
using qz7::TRGB;

namespace {

// giflib's read callback gets this through UserData. The bytes are pointed to, not copied, so they
// must outlive the open file.
struct TREADSTATE {
    const TBYTES* Data;
    size_t At = 0;
};

int ReadFromBytes(GifFileType* file, GifByteType* into, int count)
{
    auto* s = static_cast<TREADSTATE*>(file->UserData);
    // Near the end fewer bytes are left than giflib asks for; the short count returned tells it
    // that the data ran out.
    const size_t n = std::min(size_t(count), s->Data->size() - s->At);
    std::memcpy(into, s->Data->data() + s->At, n);
    s->At += n;
    return int(n);
}

// What giflib reads from the file: size, indices, colour table, transparent index.
struct TGIFLIBPICTURE {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Indices;
    std::vector<TRGB> Colours;
    int Transparent = -1;
};

// When giflib cannot open or slurp the file, the result keeps its zero size, so the caller's size
// assertions fail instead of this function.
TGIFLIBPICTURE GiflibRead(const TBYTES& gif)
{
    TREADSTATE state{&gif};
    int error = 0;
    GifFileType* file = DGifOpen(&state, ReadFromBytes, &error);
    TGIFLIBPICTURE out;
    if (!file)
        return out;
    if (DGifSlurp(file) == GIF_OK && file->ImageCount >= 1) {
        const SavedImage& image = file->SavedImages[0];
        out.Width = image.ImageDesc.Width;
        out.Height = image.ImageDesc.Height;
        out.Indices.assign(image.RasterBits, image.RasterBits + out.Width * out.Height);
        // Just the global table is read. Its count is a power of two, so a picture of 3 colours
        // comes back with at least 4 entries.
        for (int i = 0; file->SColorMap && i < file->SColorMap->ColorCount; i++) {
            const GifColorType c = file->SColorMap->Colors[i];
            out.Colours.push_back({c.Red, c.Green, c.Blue});
        }
        GraphicsControlBlock gcb;
        // giflib sets TransparentColor to -1 when the control block's flag is clear, the same
        // value as when there is no block at all.
        if (DGifSavedExtensionToGCB(file, 0, &gcb) == GIF_OK)
            out.Transparent = gcb.TransparentColor;
    }
    // Closing frees the saved image and the colour map, so everything needed has been copied into
    // the result by now.
    DGifCloseFile(file, &error);
    return out;
}

std::unique_ptr<qz7::TIMAGE> LibraryRead(const TBYTES& gif)
{
    qz7::TMEMORY block;
    block.SetSize(int32_t(gif.size()));
    block.WriteAt(0, int32_t(gif.size()), gif.data());
    return qz7::TIMAGE::CreateFromGIFData(block);
}

struct TENCODECASE {
    const char* Name;
    // Transparent is an index into the table, or -1 for none. Colours must be at least 1, since
    // MakePicture divides by it.
    int32_t Width, Height, Colours, Transparent;
    // How indices are laid out: 0 runs, 1 noise (no repeats for the LZW
    // table to find, so it fills and is cleared many times), 2 one colour.
    int32_t Pattern;
};

// Gives the same picture for the same case on each call, so both round-trip tests check identical
// input.
TINDEXEDPICTURE MakePicture(const TENCODECASE& c)
{
    // The red values alone tell all 256 entries apart, because 37 is odd and i * 37 modulo 256
    // never repeats. Entry 7 is (3, 178, 38), as 259 wraps to 3. A wrong index therefore shows as
    // a wrong colour.
    TINDEXEDPICTURE p{c.Width, c.Height, {}, {}, c.Transparent};
    for (int32_t i = 0; i < c.Colours; i++)
        p.Colours.push_back({uint8_t(i * 37), uint8_t(255 - i * 11), uint8_t(i * 5 + 3)});
    uint32_t s = 12345;
    for (int32_t i = 0; i < c.Width * c.Height; i++) {
        // Unsigned arithmetic wraps, so the sequence is well defined and repeatable. The noise
        // takes the upper 16 bits, as the low bits of such a generator repeat after short periods.
        s = s * 1103515245u + 12345u;
        // With two colours the runs are five 0s, five 1s, five 0s and so on, carrying on across
        // row ends.
        const int32_t v = c.Pattern == 0 ? (i / 5) : c.Pattern == 1 ? int32_t(s >> 16) : 0;
        p.Indices.push_back(uint8_t(v % c.Colours));
    }
    return p;
}

class GifEncoderRoundTrip : public testing::TestWithParam<TENCODECASE> {};

TEST_P(GifEncoderRoundTrip, GiflibReadsTheSameIndicesAndColours)
{
    const TINDEXEDPICTURE p = MakePicture(GetParam());
    const TGIFLIBPICTURE g = GiflibRead(EncodeGIF(p));
    ASSERT_EQ(g.Width, p.Width);
    ASSERT_EQ(g.Height, p.Height);
    EXPECT_EQ(g.Indices, p.Indices);
    // The encoder's table may be padded to a power of two, so it may be longer than the picture's,
    // and just the leading entries are compared. The assertion keeps that comparison inside the
    // table.
    ASSERT_GE(g.Colours.size(), p.Colours.size());
    EXPECT_TRUE(std::equal(p.Colours.begin(), p.Colours.end(), g.Colours.begin()));
    EXPECT_EQ(g.Transparent, p.Transparent);
}

TEST_P(GifEncoderRoundTrip, LibraryReaderGivesEachPixelItsColourAndTheKey)
{
    const TINDEXEDPICTURE p = MakePicture(GetParam());
    const auto image = LibraryRead(EncodeGIF(p));
    ASSERT_EQ(image->Width, p.Width);
    ASSERT_EQ(image->Height, p.Height);
    // The key must be there exactly when the picture names a transparent index. Pixels of that
    // index are still compared below, so the key has to keep its table colour too.
    EXPECT_EQ(image->HasColorKey(), p.Transparent >= 0);
    for (int32_t y = 0; y < p.Height; y++)
        for (int32_t x = 0; x < p.Width; x++) {
            const TRGB want = p.Colours[p.Indices[size_t(y * p.Width + x)]];
            ASSERT_EQ(image->Palette.Split(image->GetPixel(x, y)), want) << x << "," << y;
        }
}

// The cases cover the ends of the ranges: a single pixel, one colour, a full table of 256, counts
// that are no power of two (3 and 40), and a transparent index at the first and the last entry.
INSTANTIATE_TEST_SUITE_P(Pictures, GifEncoderRoundTrip,
                         testing::Values(TENCODECASE{"OnePixel", 1, 1, 1, -1, 2},
                                         TENCODECASE{"TwoColours", 33, 17, 2, -1, 0},
                                         TENCODECASE{"ThreeColoursKeyed", 20, 20, 3, 2, 0},
                                         TENCODECASE{"CardSized", 71, 96, 40, 0, 0},
                                         TENCODECASE{"OneColourLongRuns", 400, 300, 1, -1, 2},
                                         TENCODECASE{"NoiseFillsTheTable", 300, 300, 256, -1, 1},
                                         TENCODECASE{"NoiseSixteenColours", 257, 129, 16, 15, 1},
                                         TENCODECASE{"FullTableRuns", 256, 64, 256, 255, 0}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Two ways to be invalid: index 2 in a table of two colours, then one index for a picture of two
// pixels.
TEST(GifEncoder, RefusesIndicesOutsideTheTable)
{
    TINDEXEDPICTURE p{2, 1, {0, 2}, {{0, 0, 0}, {1, 1, 1}}, -1};
    EXPECT_THROW(EncodeGIF(p), std::invalid_argument);
    p.Indices = {0};
    EXPECT_THROW(EncodeGIF(p), std::invalid_argument);
}

// Colour reduction.
std::unique_ptr<qz7::TIMAGE> Filled(const std::vector<TRGB>& colours, int32_t w, int32_t h)
{
    auto image = std::make_unique<qz7::TIMAGE>(w, h);
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++) {
            // The colours repeat in reading order across row ends, so pixel i, counted row by row,
            // has colour i modulo their number. The tests below rely on that.
            const TRGB c = colours[size_t(y * w + x) % colours.size()];
            image->PutPixel(x, y, qz7::MakeRGB(c.R, c.G, c.B));
        }
    return image;
}

TEST(Quantise, KeepsEveryColourOfASmallPictureExactly)
{
    const std::vector<TRGB> colours = {{255, 255, 255}, {206, 22, 38}, {24, 24, 30}, {127, 128, 129}};
    auto image = Filled(colours, 10, 10);
    const TINDEXEDPICTURE p = Quantise(*image);
    EXPECT_EQ(p.Colours.size(), 4u);
    for (int32_t i = 0; i < 100; i++)
        EXPECT_EQ(p.Colours[p.Indices[size_t(i)]], colours[size_t(i) % 4]);
}

TEST(Quantise, ReducesAGradientOfManyColoursToCloseColours)
{
    std::vector<TRGB> colours;
    // The 12 bits of i are spread over three channels of 16 levels: i = 0x123 gives red 0x20,
    // green 0x30 and blue 0x10. All 4096 colours differ, and each fills one pixel of the 64 x 64
    // image.
    for (int32_t i = 0; i < 4096; i++)
        colours.push_back({uint8_t(i & 0xF0), uint8_t((i << 4) & 0xF0), uint8_t((i >> 4) & 0xF0)});
    auto image = Filled(colours, 64, 64);
    const TINDEXEDPICTURE p = Quantise(*image);
    EXPECT_LE(p.Colours.size(), 256u);
    for (size_t i = 0; i < colours.size(); i++) {
        const TRGB got = p.Colours[p.Indices[i]];
        // The limit is on the sum over the three channels; 96 is six of the gradient's steps of
        // 16.
        EXPECT_LE(std::abs(got.R - colours[i].R) + std::abs(got.G - colours[i].G) +
                      std::abs(got.B - colours[i].B),
                  96)
            << i;
    }
}

struct TKEYCASE {
    const char* Name;
    std::vector<TRGB> Colours;
};

class QuantiseKey : public testing::TestWithParam<TKEYCASE> {};

// The game compares the colour key with pixels in the display's format, so
// the key must differ from every other colour even in 5:6:5.
TEST_P(QuantiseKey, KeyDiffersFromEveryColourOnA565Display)
{
    auto image = Filled(GetParam().Colours, 8, 8);
    // One byte per pixel in reading order, nonzero for transparent. Just the first pixel is
    // marked, so its own colour still occurs elsewhere in the picture and must stay apart from the
    // key.
    std::vector<uint8_t> transparent(64, 0);
    transparent[0] = 1;
    const TINDEXEDPICTURE p = Quantise(*image, transparent);
    ASSERT_GE(p.Transparent, 0);
    EXPECT_EQ(p.Indices[0], p.Transparent);
    for (int32_t i = 0; i < int32_t(p.Colours.size()); i++) {
        if (i != p.Transparent) {
            EXPECT_FALSE(SameOnDisplay(p.Colours[size_t(i)], p.Colours[size_t(p.Transparent)])) << i;
        }
    }
}

// Colours close to a pure one can merge with it on the display: cut to 5, 6 and 5 bits, (250, 2,
// 252) becomes 31, 0, 31, the same as (255, 0, 255).
INSTANTIATE_TEST_SUITE_P(
    Pictures, QuantiseKey,
    testing::Values(TKEYCASE{"Plain", {{255, 255, 255}, {0, 0, 0}}},
                    TKEYCASE{"NearMagenta", {{250, 2, 252}, {10, 10, 10}}},
                    TKEYCASE{"MagentaAndCyan", {{255, 0, 255}, {1, 254, 253}, {20, 20, 20}}},
                    TKEYCASE{"MagentaCyanYellowGreen",
                             {{255, 0, 255}, {0, 255, 255}, {255, 255, 0}, {0, 255, 0}}}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
