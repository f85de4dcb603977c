// The drawing operations' rules, case by case.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <random>
#include <set>

#include "lib/image/Image.h"
#include "tests/lib/image/ImageTestSupport.h"

namespace qz7 {
namespace {

using testing::MakeImage;

// Colours in these tests carry their kind in the top byte. Black is stored as 0 in the pixel, so
// reading it back gives NativeTag alone, which is why NativeTag stands for an untouched pixel in
// so many expectations.
constexpr ColorValue White = 0x02FFFFFF;
constexpr ColorValue Black = 0x02000000;

// Pixels that differ from a uniform background colour.
std::set<std::pair<int32_t, int32_t>> Painted(TIMAGE& image, uint32_t background)
{
    // The background must be passed as a tagged native value, since the tag is added to each pixel
    // before comparing. A pixel painted in the background colour does not count as painted.
    std::set<std::pair<int32_t, int32_t>> points;
    for (int32_t y = 0; y < image.Height; ++y)
        for (int32_t x = 0; x < image.Width; ++x)
            if ((image.ReadNative(image.PixelAddress(x, y)) | NativeTag) != background)
                points.insert({x, y});
    return points;
}

size_t CountPainted(const TIMAGE& image, uint32_t background)
{
    // Counts without building a set, which suits the 640 by 480 images.
    size_t n = 0;
    for (int32_t y = 0; y < image.Height; ++y)
        for (int32_t x = 0; x < image.Width; ++x)
            n += (image.ReadNative(image.PixelAddress(x, y)) | NativeTag) != background;
    return n;
}

TEST(Fill, RectanglesAreClippedAndInclusive)
{
    // Both corners belong to the rectangle: 5,7 to 14,8 is 10 columns by 2 rows, so 20 pixels. A
    // second corner before the first gives nothing, and the parts outside the image are cut off.
    struct {
        int32_t X1, Y1, X2, Y2;
        size_t Count;
    } cases[] = {
        {10, 10, 5, 20, 0},   {-100, -100, 1000, 1000, 640 * 480},
        {0, 0, 0, 0, 1},      {639, 479, 700, 500, 1},
        {640, 0, 700, 10, 0}, {5, 7, 14, 8, 20},
    };
    TIMAGE image(640, 480);
    for (const auto& c : cases) {
        image.Clear(Black);
        image.FillRect(c.X1, c.Y1, c.X2, c.Y2, White);
        EXPECT_EQ(CountPainted(image, NativeTag), c.Count)
            << c.X1 << "," << c.Y1 << "," << c.X2 << "," << c.Y2;
    }
    image.Clear(Black);
    // The clip rectangle includes its corners too: columns 100 to 199 and rows 100 to 149 leave
    // 100 by 50 pixels.
    image.SetClip(100, 100, 199, 149);
    image.FillRect(-100, -100, 1000, 1000, White);
    EXPECT_EQ(CountPainted(image, NativeTag), size_t(100 * 50));
}

TEST(Fill, SixteenBitFillsWriteExactlyTheirPixels)
{
    // Starts 0 to 3 with widths 1 to 5 give odd and even positions at both ends. A fill that
    // writes two 16-bit pixels at a time must handle a single one at either side without touching
    // its neighbour.
    for (int32_t x1 = 0; x1 < 4; ++x1)
        for (int32_t width = 1; width <= 5; ++width) {
            auto image = MakeImage(testing::Format565, 12, 1);
            image->Clear(Black);
            // The colour is already a tagged native value, so it must arrive in the pixel bit for
            // bit.
            image->FillRect(x1, 0, x1 + width - 1, 0, 0x0100ABCD);
            for (int32_t x = 0; x < 12; ++x)
                EXPECT_EQ(image->GetPixel(x, 0), (x >= x1 && x < x1 + width) ? 0x0100ABCDu : NativeTag)
                    << x1 << " " << width << " " << x;
        }
}

TEST(Fill, LinesAndOutlines)
{
    TIMAGE image(10, 10);
    image.Clear(Black);
    // The order is x1, y, x2 here and x, y1, y2 for VLine. Clipped, this line keeps columns 0 to 4
    // and the vertical one rows 5 to 9, five pixels each.
    image.HLine(-3, 2, 4, White);
    image.HLine(0, 10, 4, White); // below the image
    image.VLine(8, 5, 100, White);
    EXPECT_EQ(Painted(image, NativeTag).size(), size_t(5 + 5));
    image.Clear(Black);
    // The corners go to the horizontal edges: 4,1 takes the first colour although it lies on the
    // right side, and 1,3 the second although it lies on the left.
    image.BevelRectangle(1, 1, 4, 3, 0x02FF0000, 0x020000FF);
    EXPECT_EQ(image.GetPixel(1, 1), 0x01FF0000u);
    EXPECT_EQ(image.GetPixel(4, 1), 0x01FF0000u); // top row in the first colour
    EXPECT_EQ(image.GetPixel(1, 3), 0x010000FFu); // bottom row in the second
    EXPECT_EQ(image.GetPixel(4, 2), 0x010000FFu);
    EXPECT_EQ(image.GetPixel(1, 2), 0x01FF0000u);
    // Four pixels on top, four at the bottom, and the left and right pixel of the one row between
    // them.
    EXPECT_EQ(Painted(image, NativeTag).size(), size_t(4 + 4 + 1 + 1));
}

TEST(Fill, TranslucentWeights)
{
    // The results fit a weight of alpha + 1 for the colour and 255 - alpha for the pixel, 256
    // together. So alpha 255 gives the colour exactly, and at alpha 0 the colour's share, 255 * 1
    // >> 8, is cut to 0.
    struct {
        testing::TFORMAT Format;
        ColorValue Colour, Under;
        int32_t Alpha;
        ColorValue Expected;
    } cases[] = {
        // (0 * 127 + 255 * 129) >> 8 = 128.
        {testing::Format32, White, Black, 128, 0x02808080},
        {testing::Format32, White, Black, 0, Black},
        {testing::Format32, 0x02123456, Black, 255, 0x02123456},
        {testing::Format32, Black, 0x02FF0000, 1, 0x02FD0000}, // 255 * 254 >> 8
        // 5:6:5: weights 129 >> 2 = 32 and 127 >> 2 = 31: red 31 * 32 >> 6 = 15.
        {testing::Format565, White, Black, 128, 0x01007BEF},
        // 5:5:5: per channel with >> 8; the spare bit is kept.
        {testing::Format555, White, 0x01008000, 128, 0x0100BDEF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Format.Name);
        auto image = MakeImage(c.Format, 3, 1);
        image->Clear(c.Under);
        image->FillRectTranslucent(1, 0, 1, 0, c.Colour, c.Alpha);
        // Expected is given as RGB in some cases and as a native value in others; ToTaggedNative
        // brings both to the form GetPixel returns.
        EXPECT_EQ(image->GetPixel(1, 0), image->ToTaggedNative(c.Expected)) << c.Alpha;
        EXPECT_EQ(image->GetPixel(0, 0), image->ToTaggedNative(c.Under));
    }
}

TEST(Fill, TranslucentOutlineBlendsEachPixelOnce)
{
    // The last row is inverted (y2 < y1): it draws nothing, not even its top row.
    for (auto [y1, y2, x1, x2] : {std::array{1, 4, 1, 6}, {2, 2, 1, 6}, {1, 4, 3, 3}, {4, 1, 1, 6}}) {
        // The other rows are a full outline, a single line (y1 = y2) and a single column (x1 =
        // x2), where opposite edges fall together. White at 128 turns black into 0x80; a pixel
        // blended twice would reach 0xBF, since (128 * 127 + 255 * 129) >> 8 = 191.
        TIMAGE image(8, 6);
        image.Clear(Black);
        image.RectangleTranslucent(x1, y1, x2, y2, White, 128);
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                // For the inverted row no y satisfies both limits, so no pixel counts as an edge.
                const bool edge =
                    x >= x1 && x <= x2 && y >= y1 && y <= y2 && (x == x1 || x == x2 || y == y1 || y == y2);
                EXPECT_EQ(image.GetPixel(x, y), edge ? 0x01808080u : NativeTag) << x << "," << y;
            }
    }
}

TEST(Fill, LineCircleXorGradient)
{
    TIMAGE image(20, 20);
    image.Clear(Black);
    // The line falls one row in three columns and takes the nearest row: at x 1 the exact height
    // is 0.33, so row 0, and at x 2 it is 0.67, so row 1. Both end points are drawn.
    image.Line(0, 0, 6, 2, White);
    EXPECT_EQ(Painted(image, NativeTag), (std::set<std::pair<int32_t, int32_t>>{
                                             {0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}));
    image.Clear(Black);
    // Drawn upwards: the end may lie before the start, unlike the corners of a rectangle.
    image.Line(3, 9, 3, 5, White);
    EXPECT_EQ(Painted(image, NativeTag).size(), size_t(5));
    image.Clear(Black);
    // Radius 0 is the centre pixel alone, and a negative radius draws nothing, so the two calls
    // leave one point.
    image.Circle(10, 10, 0, White);
    image.Circle(10, 10, -1, White);
    EXPECT_EQ(Painted(image, NativeTag), (std::set<std::pair<int32_t, int32_t>>{{10, 10}}));
    image.Clear(Black);
    image.Circle(10, 10, 5, White);
    for (auto [x, y] : Painted(image, NativeTag)) {
        // Squared distances between 16 and 36 keep the outline within one pixel of radius 5,
        // without fixing how the circle is rounded.
        const int32_t d2 = (x - 10) * (x - 10) + (y - 10) * (y - 10);
        EXPECT_TRUE(d2 >= 16 && d2 <= 36) << x << "," << y;
    }
    EXPECT_TRUE(Painted(image, NativeTag).count({10, 15}));
    image.PutPixel(1, 1, 0x02F0F0F0);
    // F0F0F0 xor 0F0FFF is FFFF0F.
    image.XorPixel(1, 1, 0x020F0FFF);
    EXPECT_EQ(image.GetPixel(1, 1), 0x01FFFF0Fu);
    image.Clear(Black);
    image.RadialGradient(0, 0, 10, 0, 0, 0, White, Black);
    EXPECT_EQ(image.GetPixel(0, 0), 0x01FFFFFFu);  // weight 0: the near colour
    EXPECT_EQ(image.GetPixel(10, 0), 0x01000000u); // farthest: weight 255
    // A rectangle of one pixel on the centre has a largest distance of 0. It must not be divided
    // by, and the pixel gets the near colour.
    image.RadialGradient(3, 3, 3, 3, 3, 3, White, Black);
    EXPECT_EQ(image.GetPixel(3, 3), 0x01FFFFFFu);
}

TEST(Copy, ClippingOfACopy)
{
    TIMAGE source(100, 100);
    // Red and green hold the pixel's own position, so a shifted copy is noticed. Blue is 1 so that
    // even pixel 0,0 differs from the black background and is counted.
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 100; ++x)
            source.PutPixel(x, y, MakeRGB(x, y, 1));
    TIMAGE target(640, 480);
    target.Clear(Black);
    // Target pixel x,y shows source pixel x + 30, y + 40. The source ends at 99,99, so 69,59 is
    // the last one drawn.
    source.Draw(target, -30, -40);
    EXPECT_EQ(target.GetPixel(0, 0), source.GetPixel(30, 40));
    EXPECT_EQ(target.GetPixel(69, 59), source.GetPixel(99, 99));
    EXPECT_EQ(target.GetPixel(70, 0), NativeTag);
    EXPECT_EQ(target.GetPixel(0, 60), NativeTag);
    target.Clear(Black);
    // Source column 0 lands at 600 + 5 = 605 and row 0 at 476 + 2 = 478. The target then ends at
    // column 639 and row 479, which leaves source columns 0 to 34 and rows 0 and 1.
    source.DrawRegion(target, -5, -2, 200, 2, 600, 476); // source limits, target limits
    EXPECT_EQ(target.GetPixel(605, 478), source.GetPixel(0, 0));
    EXPECT_EQ(target.GetPixel(639, 479), source.GetPixel(34, 1));
    EXPECT_EQ(CountPainted(target, NativeTag), size_t(35 * 2));
    target.Clear(Black);
    // Three copies that must draw nothing: an inverted region, one starting just past the right
    // edge, and one ending at column -1.
    source.DrawRegion(target, 5, 5, 4, 9, 0, 0); // inverted
    source.Draw(target, 640, 0);
    source.Draw(target, -100, 0);
    EXPECT_EQ(CountPainted(target, NativeTag), 0u);
}

TEST(Copy, KeyedCopiesPerPixelSize)
{
    // The key is compared on the pixel's own width: 8, 16 or 24 bits of the key.
    for (const auto& f : testing::AllFormats) {
        SCOPED_TRACE(f.Name);
        auto source = MakeImage(f, 3, 1);
        auto target = MakeImage(f, 3, 1);
        // The values are written as native pixels, so they mean the same bits in all formats and
        // no colour conversion can blur the comparison with the key.
        source->WriteNative(source->PixelAddress(0, 0), 0x12);
        source->WriteNative(source->PixelAddress(1, 0), 0x34);
        source->WriteNative(source->PixelAddress(2, 0), 0x12);
        // The key carries a tag in its top byte, which must not take part in the comparison;
        // otherwise no pixel would ever match.
        source->SetColorKey(0x01000012);
        target->Clear(0x01000077);
        source->Draw(*target, 0, 0);
        EXPECT_EQ(target->GetPixel(0, 0), 0x01000077u);
        EXPECT_EQ(target->GetPixel(1, 0), 0x01000034u);
        EXPECT_EQ(target->GetPixel(2, 0), 0x01000077u);
    }
}

TEST(Copy, KeyedThirtyTwoBitCopiesIgnoreTheTopByte)
{
    TIMAGE source(2, 1), target(2, 1);
    const uint32_t keyed = 0xAAFF00FF, other = 0xBB123456;
    // Copied in raw to fill the top byte, which is no part of the colour.
    std::memcpy(source.PixelAddress(0, 0), &keyed, 4);
    std::memcpy(source.PixelAddress(1, 0), &other, 4);
    source.SetColorKey(0x02FF00FF);
    target.Clear(Black);
    source.Draw(target, 0, 0);
    EXPECT_EQ(testing::Load32(target, 0, 0), 0u);          // skipped despite its top byte
    EXPECT_EQ(testing::Load32(target, 1, 0), 0x00123456u); // written with top byte 0
}

TEST(Copy, ConvertingCopySkipsTheKeyColour)
{
    auto source = MakeImage(testing::Format565, 3, 1);
    // In 5:6:5 this colour becomes 31, 32 and 8. Widening shifts the channels back up and leaves
    // the low bits 0, which gives F8, 80 and 40; white comes back as F8FCF8 for the same reason.
    source->PutPixel(0, 0, 0x02FF8040);
    source->PutPixel(1, 0, 0x02FF00FF);
    source->PutPixel(2, 0, White);
    source->SetColorKey(0x02FF00FF);
    TIMAGE target(3, 1);
    target.Clear(0x02010203);
    target.SetImageFlag(ifTrackChanges, true);
    target.ResetChanges();
    source->Draw(target, 0, 0);
    EXPECT_EQ(target.GetPixel(0, 0), 0x01F88040u); // through RGB: 5:6:5 channels widened
    EXPECT_EQ(target.GetPixel(1, 0), 0x01010203u);
    EXPECT_EQ(target.GetPixel(2, 0), 0x01F8FCF8u);
    // A row has a single span with a first and a last column, so the skipped pixel in the middle
    // lies inside it although it did not change.
    EXPECT_EQ(testing::Spans(target)[0], (TCHANGESPAN{0, 2}));
}

TEST(Copy, TilingPhase)
{
    TIMAGE tile(64, 64);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
            tile.PutPixel(x, y, MakeRGB(x, y, 7));
    TIMAGE target(256, 256);
    target.Clear(Black);
    // Without an offset the pattern is anchored to the target's origin, not to the rectangle:
    // target 64,130 shows tile pixel 0,2, as 130 - 128 = 2.
    tile.DrawTiled(target, 10, 10, 200, 200);
    EXPECT_EQ(target.GetPixel(10, 10), tile.GetPixel(10, 10));
    EXPECT_EQ(target.GetPixel(64, 130), tile.GetPixel(0, 2));
    EXPECT_EQ(target.GetPixel(200, 200), tile.GetPixel(200 % 64, 200 % 64));
    EXPECT_EQ(target.GetPixel(201, 200), NativeTag);
    EXPECT_EQ(target.GetPixel(9, 10), NativeTag);
    // The offset names a target point where the tile's pixel 0,0 falls, here the corner of the
    // rectangle.
    tile.DrawTiledOffset(target, 10, 10, 200, 200, 10, 10);
    EXPECT_EQ(target.GetPixel(10, 10), tile.GetPixel(0, 0));
    // Offsets may be negative or larger than the tile. Column 0 shows 0 + 3 = 3; row 0 gives 0 -
    // 70 = -70, which wraps to 58.
    tile.DrawTiledOffset(target, 0, 0, 20, 20, -3, 70);
    EXPECT_EQ(target.GetPixel(0, 0), tile.GetPixel(3, 64 - 6));
}

TEST(Copy, StretchStepsAndKey)
{
    TIMAGE source(10, 1);
    for (int32_t x = 0; x < 10; ++x)
        source.PutPixel(x, 0, MakeRGB(x, 0, 0));
    TIMAGE target(40, 3);
    target.Clear(Black);
    // The position in the source advances in fixed point with 0x1000 for a whole column, so ten
    // columns over twenty pixels step by 0x800.
    source.DrawStretched(target, 0, 0, 19, 1);
    for (int32_t x = 0; x < 20; ++x) // step 0x800: every column twice
        EXPECT_EQ(target.GetPixel(x, 1), source.GetPixel(x / 2, 0)) << x;
    EXPECT_EQ(target.GetPixel(20, 0), NativeTag);
    source.SetColorKey(MakeRGB(3, 0, 0));
    target.Clear(Black);
    // The scale comes from the full width of 20. Target column 0 is the sixth pixel of the
    // stretch, so it shows column 5 * 0x800 >> 12 = 2, and column 1 shows 3.
    source.DrawStretched(target, -5, 0, 14, 0); // clipped on the left: phase kept
    EXPECT_EQ(target.GetPixel(0, 0), source.GetPixel(2, 0));
    EXPECT_EQ(target.GetPixel(1, 0), NativeTag); // source column 3 is the key
    EXPECT_EQ(target.GetPixel(14, 0), source.GetPixel(9, 0));
    target.Clear(Black);
    // The single pixel takes the first source column.
    source.DrawStretched(target, 4, 2, 4, 2); // one pixel: step 0
    EXPECT_EQ(target.GetPixel(4, 2), source.GetPixel(0, 0));
}

// Unlike a plain copy, a stretched copy compares 32-bit pixels with the key as
// whole values: a key-coloured pixel with a top byte set is still drawn, as
// it is.
TEST(Copy, StretchedKeyComparesWholeThirtyTwoBitPixels)
{
    TIMAGE source(2, 1), target(2, 1);
    // The two pixels differ in the top byte alone, so only the width of the comparison can tell
    // them apart.
    const uint32_t plainKey = 0x00FF00FF, toppedKey = 0xAAFF00FF;
    std::memcpy(source.PixelAddress(0, 0), &plainKey, 4);
    std::memcpy(source.PixelAddress(1, 0), &toppedKey, 4);
    source.SetColorKey(0x02FF00FF);
    target.Clear(Black);
    source.DrawStretched(target, 0, 0, 1, 0);
    EXPECT_EQ(testing::Load32(target, 0, 0), 0u);
    EXPECT_EQ(testing::Load32(target, 1, 0), toppedKey);
}

TEST(Copy, TranslucentWeights)
{
    // The source's weight is alpha itself, not alpha + 1 as in FillRectTranslucent: at 128, full
    // red over black becomes 0x7F here, where the fill gives 0x80.
    struct {
        testing::TFORMAT Format;
        int32_t Alpha;
        ColorValue Expected;
    } cases[] = {
        {testing::Format32, 128, 0x027F0000}, // 255 * 128 >> 8
        {testing::Format32, 64, 0x023F0000},
        {testing::Format565, 128, 0x01007800}, // 31 * 32 >> 6 = 15 at bit 11
        {testing::Format555, 128, 0x01003C00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Format.Name);
        auto source = MakeImage(c.Format, 2, 1);
        auto target = MakeImage(c.Format, 2, 1);
        source->Clear(0x02FF0000);
        source->PutPixel(1, 0, 0x020000FF);
        // The second pixel has the key colour and must stay black, as blending does not replace
        // the key test.
        source->SetColorKey(0x020000FF);
        target->Clear(Black);
        source->DrawTranslucent(*target, 0, 0, 1, 0, 0, 0, c.Alpha);
        EXPECT_EQ(target->GetPixel(0, 0), target->ToTaggedNative(c.Expected));
        EXPECT_EQ(target->GetPixel(1, 0), NativeTag); // key skipped
    }
}

TEST(AlphaFill, EightBitWeights)
{
    // A weight of 255 has to store the colour as it is: blended as 255 parts of 256, 0xF0 over
    // 0x20 would give only 0xEF. At 128 the result is the mean, so 0x20 and 0xF0 give 0x88.
    TALPHAMAP map(3, 1, 8);
    map.SetAlpha(0, 0, 0);
    map.SetAlpha(1, 0, 255);
    map.SetAlpha(2, 0, 128);
    TIMAGE image(3, 1);
    image.Clear(0x02204060);
    image.FillRectAlpha(0, 0, 2, 0, map, 0x02F0F0F0);
    EXPECT_EQ(image.GetPixel(0, 0), 0x01204060u);
    EXPECT_EQ(image.GetPixel(1, 0), 0x01F0F0F0u);
    EXPECT_EQ(image.GetPixel(2, 0), 0x018898A8u); // (d * 128 + v * 128) >> 8
}

// Smooth glyphs on a high-colour display take the 5:6:5 path: the weight is
// m >> 2 against 64 - (m >> 2) with >> 6, so weights below 4 leave the pixel
// and 254 does not reach the colour. The values are worked out by hand from
// those rules, not from the reference versions.
TEST(AlphaFill, EightBitWeightsInBothFastFormats)
{
    // For 32 bits the weight m works against 256 - m with >> 8: at 3, red is (32 * 253 + 240 * 3)
    // >> 8 = 34, or 0x22. In both formats 255 gives the exact colour, though 255 >> 2 = 63 would
    // fall short of it in 5:6:5.
    struct {
        testing::TFORMAT Format;
        int32_t Weight;
        uint32_t Expected; // native
    } cases[] = {
        {testing::Format32, 0, 0x204060},
        {testing::Format32, 255, 0xF0F0F0},
        {testing::Format32, 128, 0x8898A8},
        {testing::Format32, 3, 0x224261},
        {testing::Format32, 254, 0xEEEEEE},
        // Under 0x220C (4, 16, 12), colour 0xF79E (30, 60, 30).
        {testing::Format565, 0, 0x220C},
        {testing::Format565, 255, 0xF79E},
        {testing::Format565, 128, 0x8CD5}, // (4 * 32 + 30 * 32) >> 6 = 17, 38, 21
        {testing::Format565, 3, 0x220C},   // 3 >> 2 = 0
        {testing::Format565, 254, 0xEF7D}, // (4 * 1 + 30 * 63) >> 6 = 29, 59, 29
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Format.Name) + " weight " + std::to_string(c.Weight));
        auto image = MakeImage(c.Format, 2, 1);
        TALPHAMAP map(1, 1, 8);
        map.SetAlpha(0, 0, c.Weight);
        image->Clear(0x02204060);
        image->FillRectAlpha(0, 0, 1, 0, map, 0x02F0F0F0);
        EXPECT_EQ(image->GetPixel(0, 0), c.Expected | NativeTag);
        EXPECT_EQ(image->GetPixel(1, 0), c.Expected | NativeTag); // the map repeats
    }
}

