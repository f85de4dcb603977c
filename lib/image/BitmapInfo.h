#pragma once
// The Windows bitmap headers that the BMP reader and writer and the icon
// reader share: the offsets of the fields of the BMP file header and of the
// BITMAPINFOHEADER (40 bytes) that follows it in a BMP file and starts every
// icon image.

#include <cstddef>

namespace qz7::bitmap {

// BITMAPFILEHEADER (14 bytes).
inline constexpr size_t FileSignature = 0; // "BM"
inline constexpr size_t FileSize = 2;
inline constexpr size_t FileDataOffset = 10; // where the rows start
inline constexpr size_t FileHeaderSize = 14;

// BITMAPINFOHEADER, from its own start.
inline constexpr size_t InfoSize = 0;
inline constexpr size_t InfoWidth = 4;
inline constexpr size_t InfoHeight = 8;
inline constexpr size_t InfoPlanes = 12;
inline constexpr size_t InfoBitCount = 14;
inline constexpr size_t InfoCompression = 16;
inline constexpr size_t InfoImageSize = 20;
inline constexpr size_t InfoColoursUsed = 32;
inline constexpr size_t InfoHeaderSize = 40;

} // namespace qz7::bitmap
