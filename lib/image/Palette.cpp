/*
 * Converts colours between 8-bit RGB channels, references to standard or table colours, and pixels
 * packed in a configurable channel layout. Setting a layout rebuilds the channel masks and the
 * format code, and table entries are packed for the layout in force when they are stored.
 * Conversions first resolve a reference to a concrete colour, then pack it or split it into
 * channels; the comparisons and blending build on those steps.
 */
#include "lib/image/Palette.h"

namespace qz7 {

void ChannelFormat::Set(uint8_t shift, uint8_t bits)
{
    // A channel wider than 8 bits cannot be filled from an 8-bit value; such
    // a channel keeps its top 8 bits so that packing never shifts negatively.
    if (bits > 8)
        bits = 8;
    // Shifting a 32-bit value by 32 or more is undefined, so the shift stops at 31.
    if (shift > 31)
        shift = 31;
    Shift = shift;
    Bits = bits;
    // Shift 11 with 5 bits gives 31 << 11 = 0xF800; zero bits give an empty mask.
    Mask = ((1u << bits) - 1u) << shift;
}

TPALETTE::TPALETTE() = default;

TPALETTE::~TPALETTE() = default;

void TPALETTE::SetFormat(int32_t redShift, int32_t redBits, int32_t greenShift, int32_t greenBits,
                         int32_t blueShift, int32_t blueBits)
{
    Red.Set(static_cast<uint8_t>(redShift), static_cast<uint8_t>(redBits));
    Green.Set(static_cast<uint8_t>(greenShift), static_cast<uint8_t>(greenBits));
    Blue.Set(static_cast<uint8_t>(blueShift), static_cast<uint8_t>(blueBits));
    UpdateFormatCode();
}

void TPALETTE::SetDefaultFormat()
{
    SetFormat(16, 8, 8, 8, 0, 8);
}

void TPALETTE::Assign(const TPALETTE& other)
{
    Red = other.Red;
    Green = other.Green;
    Blue = other.Blue;
    // The entries are pixels in the other palette's layout, so they must travel together with its
    // three channels.
    Entries = other.Entries;
    UpdateFormatCode();
}

void TPALETTE::SetRGB332Cube()
{
    FixedRGB332 = 1;
    // The layout has to be set before the loop, because SetEntry packs with it.
    SetFormat(5, 3, 2, 3, 0, 2);
    // Widens 3 bits to 8 by repeating them: 5 becomes 160 | 20 | 2 = 182, and 7 reaches the full
    // 255.
    auto e = [](uint32_t v) { return (v << 5) | (v << 2) | (v >> 1); };
    for (uint32_t i = 0; i < 256; ++i)
        SetEntry(static_cast<int32_t>(i), MakeRGB(e(i >> 5), e((i >> 2) & 7), (i & 3) * 0x55));
    UpdateFormatCode();
}

void TPALETTE::SetEntry(int32_t i, ColorValue colour)
{
    // The index wraps at 256, and a later SetFormat does not repack the stored value.
    Entries[i & 0xFF] = ToTaggedNative(colour);
}

void TPALETTE::UpdateFormatCode()
{
    const uint32_t all = ChannelMask();
    // The highest mask bit decides the pixel size, so a 24-bit layout counts as 4 bytes, not 3.
    const uint32_t bytes = all <= 0xFF ? 1 : all <= 0xFFFF ? 2 : 4;
    // 4 << 30 does not fit in 32 bits, so 32-bit formats carry 0 there.
    FormatCode = static_cast<uint32_t>(static_cast<uint64_t>(bytes) << 30) | uint32_t(Red.Shift) << 25 |
                 uint32_t(Green.Shift) << 20 | uint32_t(Blue.Shift) << 15 | uint32_t(Red.Bits) << 10 |
                 uint32_t(Green.Bits) << 5 | uint32_t(Blue.Bits);
}

ColorValue TPALETTE::Resolve(ColorValue colour) const
{
    switch (ColorKind(colour)) {
    case ckStandard:
        return StandardColors[colour & 0xF];
    case ckIndex:
        return Entries[colour & 0xFF];
    default:
        return colour;
    }
}

uint32_t TPALETTE::ToNative(ColorValue colour) const
{
    colour = Resolve(colour);
    if (ColorKind(colour) == ckRGB)
        return Pack(colour >> 16, colour >> 8, colour) & NativeMask;
    return colour & NativeMask;
}

uint32_t TPALETTE::Pack(uint32_t r, uint32_t g, uint32_t b) const
{
    return (Red.PackChannel(r) | Green.PackChannel(g) | Blue.PackChannel(b)) | NativeTag;
}

TRGB TPALETTE::Split(ColorValue colour) const
{
    colour = Resolve(colour);
    if (ColorKind(colour) == ckRGB)
        return {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)};
    const uint32_t p = colour & NativeMask;
    return {uint8_t(Red.UnpackChannel(p)), uint8_t(Green.UnpackChannel(p)), uint8_t(Blue.UnpackChannel(p))};
}

ColorValue TPALETTE::ToRGB(ColorValue colour) const
{
    const TRGB c = Split(colour);
    return MakeRGB(c.R, c.G, c.B);
}

int32_t TPALETTE::GreyLevel(ColorValue colour) const
{
    const TRGB c = Split(colour);
    return (c.R + c.G + c.B) / 3;
}

int32_t TPALETTE::ColorDistance(ColorValue a, ColorValue b) const
{
    const TRGB x = Split(a);
    const TRGB y = Split(b);
    auto d = [](int32_t p, int32_t q) { return p > q ? p - q : q - p; };
    return d(x.R, y.R) + d(x.G, y.G) + d(x.B, y.B);
}

uint32_t TPALETTE::XorColors(ColorValue a, ColorValue b) const
{
    return (ToNative(a) ^ ToNative(b)) | NativeTag;
}

uint32_t TPALETTE::Blend(ColorValue a, ColorValue b, int32_t alpha) const
{
    // The end points return early to stay exact: the >> 8 below would turn 255 at alpha 255 into
    // 65025 >> 8 = 254.
    if (alpha <= 0)
        return ToTaggedNative(b);
    if (alpha >= 255)
        return ToTaggedNative(a);
    const TRGB x = Split(a);
    const TRGB y = Split(b);
    const int32_t inv = 255 - alpha;
    return Pack((x.R * alpha + y.R * inv) >> 8, (x.G * alpha + y.G * inv) >> 8,
                (x.B * alpha + y.B * inv) >> 8);
}

} // namespace qz7
