// The BMP reader (uncompressed 8-, 24- and 32-bit bottom-up bitmaps) and the
// writer of uncompressed 24-bit BMP files.

#include <algorithm>
#include <cstring>
#include <vector>

#include "lib/data/ByteReader.h"
#include "lib/image/BitmapInfo.h"
#include "lib/image/PixelOps.h"
#include "lib/image/Readers.h"

namespace qz7 {
namespace {

using namespace bitmap;

// The file header and the information header end where the rows or the
// colour table begin.
constexpr size_t HeadersSize = FileHeaderSize + InfoHeaderSize;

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
    TBYTEREADER r(data);
    const TBYTEREADER file = r.Record(FileHeaderSize);
    const TBYTEREADER info = r.Record(InfoHeaderSize);
    if (r.Ended || file.ByteAt(FileSignature) != 'B' || file.ByteAt(FileSignature + 1) != 'M')
        return false;
    const int32_t bitCount = info.WordLEAt(InfoBitCount);
    if ((bitCount != 8 && bitCount != 24 && bitCount != 32) || info.DWordLEAt(InfoCompression) != 0)
        return false;
    const int32_t width = int32_t(info.DWordLEAt(InfoWidth)), height = int32_t(info.DWordLEAt(InfoHeight));
    // Top-down files (negative height) are not supported, and a negative
    // width has no meaning: both are refused rather than misread.
    if (width < 0 || height < 0)
        return false;
    CheckPictureArea(width, height, data.Size);
    image.Reformat(width, height);
    uint32_t table[256];
    if (bitCount == 8)
        for (int32_t i = 0; i < 256; i++) {
            const int32_t at = int32_t(HeadersSize) + 4 * i;
            image.Palette.SetEntry(
                i, image.RGBToNative(data.GetByte(at + 2), data.GetByte(at + 1), data.GetByte(at)));
            table[i] = image.Palette.GetEntry(i);
        }
    const int32_t bytes = bitCount / 8;
    const int64_t rowLength = (int64_t(width) * bytes + 3) / 4 * 4;
    const int64_t start = file.DWordLEAt(FileDataOffset);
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
    const int64_t fileSize = int64_t(HeadersSize) + imageSize;
    if (fileSize > INT32_MAX || !data.SetSize(int32_t(fileSize)))
        return false;
    uint8_t* out = data.Address;
    std::memset(out, 0, HeadersSize);
    out[FileSignature] = 'B';
    out[FileSignature + 1] = 'M';
    Put32(out + FileSize, uint32_t(fileSize));
    Put32(out + FileDataOffset, uint32_t(HeadersSize));
    // The information header; resolutions and colour counts stay 0.
    uint8_t* info = out + FileHeaderSize;
    Put32(info + InfoSize, uint32_t(InfoHeaderSize));
    Put32(info + InfoWidth, uint32_t(width));
    Put32(info + InfoHeight, uint32_t(height));
    Put16(info + InfoPlanes, 1);
    Put16(info + InfoBitCount, 24);
    Put32(info + InfoImageSize, uint32_t(imageSize));
    // Every pixel is written, whatever the clip rectangle: the file holds the
    // whole image.
    TLOCK lock(image);
    for (int64_t i = 0; i < height; i++) {
        uint8_t* p = out + HeadersSize + i * rowLength;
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