TEST(AlphaFill, MapRepeatsOverTheRectangle)
{
    // Only the diagonal of the 2 by 2 map is set, which repeats as a chequerboard starting at the
    // rectangle's corner 1,1.
    TALPHAMAP map(2, 2, 8);
    map.SetAlpha(0, 0, 255);
    map.SetAlpha(1, 1, 255);
    TIMAGE image(7, 5);
    image.Clear(Black);
    image.FillRectAlpha(1, 1, 5, 3, map, White);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 7; ++x) {
            const bool inside = x >= 1 && x <= 5 && y >= 1 && y <= 3;
            const bool set = inside && ((x - 1) % 2) == ((y - 1) % 2);
            EXPECT_EQ(image.GetPixel(x, y), set ? 0x01FFFFFFu : NativeTag) << x << "," << y;
        }
    // Clipping on the left and top moves the map with the rectangle.
    image.Clear(Black);
    image.SetClip(2, 2, 6, 4);
    // Pixel 2,2 lies one step in from the unclipped corner on both axes and takes map weight 1,1,
    // which is 255. Pixel 3,2 is two steps across, wraps to 0,1 and finds 0.
    image.FillRectAlphaAt(1, 1, 5, 3, map, 0, 0, White);
    EXPECT_EQ(image.GetPixel(2, 2), 0x01FFFFFFu);
    EXPECT_EQ(image.GetPixel(3, 2), NativeTag);
}

