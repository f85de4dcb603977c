#pragma once
// Colour values, pixel formats and the colour table of an image.
//
// A colour value is 32 bits whose top byte says what the low bits mean: a
// colour-table index, a native pixel value of the image's format, an RGB
// triple or one of sixteen standard colours. TPALETTE describes where red,
// green and blue sit in a native pixel, converts colour values into native
// pixels and back, and names its format with a 32-bit code so that two images
// can be compared for the same format with one integer comparison.

#include <array>
#include <cstdint>

#include "lib/core/Qz7Class.h"

namespace qz7 {

using ColorValue = uint32_t;

// Colour kinds: the top byte of a colour value. Any other top byte is read as
// a native value, like ckNative.
inline constexpr uint32_t ckIndex = 0x00;
inline constexpr uint32_t ckNative = 0x01;
inline constexpr uint32_t ckRGB = 0x02;
inline constexpr uint32_t ckStandard = 0x04;

// Bit 24 marks a tagged native value, which is never converted again.
inline constexpr uint32_t NativeTag = 0x01000000;
inline constexpr uint32_t NativeMask = 0x00FFFFFF;

inline constexpr ColorValue MakeRGB(uint32_t r, uint32_t g, uint32_t b)
{
    return 0x02000000u | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}
inline constexpr uint32_t ColorKind(ColorValue c)
{
    return c >> 24;
}
inline constexpr bool IsTaggedNative(ColorValue c)
{
    return (c & NativeTag) != 0;
}

// The sixteen standard colours as ckRGB values; the levels are 0xA0 and 0x50.
inline constexpr std::array<ColorValue, 16> StandardColors = {
    0x02000000, 0x020000A0, 0x0200A000, 0x0200A0A0, 0x02A00000, 0x02A000A0, 0x02A05000, 0x02A0A0A0,
    0x02505050, 0x025050FF, 0x0250FF50, 0x0250FFFF, 0x02FF5050, 0x02FF00FF, 0x02FFFF50, 0x02FFFFFF,
};

// Format codes of the two formats that have fast drawing paths.
inline constexpr uint32_t FormatCode32 = 0x20802108;  // red 16/8, green 8/8, blue 0/8
inline constexpr uint32_t FormatCode565 = 0x965014C5; // red 11/5, green 5/6, blue 0/5

// Where one channel sits in a native pixel value.
struct ChannelFormat {
    uint8_t Shift = 0;
    uint8_t Bits = 0;
    uint32_t Mask = 0; // ((1 << Bits) - 1) << Shift

    void Set(uint8_t shift, uint8_t bits);
    // (v >> (8 - Bits)) << Shift for an 8-bit channel value v.
    uint32_t PackChannel(uint32_t v) const { return (v & 0xFF) >> (8 - Bits) << Shift; }
    // The channel of native value p as an 8-bit value whose low bits are 0.
    uint32_t UnpackChannel(uint32_t p) const { return ((p & Mask) >> Shift) << (8 - Bits) & 0xFF; }
};

// Three 8-bit channels.
struct TRGB {
    uint8_t R = 0;
    uint8_t G = 0;
    uint8_t B = 0;
    bool operator==(const TRGB&) const = default;
};

class TPALETTE : public TQZCLASS {
public:
    TPALETTE(); // Create: everything zero, FixedRGB332 0
    ~TPALETTE() override;

    // Fills the three channel records and recomputes FormatCode; the entries stay.
    void SetFormat(int32_t redShift, int32_t redBits, int32_t greenShift, int32_t greenBits,
                   int32_t blueShift, int32_t blueBits);
    // The 32-bit format: red 16/8, green 8/8, blue 0/8.
    void SetDefaultFormat();
    // Copies the channel records and all 256 entries.
    void Assign(const TPALETTE& other);
    // The fixed 3:3:2 colour cube (format and entries).
    void SetRGB332Cube();

    uint32_t GetEntry(int32_t i) const { return Entries[i & 0xFF]; }
    // Stores ToTaggedNative(colour); an index colour copies the entry it names.
    void SetEntry(int32_t i, ColorValue colour);

    // Native value (low 24 bits) of a colour of any kind.
    uint32_t ToNative(ColorValue colour) const;
    uint32_t ToTaggedNative(ColorValue colour) const { return ToNative(colour) | NativeTag; }
    // Tagged native value of three 8-bit channels.
    uint32_t Pack(uint32_t r, uint32_t g, uint32_t b) const;
    // The three 8-bit channels of a colour of any kind.
    TRGB Split(ColorValue colour) const;
    ColorValue ToRGB(ColorValue colour) const;
    int32_t GreyLevel(ColorValue colour) const;
    int32_t ColorDistance(ColorValue a, ColorValue b) const;
    uint32_t XorColors(ColorValue a, ColorValue b) const;
    // Tagged native value of a laid over b with weight alpha (0 gives b, 255 gives a).
    uint32_t Blend(ColorValue a, ColorValue b, int32_t alpha) const;

    // Mask of all three channels.
    uint32_t ChannelMask() const { return Red.Mask | Green.Mask | Blue.Mask; }

    uint32_t FormatCode = 0;
    ChannelFormat Red;
    ChannelFormat Green;
    ChannelFormat Blue;
    std::array<uint32_t, 256> Entries{}; // tagged native values
    uint32_t FixedRGB332 = 0;

private:
    void UpdateFormatCode();
    // Resolves standard colours and indices: the colour as an RGB or native value.
    ColorValue Resolve(ColorValue colour) const;
};

} // namespace qz7
