/*
 * Builds GIF files in memory with giflib and reads them back through giflib, so that a reader's
 * output can be compared with its answer. EncodeGif writes the screen and the global table, then
 * hands each picture to PutPicture, while WriteToBytes appends the output to the vector passed as
 * UserData. Decoding runs the other way: TGIFREADER feeds giflib from the caller's vector, and
 * GiflibDecode turns the first picture's indices into colours.
 */
#include "tests/support/Giflib.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace qz7test {
namespace {

int WriteToBytes(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

ColorMapObject* MakeMap(const std::vector<uint8_t>& table)
{
    // GifMakeMapObject returns null unless the count is a power of two: 12 bytes are 4 colours and
    // make a map, 9 bytes are 3 and do not.
    int count = int(table.size() / 3);
    std::vector<GifColorType> colours(static_cast<size_t>(count));
    for (int i = 0; i < count; i++)
        colours[size_t(i)] = {table[size_t(3 * i)], table[size_t(3 * i + 1)], table[size_t(3 * i + 2)]};
    return GifMakeMapObject(count, colours.data());
}

void PutPicture(GifFileType* gif, const GifPicture& p)
{
    if (p.TransparentIndex >= 0) {
        GifByteType gce[4] = {GifByteType(p.TransparentFlag ? 1 : 0), 0, 0, GifByteType(p.TransparentIndex)};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce);
    }
    ColorMapObject* local = p.LocalTable.empty() ? nullptr : MakeMap(p.LocalTable);
    if (EGifPutImageDesc(gif, p.Left, p.Top, p.Width, p.Height, p.Interlaced, local) != GIF_OK)
        throw std::runtime_error("EGifPutImageDesc");
    GifFreeMapObject(local);
    // giflib writes lines in the order given and does not interlace them itself, so a height of 10
    // goes out as rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
    static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    std::vector<int> order;
    if (p.Interlaced)
        for (int pass = 0; pass < 4; pass++)
            for (int y = start[pass]; y < p.Height; y += step[pass])
                order.push_back(y);
    else
        for (int y = 0; y < p.Height; y++)
            order.push_back(y);
    for (int y : order) {
        std::vector<GifPixelType> line(p.Indices.begin() + y * p.Width,
                                       p.Indices.begin() + (y + 1) * p.Width);
        EGifPutLine(gif, line.data(), p.Width);
    }
}

} // namespace

// The vector is held by reference and must outlive the reader. DGifOpen already calls Read for the
// header, so Data and Pos have to be set before it.
TGIFREADER::TGIFREADER(const Bytes& gif) : Data(gif)
{
    int error = 0;
    Gif = DGifOpen(this, Read, &error);
}

TGIFREADER::~TGIFREADER()
{
    int error = 0;
    if (Gif)
        DGifCloseFile(Gif, &error);
}

int TGIFREADER::Read(GifFileType* gif, GifByteType* data, int length)
{
    auto* self = static_cast<TGIFREADER*>(gif->UserData);
    const size_t n = std::min(size_t(length), self->Data.size() - self->Pos);
    std::memcpy(data, self->Data.data() + self->Pos, n);
    self->Pos += n;
    return int(n);
}

Bytes EncodeGif(const GifFile& file)
{
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteToBytes, &error);
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = MakeMap(file.GlobalTable);
    EGifPutScreenDesc(gif, file.Width, file.Height, 8, 0, global);
    GifFreeMapObject(global);
    for (const GifPicture& p : file.Pictures)
        PutPicture(gif, p);
    EGifCloseFile(gif, &error);
    // The signature is replaced after the close, once giflib has written everything; Version must
    // hold at least six characters.
    std::memcpy(out.data(), file.Version.data(), 6);
    return out;
}

std::vector<uint32_t> GiflibDecode(const Bytes& gif, int& width, int& height)
{
    TGIFREADER reader(gif);
    GifFileType* file = reader.File();
    if (!file || DGifSlurp(file) != GIF_OK || file->ImageCount < 1)
        throw std::runtime_error("giflib cannot read the test picture");
    width = file->SWidth;
    height = file->SHeight;
    // The fill cannot be mistaken for a colour, whose top byte is zero.
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0xFFFFFFFF);
    const SavedImage& image = file->SavedImages[0];
    const GifImageDesc& d = image.ImageDesc;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : file->SColorMap;
    for (int y = 0; y < d.Height; y++)
        for (int x = 0; x < d.Width; x++) {
            int sx = d.Left + x, sy = d.Top + y;
            if (sx >= width || sy >= height)
                continue;
            int index = image.RasterBits[y * d.Width + x];
            GifColorType c = index < map->ColorCount ? map->Colors[index] : GifColorType{0, 0, 0};
            pixels[size_t(sy) * size_t(width) + size_t(sx)] = uint32_t(c.Red) << 16 | c.Green << 8 | c.Blue;
        }
    return pixels;
}

} // namespace qz7test
