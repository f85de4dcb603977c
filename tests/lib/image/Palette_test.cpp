/*
 * Checks how a palette turns colour values into pixels of a chosen format and back. The top byte
 * of a colour value gives its kind: 0 names a palette entry, 1 a native pixel, 2 an RGB colour and
 * 4 a standard colour. The tests set a format, mostly through PaletteOf, pass such values to the
 * conversion, blending and comparison methods, and compare with literal results. Entries are tied
 * to the format, because SetEntry stores a colour already converted to native form.
 */
#include "lib/image/Palette.h"

#include <gtest/gtest.h>

#include "tests/lib/image/ImageTestSupport.h"

namespace qz7 {
namespace {

using testing::TFORMAT;

TPALETTE PaletteOf(const TFORMAT& f)
{
    TPALETTE p;
    p.SetFormat(f.RedShift, f.RedBits, f.GreenShift, f.GreenBits, f.BlueShift, f.BlueBits);
    return p;
}

TEST(Palette, FormatCodesAndMasks)
{
    struct {
        TFORMAT Format;
        // The code packs a format into one word: bytes per pixel from bit 30, red shift from 25,
        // red bits from 20, green shift from 10, green bits from 5, blue bits from 0. For 5:6:5
        // that is 2 << 30 | 11 << 25 | 5 << 20 | 5 << 10 | 6 << 5 | 5 = 0x965014C5. Four bytes
        // overflow the top two bits and leave them zero, as in 0x20802108.
        uint32_t Code, Red, Green, Blue;
    } cases[] = {
        {testing::Format32, 0x20802108, 0xFF0000, 0x00FF00, 0x0000FF},
        {testing::Format565, 0x965014C5, 0xF800, 0x07E0, 0x001F},
        // 15-bit: bytes 2, red 10/5, green 5/5, blue 0/5.
        {testing::Format555, 0x80000000u | 10u << 25 | 5u << 20 | 5u << 10 | 5u << 5 | 5u, 0x7C00, 0x03E0,
         0x001F},
        // 3:3:2 fits in one byte.
        {testing::Format332, 0x40000000u | 5u << 25 | 2u << 20 | 3u << 10 | 3u << 5 | 2u, 0xE0, 0x1C, 0x03},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Format.Name);
        const TPALETTE p = PaletteOf(c.Format);
        EXPECT_EQ(p.FormatCode, c.Code);
        EXPECT_EQ(p.Red.Mask, c.Red);
        EXPECT_EQ(p.Green.Mask, c.Green);
        EXPECT_EQ(p.Blue.Mask, c.Blue);
    }
    TPALETTE d;
    d.SetDefaultFormat();
    EXPECT_EQ(d.FormatCode, FormatCode32);
}

TEST(Palette, ToNativeOfEveryKind)
{
    struct {
        TFORMAT Format;
        ColorValue Colour;
        // Low bits that do not fit a channel are cut off, not rounded: in 5:6:5, FF8040 gives 31
        // << 11 | 32 << 5 | 8 = 0xFC08.
        uint32_t Native;
    } cases[] = {
        {testing::Format565, 0x02FF8040, 0xFC08},
        {testing::Format32, 0x02FF8040, 0xFF8040},
        {testing::Format555, 0x02FF8040, 0x7E08},
        {testing::Format332, 0x02FF8040, 0xF1},
        // Standard colours, low four bits only: 9 is 5050FF, 0x1C is entry 12 (FF5050).
        {testing::Format32, 0x04000009, 0x5050FF},
        {testing::Format32, 0x0400001C, 0xFF5050},
        {testing::Format565, 0x04000009, (0x50 >> 3) << 11 | (0x50 >> 2) << 5 | 0x1F},
        // Native values and unknown kinds keep their low 24 bits as they are.
        {testing::Format565, 0x01ABCDEF, 0xABCDEF},
        {testing::Format32, 0xFFFFFF00, 0xFFFF00},
        {testing::Format32, 0x03123456, 0x123456},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Format.Name);
        const TPALETTE p = PaletteOf(c.Format);
        EXPECT_EQ(p.ToNative(c.Colour), c.Native) << std::hex << c.Colour;
        EXPECT_EQ(p.ToTaggedNative(c.Colour), c.Native | NativeTag);
    }
}