TEST(AlphaFill, OneAndFourBitMaps)
{
    for (const auto& f : testing::AllFormats) {
        SCOPED_TRACE(f.Name);
        auto image = MakeImage(f, 4, 1);
        TALPHAMAP one(4, 1, 1);
        one.SetAlpha(1, 0, 255);
        one.SetAlpha(3, 0, 255);
        image->Clear(Black);
        image->FillRectAlpha(0, 0, 3, 0, one, 0x02FF0000);
        EXPECT_EQ(image->GetPixel(0, 0), NativeTag);
        // A 1-bit map never blends, so set pixels hold the exact colour in each format.
        EXPECT_EQ(image->GetPixel(1, 0), image->ToTaggedNative(0x02FF0000));
        EXPECT_EQ(image->GetPixel(3, 0), image->ToTaggedNative(0x02FF0000));
        TALPHAMAP four(4, 1, 4);
        four.SetAlpha(0, 0, 0xFF); // reads 0xF0
        four.SetAlpha(1, 0, 0x80);
        image->Clear(Black);
        image->FillRectAlpha(0, 0, 3, 0, four, White);
        // White is split and packed by the image's own palette, so the expected values carry the
        // same channel rounding as the format under test.
        const TRGB white = image->Palette.Split(image->ToTaggedNative(White));
        auto weighed = [&](int32_t m) {
            // Over black the pixel's own share is 0, so the colour's share is the whole result. A
            // 4-bit weight reaches 0xF0 at most, so for a channel of 255 it gives 255 * 240 >> 8 =
            // 239, not 255.
            return image->Palette.Pack(white.R * m >> 8, white.G * m >> 8, white.B * m >> 8);
        };
        EXPECT_EQ(image->GetPixel(0, 0), weighed(0xF0));
        EXPECT_EQ(image->GetPixel(1, 0), weighed(0x80));
        EXPECT_EQ(image->GetPixel(2, 0), NativeTag);
    }
}

