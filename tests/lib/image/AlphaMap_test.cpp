/*
 * Checks how an alpha map packs weights of 1, 4 or 8 bits into bytes and gives them back as values
 * from 0 to 255. Most tests write through SetAlpha and read through GetAlpha, so they see the
 * rounding of a depth and the wrapping of coordinates together. Others look at the raw bytes
 * behind Data.Address or in a caller's buffer, because code that reads rows directly depends on
 * that order.
 */
#include "lib/image/AlphaMap.h"

#include <gtest/gtest.h>

#include <vector>

#include "lib/core/Errors.h"

namespace qz7 {
namespace {

TEST(AlphaMap, LayoutByDepth)
{
    // Rows are rounded up to whole bytes and no further: 9 weights of 4 bits are 36 bits, so 5
    // bytes, and 9 of 1 bit take 2.
    struct {
        int32_t Width, Height, Depth, BytesPerLine;
    } cases[] = {{10, 3, 8, 10}, {9, 3, 4, 5}, {9, 3, 1, 2}, {8, 2, 1, 1}, {0, 5, 8, 0}};
    for (const auto& c : cases) {
        TALPHAMAP map(c.Width, c.Height, c.Depth);
        EXPECT_EQ(map.BytesPerLine, c.BytesPerLine);
        EXPECT_EQ(map.DataSize, c.BytesPerLine * c.Height);
        for (int32_t i = 0; i < map.DataSize; ++i)
            EXPECT_EQ(map.Data.Address[i], 0);
    }
}

TEST(AlphaMap, IllegalDepthRaises)
{
    try {
        TALPHAMAP map(8, 8, 2);
        FAIL() << "no exception";
    } catch (const EQZ7EXCEPTION& e) {
        EXPECT_EQ(e.ErrorCode, errUnknown);
        EXPECT_STREQ(e.what(), "Illegal alpha map depth 2\nSupported depths are 1,4 or 8 bits");
    }
    EXPECT_THROW(TALPHAMAP(-1, 4, 8), EQZ7EXCEPTION);
}

TEST(AlphaMap, WeightsReadBackAtTheirDepth)
{
    // At 4 bits the high nibble is kept and the low one reads as 0, so 0x1F returns 0x10. At 1 bit
    // the threshold lies between 0x7F and 0x80, and a set bit reads as 255.
    struct {
        int32_t Depth, Written, Read;
    } cases[] = {
        {8, 0x7F, 0x7F}, {8, 0xFF, 0xFF}, {4, 0xFF, 0xF0}, {4, 0x1F, 0x10},
        {4, 0x0F, 0x00}, {1, 0x80, 0xFF}, {1, 0x7F, 0x00}, {1, 0xFF, 0xFF},
    };
    for (const auto& c : cases)
        for (int32_t x : {0, 1, 6, 7}) {
            TALPHAMAP map(8, 2, c.Depth);
            map.SetAlpha(x, 1, c.Written);
            EXPECT_EQ(map.GetAlpha(x, 1), c.Read) << "depth " << c.Depth << " x " << x;
            // The neighbours in the same byte keep their weights.
            EXPECT_EQ(map.GetAlpha(x ^ 1, 1), 0);
            EXPECT_EQ(map.GetAlpha(x, 0), 0);
        }
}

TEST(AlphaMap, BitAndNibbleOrder)
{
    TALPHAMAP four(4, 1, 4);
    four.SetAlpha(0, 0, 0xA0);
    four.SetAlpha(1, 0, 0x50);
    EXPECT_EQ(four.Data.Address[0], 0xA5); // even x in the high nibble
    TALPHAMAP one(10, 1, 1);
    one.SetAlpha(0, 0, 0xFF);
    one.SetAlpha(9, 0, 0xFF);
    EXPECT_EQ(one.Data.Address[0], 0x80); // most significant bit leftmost
    EXPECT_EQ(one.Data.Address[1], 0x40);
}

TEST(AlphaMap, CoordinatesRepeat)
{
    TALPHAMAP map(5, 3, 8);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x)
            map.SetAlpha(x, y, 10 * y + x);
    EXPECT_EQ(map.GetAlpha(5 + 3, 0), map.GetAlpha(3, 0));
    EXPECT_EQ(map.GetAlpha(2, 3 + 1), map.GetAlpha(2, 1));
    // Negative coordinates wrap upwards: -1 is column 4 of 5 and row 2 of 3.
    EXPECT_EQ(map.GetAlpha(-1, -1), map.GetAlpha(4, 2));
    map.SetAlpha(5 + 1, 3, 99);
    EXPECT_EQ(map.GetAlpha(1, 0), 99);
}

TEST(AlphaMap, BufferStorageIsTheCallersOwn)
{
    std::vector<uint8_t> buffer(2 * 3, 0);
    {
        TALPHAMAP map(16, 3, 1, buffer.data());
        // 16 bits make 2 bytes a row, times 3 rows.
        EXPECT_EQ(map.DataSize, 6);
        map.SetAlpha(15, 2, 0xFF);
        map.Fill(0xFF);
    }
    // Still the caller's, still holding what the map wrote.
    EXPECT_EQ(buffer[0], 0xFF);
    EXPECT_EQ(buffer[5], 0xFF);
}

TEST(AlphaMap, FillRectAndInvert)
{
    TALPHAMAP map(4, 4, 4);
    map.FillRect(1, 1, 2, 2, 0x80);
    map.Invert(0, 0, 3, 0);
    EXPECT_EQ(map.GetAlpha(1, 1), 0x80);
    EXPECT_EQ(map.GetAlpha(0, 1), 0);
    EXPECT_EQ(map.GetAlpha(2, 0), 0xF0); // 255 - 0 stored at 4 bits
    map.Invert(1, 1, 1, 1);
    EXPECT_EQ(map.GetAlpha(1, 1), 0x70); // 255 - 0x80 = 0x7F, high nibble 7
}

TEST(AlphaMap, EmptyMapReadsZero)
{
    TALPHAMAP map(0, 0, 8);
    EXPECT_EQ(map.GetAlpha(3, 4), 0);
    map.SetAlpha(3, 4, 9); // dropped, no division by a zero size
}

} // namespace
} // namespace qz7
