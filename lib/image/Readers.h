#pragma once
// The image file readers and the BMP writer.
//
// These functions are implemented by the reader sources of this folder
// (Gif*, Jpeg*, Pcx*, Ico*, Bmp*). The file dispatch of TIMAGE
// (CreateFromFile, CreateFromGIFData, SaveBMP) calls them. Each decoder works
// on the whole file held in a memory block, reads it only through the block's
// bounded operations and sizes the image with TIMAGE::Reformat once it knows
// the picture's size.

#include <cstdint>
#include <string>

#include "lib/data/Memory.h"
#include "lib/image/Image.h"

namespace qz7 {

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
// An uncompressed 24-bit BMP of the image; false when the block cannot be sized.
bool EncodeBMP(TIMAGE& image, TMEMORY& data);

} // namespace qz7
