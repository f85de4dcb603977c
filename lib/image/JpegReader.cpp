// The JPEG reader: the decoded picture of JpegDecoder.cpp written into an
// image of the display's format.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

#include "lib/image/JpegDecoder.h"
#include "lib/image/Readers.h"

namespace qz7 {

void DecodeJPEG(TMEMORY& data, TIMAGE& image)
{
    const int32_t position = data.Position;
    auto jpeg = std::make_unique<TJPEGDECODE>();
    // The image is sized at the frame header. In the 32-bit format a native
    // pixel is 0x00RRGGBB, so the decoder writes straight into the image;
    // other formats take the decoded rows converted afterwards.
    // The image stays locked while the decoder writes into it.
    std::optional<TLOCK> direct;
    TJPEGOPTIONS options;
    options.Target = [&image, &direct](int32_t width, int32_t height) -> uint32_t* {
        // The JPEG reader raises no error: a frame larger than any image can
        // be is left undecoded, and the image keeps its size of 0 x 0.
        if (!PictureSizeFits(width, height))
            return nullptr;
        image.Reformat(width, height);
        if (image.Palette.FormatCode != FormatCode32 || image.BytesPerPixel != 4 ||
            image.Pitch != 4 * width || width == 0 || height == 0)
            return nullptr;
        direct.emplace(image);
        return reinterpret_cast<uint32_t*>(image.PixelAddress(0, 0));
    };
    DecodeJpegStream(data.Address, size_t(std::max(data.Size, 0)), *jpeg, options);
    data.Position = position;
    if (jpeg->TooLarge)
        RaisePictureTooLarge(jpeg->Width, jpeg->Height);
    if (direct) {
        direct.reset();
        image.MarkChanged(0, 0, image.Width - 1, image.Height - 1);
        return;
    }
    if (!jpeg->FrameFound || !jpeg->SizeOk)
        return;
    const TDECODEDPLANE<uint32_t>& plane = jpeg->Plane;
    for (int32_t y = 0; y < plane.Height; y++) {
        const int32_t x1 = plane.MinX[size_t(y)], x2 = plane.MaxX[size_t(y)];
        if (x1 <= x2)
            image.WriteRowBGR(x1, y, reinterpret_cast<const uint8_t*>(plane.Row(y) + x1), x2 - x1 + 1, 4);
    }
}

bool IsJPEGName(const std::string& fileName)
{
    std::error_code error;
    if (fileName.size() < 4 || !std::filesystem::is_regular_file(fileName, error))
        return false;
    std::string ending = fileName.substr(fileName.size() - 4);
    for (char& c : ending)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return ending == ".JPG";
}

void LoadJPEGFile(const std::string& fileName, TIMAGE& image)
{
    TMEMORY block;
    block.LoadFromFile(fileName);
    DecodeJPEG(block, image);
}

} // namespace qz7
