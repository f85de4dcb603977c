// The GIF reader: the decoded picture of GifDecoder.cpp written into an image
// of the display's format, with the file's transparent colour as its key.

#include <algorithm>
#include <cstdint>

#include <unistd.h>

#include "lib/core/Errors.h"
#include "lib/core/Helpers.h"
#include "lib/core/SafeFile.h"
#include "lib/image/GifDecoder.h"
#include "lib/image/Readers.h"

namespace qz7 {
namespace {

void ToNatives(const TIMAGE& image, const TGIFCOLOR* colours, uint32_t* natives)
{
    for (int32_t i = 0; i < 256; i++)
        natives[i] = image.RGBToNative(colours[i].R, colours[i].G, colours[i].B);
}

void WritePlane(TIMAGE& image, const TDECODEDPLANE<uint8_t>& plane, const uint32_t* table)
{
    for (int32_t y = 0; y < plane.Height; y++) {
        int32_t x1 = plane.MinX[size_t(y)];
        int32_t x2 = plane.MaxX[size_t(y)];
        if (x1 <= x2)
            image.WriteRowIndexed(x1, y, plane.Row(y) + x1, x2 - x1 + 1, table);
    }
}

} // namespace

void DecodeGIF(TMEMORY& data, TIMAGE& image, int32_t pictureNumber)
{
    auto gif = std::make_unique<TGIFDECODE>();
    DecodeGifStream(data.Address, size_t(std::max(data.Size, 0)), pictureNumber, *gif);
    if (!gif->SignatureOk)
        RaiseLibraryError("Invalid GIF signature [gifsig: '" +
                              EscapeControlBytes(std::string_view(gif->Header, 6)) + "']",
                          errUnknown);
    // A screen larger than any image can be is left undecoded (the image
    // keeps its size of 0 x 0): the GIF reader reports no error but its
    // signature's.
    if (gif->TooLarge)
        RaisePictureTooLarge(gif->ScreenWidth, gif->ScreenHeight);
    if (!gif->SizeOk)
        return;
    image.Reformat(gif->ScreenWidth, gif->ScreenHeight);
    uint32_t global[256];
    ToNatives(image, gif->Global, global);
    for (int32_t i = 0; i < gif->GlobalCount; i++)
        image.Palette.SetEntry(i, global[i]);
    uint32_t table[256];
    ToNatives(image, gif->Picture, table);
    WritePlane(image, gif->Plane, table);
    if (gif->HasTransparent) {
        image.SetImageFlag(ifColorKey, true);
        image.SetColorKey(global[gif->TransparentIndex]);
    }
}

bool IsGIFFile(const std::string& fileName)
{
    // Looked into only as a regular file opened without waiting, as every
    // file the library reads.
    int64_t size = 0;
    int fd = -1;
    try {
        fd = OpenInputFile(fileName, INT64_MAX, size);
    } catch (const EQZ7FILEERROR&) {
        return false;
    }
    char head[3] = {};
    const bool gif = read(fd, head, 3) == 3 && head[0] == 'G' && head[1] == 'I' && head[2] == 'F';
    close(fd);
    return gif;
}

void LoadGIFFile(const std::string& fileName, TIMAGE& image)
{
    TMEMORY block;
    block.LoadFromFile(fileName);
    DecodeGIF(block, image, 1);
}

} // namespace qz7
