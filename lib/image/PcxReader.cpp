// The PCX reader (ZSoft PCX, run-length encoded): 1-bit, 16-colour planar,
// 256-colour and 24-bit planar pictures.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "lib/core/Errors.h"
#include "lib/data/ByteReader.h"
#include "lib/image/PixelOps.h"
#include "lib/image/Readers.h"

namespace qz7 {
namespace {

struct TPCXHEADER {
    int32_t Encoding = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Depth = 0;
    int32_t BytesPerLine = 0;
    int32_t LineLength = 0;
    int32_t PaletteType = 0;
    uint8_t Map[48] = {};
};

// The 128-byte file header (ZSoft PCX): offsets of the fields read. The
// manufacturer, version, resolutions and reserved bytes are not used.
constexpr size_t PcxEncoding = 2;
constexpr size_t PcxBitsPerPixel = 3; // per plane
constexpr size_t PcxXMin = 4;
constexpr size_t PcxYMin = 6;
constexpr size_t PcxXMax = 8;
constexpr size_t PcxYMax = 10;
constexpr size_t PcxColourMap = 16; // 16 colours of red, green, blue
constexpr size_t PcxPlanes = 65;
constexpr size_t PcxBytesPerLine = 66; // per plane
constexpr size_t PcxPaletteType = 68;
constexpr size_t PcxHeaderSize = 128;

TPCXHEADER ReadHeader(TBYTEREADER& r)
{
    const TBYTEREADER h = r.Record(PcxHeaderSize);
    TPCXHEADER header;
    header.Encoding = h.ByteAt(PcxEncoding);
    // A header whose right or bottom edge lies before its left or top one
    // describes no pixels.
    header.Width = std::max(h.WordLEAt(PcxXMax) - h.WordLEAt(PcxXMin) + 1, 0);
    header.Height = std::max(h.WordLEAt(PcxYMax) - h.WordLEAt(PcxYMin) + 1, 0);
    header.Depth = h.ByteAt(PcxBitsPerPixel) * h.ByteAt(PcxPlanes);
    header.BytesPerLine = h.WordLEAt(PcxBytesPerLine);
    header.LineLength = h.ByteAt(PcxPlanes) * header.BytesPerLine;
    header.PaletteType = h.WordLEAt(PcxPaletteType);
    for (size_t i = 0; i < sizeof header.Map; i++)
        header.Map[i] = h.ByteAt(PcxColourMap + i);
    return header;
}

// The colour table as tagged native values of the image's format; entries
// the file does not define are black.
void BuildTable(const TPCXHEADER& header, const TMEMORY& data, const TIMAGE& image, uint32_t* table)
{
    std::fill(table, table + 256, image.RGBToNative(0, 0, 0));
    if (header.PaletteType == 2) {
        for (uint32_t i = 0; i < 256; i++)
            table[i] = image.RGBToNative(i, i, i);
        return;
    }
    if (header.PaletteType > 1)
        return;
    if (header.Depth == 4) {
        for (int32_t i = 0; i < 16; i++)
            table[i] = image.RGBToNative(header.Map[3 * i], header.Map[3 * i + 1], header.Map[3 * i + 2]);
    } else if (header.Depth == 8 && data.Size >= 769 && data.GetByte(data.Size - 769) == 12) {
        const int32_t at = data.Size - 768;
        for (int32_t i = 0; i < 256; i++)
            table[i] = image.RGBToNative(data.GetByte(at + 3 * i), data.GetByte(at + 3 * i + 1),
                                         data.GetByte(at + 3 * i + 2));
    }
}

// Run-length decoding of one file row into row (LineLength + 4 usable bytes;
// a run past them is cut). False when the data ran out.
bool DecodeLine(TBYTEREADER& r, uint8_t* row, int32_t lineLength)
{
    const int32_t room = lineLength + 4;
    int32_t n = 0;
    while (n < lineLength) {
        uint8_t b = r.Byte();
        if (r.Ended)
            return false;
        if ((b & 0xC0) != 0xC0) {
            row[n++] = b;
            continue;
        }
        int32_t count = b & 0x3F;
        uint8_t value = r.Byte();
        std::memset(row + n, value, size_t(std::max(0, std::min(count, room - n))));
        n += count;
    }
    return true;
}

inline int32_t Bit(const uint8_t* plane, int32_t x)
{
    return plane[x >> 3] >> (7 - (x & 7)) & 1;
}

// A 1-bit row: a set bit is white with every bit of the pixel 1 (the top
// byte of a 32-bit pixel too, so that whole-pixel comparisons see white),
// a clear bit black. The row writers keep only the 24 colour bits, so the
// row is written straight into the freshly sized image.
void WriteWhiteAndBlack(TIMAGE& image, int32_t y, const uint8_t* row, int32_t width)
{
    if (y >= image.Height || width > image.Width)
        return;
    TLOCK lock(image);
    uint8_t* p = image.PixelAddress(0, y);
    for (int32_t x = 0; x < width; x++, p += image.BytesPerPixel)
        image.WriteNative(p, Bit(row, x) ? 0xFFFFFFFFu : 0u);
    image.MarkChanged(0, y, width - 1, y);
}

void ConvertLine(TIMAGE& image, const TPCXHEADER& h, int32_t y, const uint8_t* row, const uint32_t* table,
                 std::vector<uint32_t>& natives, std::vector<uint8_t>& rgb)
{
    const int32_t w = h.Width, bpl = h.BytesPerLine;
    switch (h.Depth) {
    case 1:
        WriteWhiteAndBlack(image, y, row, w);
        return;
    case 4:
        for (int32_t x = 0; x < w; x++) {
            int32_t index = 0;
            for (int32_t p = 0; p < 4; p++)
                index |= Bit(row + p * bpl, x) << p;
            natives[size_t(x)] = table[index];
        }
        break;
    case 8:
        for (int32_t x = 0; x < w; x++)
            natives[size_t(x)] = table[row[x]];
        break;
    case 24:
        for (int32_t x = 0; x < w; x++)
            for (int32_t p = 0; p < 3; p++)
                rgb[size_t(3 * x + p)] = row[p * bpl + x];
        image.WriteRowRGB(0, y, rgb.data(), w);
        return;
    default:
        return;
    }
    image.WriteRowNative(0, y, natives.data(), w);
}

} // namespace

void DecodePCX(TMEMORY& data, TIMAGE& image)
{
    TBYTEREADER r(data);
    const TPCXHEADER h = ReadHeader(r);
    image.Reformat(1, 1);
    uint32_t table[256];
    BuildTable(h, data, image, table);
    if (h.Encoding != 1)
        RaiseLibraryError("Unknown PCX encoding. [encoding: " + std::to_string(h.Encoding) + "]", errUnknown);
    CheckPictureArea(h.Width, h.Height, data.Size);
    image.Reformat(h.Width, h.Height);
    for (int32_t i = 0; i < 256; i++)
        image.Palette.SetEntry(i, table[i]);
    // Rows of other depths are not converted, so there is nothing to decode.
    if (h.Depth != 1 && h.Depth != 4 && h.Depth != 8 && h.Depth != 24)
        return;
    // The row buffer holds a file row plus 4 bytes, and is large enough that
    // converting a row never reads past it, whatever the header claims. It is
    // zeroed once; bytes a short row does not reach keep the previous row's.
    const size_t rowSize = size_t(h.LineLength) + 4 + size_t(3 * h.BytesPerLine) + size_t(h.Width) + 8;
    std::vector<uint8_t> row(rowSize);
    std::vector<uint32_t> natives(size_t(h.Width) + 1);
    std::vector<uint8_t> rgb(3 * size_t(h.Width) + 3);
    for (int32_t y = 0; y < h.Height; y++) {
        if (!DecodeLine(r, row.data(), h.LineLength))
            return;
        ConvertLine(image, h, y, row.data(), table, natives, rgb);
    }
}

} // namespace qz7