TEST(AlphaFill, TextureIsAnchoredToTheTarget)
{
    TIMAGE texture(4, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            texture.PutPixel(x, y, MakeRGB(x * 60, y * 60, 5));
    // The map is full in both depths, so the texture shows through unblended and the test sees its
    // position alone.
    for (int32_t depth : {1, 8}) {
        TALPHAMAP map(3, 3, depth);
        map.Fill(255);
        TIMAGE image(10, 10);
        image.Clear(Black);
        // The texture offset is added to target coordinates, not to positions within the
        // rectangle: target 5,6 shows texture pixel 6 % 4, 4 % 4, that is 2,0, and 7,8 shows 0,2.
        image.FillRectAlphaTexture(5, 6, 7, 8, map, 0, 0, texture, 1, -2);
        EXPECT_EQ(image.GetPixel(5, 6), texture.GetPixel((1 + 5) % 4, (6 - 2) % 4)) << depth;
        EXPECT_EQ(image.GetPixel(7, 8), texture.GetPixel((1 + 7) % 4, (8 - 2) % 4)) << depth;
        EXPECT_EQ(image.GetPixel(4, 6), NativeTag);
    }
}

TEST(AlphaFill, MakeAlphaMapOfGreyLevels)
{
    TIMAGE image(4, 2);
    image.Clear(Black);
    image.PutPixel(1, 0, 0x02FF0000);
    image.PutPixel(2, 1, White);
    // Both corners count, so columns 1 to 3 and rows 0 to 1 make a map of 3 by 2. Its pixel 0,0 is
    // image pixel 1,0, pure red, whose grey level is 255 / 3 = 85.
    auto map = image.MakeAlphaMap(1, 0, 3, 1, 8);
    ASSERT_EQ(map->Width, 3);
    ASSERT_EQ(map->Height, 2);
    EXPECT_EQ(map->GetAlpha(0, 0), 85);
    EXPECT_EQ(map->GetAlpha(1, 1), 255);
    EXPECT_EQ(map->GetAlpha(2, 1), 0);
    EXPECT_EQ(image.LockCount, 0);
}

TEST(AlphaFill, InvertedRectangleGivesAnEmptyMap)
{
    TIMAGE image(4, 4);
    // Taken literally the width would be 0 - 3 + 1 = -2, and a map of negative size raises an
    // exception, so the size has to be brought to 0 first.
    auto map = image.MakeAlphaMap(3, 3, 0, 0, 8);
    EXPECT_EQ(map->Width, 0);
    EXPECT_EQ(map->Height, 0);
}

// Every operation leaves the lock count where it found it, locks as often as
// it unlocks, and marks every pixel it changes.
TEST(EveryOperation, BalancesLocksAndMarksItsChanges)
{
    using TOP = std::function<void(TIMAGE&, TIMAGE&, const TALPHAMAP&)>;
    // In each entry t is the target and s the source. Many arguments reach beyond the 10 by 10
    // target, so that clipped paths have to balance their locks too. MakeAlphaMap and CopyRegion
    // draw nothing on t, which makes the lock counts their main check.
    const std::pair<const char*, TOP> operations[] = {
        {"HLine", [](TIMAGE& t, TIMAGE&, const TALPHAMAP&) { t.HLine(-2, 3, 9, White); }},
        {"VLine", [](TIMAGE& t, TIMAGE&, const TALPHAMAP&) { t.VLine(4, -1, 20, White); }},
        {"BevelRectangle",
         [](TIMAGE& t, TIMAGE&, const TALPHAMAP&) { t.BevelRectangle(1, 1, 8, 6, White, 2); }},
        {"Rectangle", [](TIMAGE& t, TIMAGE&, const TALPHAMAP&) { t.Rectangle(-1, 2, 5, 20, White); }},
        {"RectangleTranslucent",
         [](TIMAGE& t, TIMAGE&, const TALPHAMAP&) { t.RectangleTranslucent(0, 0, 9, 9, White, 77); }},
        {"Line", [](TIMAGE& t, TIMAGE&, const TALPHAMAP&) { t.Line(-3, 8, 12, 1, White); }},
        {"Circle", [](TIMAGE& t, TIMAGE&, const TALPHAMAP&) { t.Circle(5, 5, 4, White); }},
        {"XorPixel", [](TIMAGE& t, TIMAGE&, const TALPHAMAP&) { t.XorPixel(3, 3, White); }},
        {"RadialGradient",
         [](TIMAGE& t, TIMAGE&, const TALPHAMAP&) { t.RadialGradient(-2, 1, 7, 12, 3, 3, White, Black); }},
        {"Clear", [](TIMAGE& t, TIMAGE&, const TALPHAMAP&) { t.Clear(0x04000003); }},
        {"DrawTiled", [](TIMAGE& t, TIMAGE& s, const TALPHAMAP&) { s.DrawTiled(t, 1, 1, 9, 9); }},
        {"DrawStretched", [](TIMAGE& t, TIMAGE& s, const TALPHAMAP&) { s.DrawStretched(t, -4, 2, 8, 20); }},
        {"FillRectAlpha",
         [](TIMAGE& t, TIMAGE&, const TALPHAMAP& m) { t.FillRectAlpha(-1, -1, 7, 9, m, White); }},
        {"FillRectAlphaTexture",
         [](TIMAGE& t, TIMAGE& s, const TALPHAMAP& m) {
             t.FillRectAlphaTexture(2, 2, 9, 9, m, 1, 1, s, 3, 3);
         }},
        {"MakeAlphaMap", [](TIMAGE& t, TIMAGE&, const TALPHAMAP&) { t.MakeAlphaMap(-2, -2, 12, 12, 4); }},
        {"CopyRegion", [](TIMAGE&, TIMAGE& s, const TALPHAMAP&) { s.CopyRegion(0, 0, 3, 3); }},
        {"FlushChanges", [](TIMAGE& t, TIMAGE& s, const TALPHAMAP&) { s.FlushChanges(t, 1, 1); }},
    };
    std::mt19937 random(5);
    for (const auto& f : {testing::Format32, testing::Format565, testing::Format555}) {
        for (int32_t depth : {1, 4, 8}) {
            // The map is smaller than the filled areas and has to repeat, and at 1 and 4 bits its
            // rows of 3 end inside a byte.
            TALPHAMAP map(3, 5, depth);
            for (int32_t y = 0; y < 5; ++y)
                for (int32_t x = 0; x < 3; ++x)
                    map.SetAlpha(x, y, int32_t(random() & 0xFF));
            for (const auto& [name, op] : operations) {
                SCOPED_TRACE(std::string(f.Name) + " " + name + " depth " + std::to_string(depth));
                auto target = MakeImage<testing::TCOUNTINGIMAGE>(f, 10, 10);
                auto source = MakeImage<testing::TCOUNTINGIMAGE>(f, 4, 3);
                testing::Randomise(*target, random);
                testing::Randomise(*source, random);
                source->SetImageFlag(ifTrackChanges, true);
                target->SetImageFlag(ifTrackChanges, true);
                // Empties the target's table after the random filling, so that marks can come from
                // the operation alone.
                target->ResetChanges();
                // Both images are held locked during the operation. It has to return the count to
                // 1, which also shows that it does not release a lock it did not take; the totals
                // below allow for this one extra lock.
                target->Lock();
                source->Lock();
                const auto before = testing::Bytes(*target);
                op(*target, *source, map);
                EXPECT_EQ(target->LockCount, 1);
                EXPECT_EQ(source->LockCount, 1);
                EXPECT_EQ(target->Locks, target->Unlocks + 1);
                EXPECT_EQ(source->Locks, source->Unlocks + 1);
                const auto spans = testing::Spans(*target);
                for (int32_t y = 0; y < 10; ++y)
                    for (int32_t x = 0; x < 10; ++x) {
                        const intptr_t at = target->PixelOffset(x, y);
                        // Only pixels whose bytes differ are tested, so a mark that is wider than
                        // the change passes.
                        if (std::memcmp(&before[size_t(at)], target->Pixels.Address + at,
                                        size_t(target->BytesPerPixel)) != 0) {
                            EXPECT_TRUE(x >= spans[size_t(y)].MinX && x <= spans[size_t(y)].MaxX)
                                << x << "," << y;
                        }
                    }
            }
        }
    }
}

} // namespace
} // namespace qz7
