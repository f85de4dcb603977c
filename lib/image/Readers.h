#pragma once
// The image file readers and the BMP writer.
//
// These functions are implemented by the reader sources of this folder
// (Gif*, Jpeg*, Pcx*, Ico*, Bmp*). The file dispatch of TIMAGE
// (CreateFromFile, CreateFromGIFData, SaveBMP) calls them. Each decoder works
// on the whole file held in a memory block, reads it only through the block's
// bounded operations and sizes the image with TIMAGE::Reformat once it knows
// the picture's size.
//
// Limits. A small file must never buy large work or memory, so every reader
// holds to these, checked where the values enter:
//   - Each side of a picture is at most MaxImageSide (16384) pixels. A larger
//     GIF screen or JPEG frame is left undecoded (the image keeps 0 x 0); a
//     larger PCX or BMP raises errOutOfMemory when the image is sized.
//   - A picture's area is at most MaxPixelsPerByte (4096) pixels per byte of
//     the file plus FreePixels (one megapixel). No GIF, JPEG, PCX, ICO or BMP
//     encodes more densely than that (an LZW code or a run-length pair
//     reaches a few thousand pixels at most), so a larger area is a crafted
//     header: it is refused with errOutOfMemory before anything is
//     allocated, and the caller gets no image.
//   - A JPEG is read for at most MaxJpegScans (256) scans, and a progressive
//     scan that does not continue the ones before it (T.81 G.1.1.1.1: each
//     coefficient first coded once, then refined one bit at a time from Ah
//     to Al = Ah - 1) is damaged data: the decode ends there with what was
//     decoded.
//   - Storage of the picture that the data never reaches (rows cut short,
//     depths a reader does not convert) is zero.

#include <cstdint>
#include <string>

#include "lib/data/Memory.h"
#include "lib/image/Image.h"

namespace qz7 {

inline constexpr int64_t MaxPixelsPerByte = 4096;
inline constexpr int64_t FreePixels = int64_t(1) << 20;
inline constexpr int32_t MaxJpegScans = 256;

// Whether a picture of width x height can come from fileSize bytes of data
// (the area limit above). Negative sizes never fit.
inline bool PictureAreaFits(int64_t width, int64_t height, int64_t fileSize)
{
    if (width < 0 || height < 0 || fileSize < 0)
        return false;
    return width * height <= MaxPixelsPerByte * fileSize + FreePixels;
}
// Refuses a picture outside the area limit: errOutOfMemory, naming its size.
[[noreturn]] void RaisePictureTooLarge(int64_t width, int64_t height);
// Raises as above unless the picture fits its data.
inline void CheckPictureArea(int64_t width, int64_t height, int64_t fileSize)
{
    if (!PictureAreaFits(width, height, fileSize))
        RaisePictureTooLarge(width, height);
}

// GIF87a / GIF89a: decodes picture pictureNumber (counting from 1).
void DecodeGIF(TMEMORY& data, TIMAGE& image, int32_t pictureNumber);
bool IsGIFFile(const std::string& fileName);
void LoadGIFFile(const std::string& fileName, TIMAGE& image);

// JPEG (ITU-T T.81, JFIF colours). Restores the block's read position.
void DecodeJPEG(TMEMORY& data, TIMAGE& image);
bool IsJPEGName(const std::string& fileName);
void LoadJPEGFile(const std::string& fileName, TIMAGE& image);

// ZSoft PCX.
void DecodePCX(TMEMORY& data, TIMAGE& image);

// Windows icon and cursor resources: decodes directory entry entryNumber (from 1).
void DecodeIcon(TMEMORY& data, TIMAGE& image, int32_t entryNumber);

// Windows BMP: false when the variant is not supported (nothing decoded then).
bool DecodeBMP(TMEMORY& data, TIMAGE& image);
// An uncompressed 24-bit BMP of the image; false when the block cannot be
// sized. The rows of the 32-bit and 5:6:5 formats are taken straight from the
// pixel storage; with reference set every pixel goes through the palette
// instead (the plain path that the fast rows are held to).
bool EncodeBMP(TIMAGE& image, TMEMORY& data, bool reference = false);

} // namespace qz7
