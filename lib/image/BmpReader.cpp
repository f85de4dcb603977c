// The BMP reader (uncompressed 8-, 24- and 32-bit bottom-up bitmaps) and the
// writer of uncompressed 24-bit BMP files.

#include <algorithm>
#include <cstring>
#include <vector>

#include "lib/image/ByteReader.h"
#include "lib/image/PixelOps.h"
#include "lib/image/Readers.h"

namespace qz7 {
namespace {

int32_t Signed32(const TMEMORY& data, int32_t offset)
{
    return static_cast<int32_t>(data.GetDWord(offset));
}

void Put16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v)
{
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

// One image row as blue, green, red bytes through the palette: the plain
// conversion that works for every format, and the reference for the two
// below.
void EncodeRowPlain(TIMAGE& image, int32_t y, uint8_t* out)
{
    for (int32_t x = 0; x < image.Width; x++) {
        const TRGB rgb = image.Palette.Split(image.ReadNative(image.PixelAddress(x, y)) | NativeTag);
        *out++ = rgb.B;
        *out++ = rgb.G;
        *out++ = rgb.R;
    }
}

// The 32-bit format stores blue, green and red in its first three bytes,
// which are the file's bytes as they stand.
void EncodeRow32(const uint8_t* in, int32_t width, uint8_t* out)
{
    for (int32_t x = 0; x < width; x++, in += 4, out += 3) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
    }
}

// 5:6:5 pixels widened as the palette widens a channel: its bits moved to
// the top of the byte, the low bits zero.
void EncodeRow565(const uint8_t* in, int32_t width, uint8_t* out)
{
    for (int32_t x = 0; x < width; x++, in += 2, out += 3) {
        const uint32_t p = uint32_t(in[0] | in[1] << 8);
        out[0] = uint8_t((p & 0x1F) << 3);
        out[1] = uint8_t((p >> 5 & 0x3F) << 2);
        out[2] = uint8_t((p >> 11) << 3);
    }
}

void EncodeRow(TIMAGE& image, int32_t y, uint8_t* out)
{
    const uint8_t* in = image.PixelAddress(0, y);
    if (image.Palette.FormatCode == FormatCode32 && image.BytesPerPixel == 4)
        EncodeRow32(in, image.Width, out);
    else if (image.Palette.FormatCode == FormatCode565 && image.BytesPerPixel == 2)
        EncodeRow565(in, image.Width, out);
    else
        EncodeRowPlain(image, y, out);
}

} // namespace

bool DecodeBMP(TMEMORY& data, TIMAGE& image)
{
    if (data.Size < 54 || data.GetByte(0) != 'B' || data.GetByte(1) != 'M')
        return false;
    const int32_t bitCount = data.GetWord(28);
    if ((bitCount != 8 && bitCount != 24 && bitCount != 32) || data.GetDWord(30) != 0)
        return false;
    const int32_t width = Signed32(data, 18), height = Signed32(data, 22);
    // Top-down files (negative height) are not supported, and a negative
    // width has no meaning: both are refused rather than misread.
    if (width < 0 || height < 0)
        return false;
    CheckPictureArea(width, height, data.Size);
    image.Reformat(width, height);
    uint32_t table[256];
    if (bitCount == 8)
        for (int32_t i = 0; i < 256; i++) {
            const int32_t at = 54 + 4 * i;
            image.Palette.SetEntry(
                i, image.RGBToNative(data.GetByte(at + 2), data.GetByte(at + 1), data.GetByte(at)));
            table[i] = image.Palette.GetEntry(i);
        }
    const int32_t bytes = bitCount / 8;
    const int64_t rowLength = (int64_t(width) * bytes + 3) / 4 * 4;
    const int64_t start = data.GetDWord(10);
    std::vector<uint8_t> row(size_t(rowLength) + 4);
    for (int32_t i = 0; i < height; i++) {
        // Only the pixels whose bytes lie inside the file are written.
        const int64_t at = start + i * rowLength;
        const int64_t whole = (int64_t(data.Size) - at) / bytes;
        const int32_t count = int32_t(std::min<int64_t>(width, std::max<int64_t>(whole, 0)));
        if (count == 0 && width > 0)
            break;
        data.ReadAt(row.data(), int32_t(at), count * bytes);
        const int32_t y = height - 1 - i;
        if (bitCount == 8)
            image.WriteRowIndexed(0, y, row.data(), count, table);
        else
            image.WriteRowBGR(0, y, row.data(), count, bytes);
    }
    return true;
}

bool EncodeBMP(TIMAGE& image, TMEMORY& data, bool reference)
{
    const int64_t width = std::max(image.Width, 0), height = std::max(image.Height, 0);
    const int64_t padding = (4 - (3 * width) % 4) % 4;
    const int64_t rowLength = 3 * width + padding;
    const int64_t imageSize = rowLength * height;
    if (54 + imageSize > INT32_MAX || !data.SetSize(int32_t(54 + imageSize)))
        return false;
    uint8_t* out = data.Address;
    std::memset(out, 0, 54);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out + 2, uint32_t(54 + imageSize));
    Put32(out + 10, 54);
    Put32(out + 14, 40);
    Put32(out + 18, uint32_t(width));
    Put32(out + 22, uint32_t(height));
    Put16(out + 26, 1);
    Put16(out + 28, 24);
    Put32(out + 34, uint32_t(imageSize));
    // Every pixel is written, whatever the clip rectangle: the file holds the
    // whole image.
    TLOCK lock(image);
    for (int64_t i = 0; i < height; i++) {
        uint8_t* p = out + 54 + i * rowLength;
        const int32_t y = int32_t(height - 1 - i);
        if (reference)
            EncodeRowPlain(image, y, p);
        else
            EncodeRow(image, y, p);
        std::memset(p + 3 * width, 0, size_t(padding));
    }
    return true;
}

} // namespace qz7
