// The JPEG reader: the decoded picture of JpegDecoder.cpp written into an
// image of the display's format.

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "lib/image/JpegDecoder.h"
#include "lib/image/Readers.h"

namespace qz7 {

void DecodeJPEG(TMEMORY& data, TIMAGE& image)
{
    int32_t position = data.Position;
    auto jpeg = std::make_unique<TJPEGDECODE>();
    DecodeJpegStream(data.Address, size_t(std::max(data.Size, 0)), *jpeg);
    data.Position = position;
    // The JPEG reader raises no error: a frame larger than any image can be
    // is left undecoded, and the image keeps its size of 0 x 0.
    if (!jpeg->FrameFound || !jpeg->SizeOk)
        return;
    image.Reformat(jpeg->Width, jpeg->Height);
    const TDECODEDPLANE<uint32_t>& plane = jpeg->Plane;
    for (int32_t y = 0; y < plane.Height; y++) {
        int32_t x1 = plane.MinX[size_t(y)], x2 = plane.MaxX[size_t(y)];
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