TEST(Palette, IndexColoursReadTheEntries)
{
    TPALETTE p = PaletteOf(testing::Format565);
    p.SetEntry(7, 0x02FFFFFF);
    EXPECT_EQ(p.GetEntry(7), 0x0100FFFFu);
    EXPECT_EQ(p.ToNative(0x00000007), 0xFFFFu);
    EXPECT_EQ(p.ToNative(0x00001207), 0xFFFFu); // the low byte only
    p.SetEntry(8, 0x00000007);                  // an index copies the entry it names
    EXPECT_EQ(p.GetEntry(8), 0x0100FFFFu);
    // Unpacking shifts the channel up and leaves the low bits zero, so full 5-bit and 6-bit
    // channels read back as 31 << 3 = 248 and 63 << 2 = 252, not 255.
    EXPECT_EQ(p.Split(0x00000007), (TRGB{248, 252, 248}));
}

TEST(Palette, PackAndSplit)
{
    const TPALETTE p565 = PaletteOf(testing::Format565);
    EXPECT_EQ(p565.Pack(255, 255, 255), 0x0100FFFFu);
    EXPECT_EQ(p565.Split(0x0100FFFF), (TRGB{248, 252, 248}));
    EXPECT_EQ(p565.Split(0x02123456), (TRGB{0x12, 0x34, 0x56})); // RGB gives its own bytes
    EXPECT_EQ(p565.ToRGB(0x0100F800), 0x02F80000u);
    const TPALETTE p32 = PaletteOf(testing::Format32);
    EXPECT_EQ(p32.Split(0x01FF8040), (TRGB{0xFF, 0x80, 0x40}));
    EXPECT_EQ(p32.Split(0x0400000F), (TRGB{0xFF, 0xFF, 0xFF}));
    const TPALETTE p555 = PaletteOf(testing::Format555);
    EXPECT_EQ(p555.Split(0x0100FFFF), (TRGB{248, 248, 248})); // the spare bit is not a channel
}

TEST(Palette, BlendGreyDistanceXor)
{
    const TPALETTE p = PaletteOf(testing::Format32);
    // The third argument weighs the first colour: (255 * 128) >> 8 = 127 = 0x7F.
    EXPECT_EQ(p.Blend(0x02FFFFFF, 0x02000000, 128), 0x017F7F7Fu);
    EXPECT_EQ(p.Blend(0x02FFFFFF, 0x01ABCDEF, 0), 0x01ABCDEFu); // the second colour exactly
    // Weight 255 must give the first colour whole; the plain product would lose a step, as (0x12 *
    // 255) >> 8 is 0x11.
    EXPECT_EQ(p.Blend(0x02123456, 0x02000000, 255), 0x01123456u);
    const TPALETTE p565 = PaletteOf(testing::Format565);
    // Channels blended from the unpacked values, then packed: (248 * 64) >> 8 = 62.
    EXPECT_EQ(p565.Blend(0x0100FFFF, 0x02000000, 64), p565.Pack(62, 63, 62));
    // The grey level is the plain mean of the channels, 255 / 3 = 85.
    EXPECT_EQ(p.GreyLevel(0x02FF0000), 85);
    // The distance adds up the absolute differences of the channels, so opposite changes in red
    // and blue do not cancel.
    EXPECT_EQ(p.ColorDistance(0x02102030, 0x02302010), 0x20 + 0 + 0x20);
    EXPECT_EQ(p.XorColors(0x02FF00FF, 0x01FFFFFF), 0x0100FF00u);
}

TEST(Palette, AssignCopiesFormatAndEntries)
{
    TPALETTE a = PaletteOf(testing::Format565);
    a.SetEntry(3, 0x02FF0000);
    TPALETTE b;
    b.Assign(a);
    EXPECT_EQ(b.FormatCode, FormatCode565);
    // Entry 3 holds a native 5:6:5 value, which means the same colour in b only because the format
    // is copied with it.
    EXPECT_EQ(b.GetEntry(3), a.GetEntry(3));
}

TEST(Palette, RGB332Cube)
{
    TPALETTE p;
    p.SetRGB332Cube();
    EXPECT_EQ(p.FixedRGB332, 1u);
    EXPECT_EQ(p.Red.Shift, 5);
    EXPECT_EQ(p.Blue.Bits, 2);
    EXPECT_EQ(p.GetEntry(0), NativeTag);
    EXPECT_EQ(p.GetEntry(255), 0x010000FFu);
    // Entry i holds the native value i: the cube is its own pixel format.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(p.GetEntry(i), uint32_t(i) | NativeTag) << i;
}

} // namespace
} // namespace qz7
