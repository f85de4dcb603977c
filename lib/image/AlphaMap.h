#pragma once
// A plane of per-pixel weights of 1, 4 or 8 bits: glyphs, soft shapes, masks.
//
// Weights read as 0..255: an 8-bit weight as it is, a 4-bit weight n as
// n * 16, a 1-bit weight as 0 or 0xFF. Pixel (x, y) is at byte
// y * BytesPerLine + (x * Depth) / 8; in 4-bit maps an even x uses the high
// nibble, in 1-bit maps the most significant bit is the leftmost pixel.
// Coordinates at or beyond the size repeat the map to the right and downwards.

#include <cstdint>

#include "lib/core/Qz7Class.h"
#include "lib/data/Memory.h"

namespace qz7 {

class TALPHAMAP : public TQZCLASS {
public:
    // Create: a map of owned storage filled with 0. A depth other than 1, 4 or 8
    // raises errUnknown; storage that cannot be had raises errOutOfMemory.
    TALPHAMAP(int32_t width, int32_t height, int32_t depth);
    // CreateOnBuffer: the same checks, but the weights live in the caller's
    // buffer of DataSize bytes, which the map neither copies nor frees.
    TALPHAMAP(int32_t width, int32_t height, int32_t depth, void* buffer);
    ~TALPHAMAP() override;
    TALPHAMAP(const TALPHAMAP&) = delete;
    TALPHAMAP& operator=(const TALPHAMAP&) = delete;

    int32_t GetAlpha(int32_t x, int32_t y) const;
    void SetAlpha(int32_t x, int32_t y, int32_t value);
    void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value);
    void Fill(int32_t value);
    // Each weight w becomes 255 - w, stored back at the map's depth.
    void Invert(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

    // Start of row y (0 <= y < Height) of the weights.
    const uint8_t* Row(int32_t y) const { return Data.Address + static_cast<intptr_t>(y) * BytesPerLine; }

    TMEMORY Data;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Depth = 0;
    int32_t BytesPerLine = 0;
    int32_t DataSize = 0;

private:
    void SetSize(int32_t width, int32_t height, int32_t depth);
    // Reduces a coordinate into 0..size-1 (the map repeats).
    static int32_t Wrap(int32_t v, int32_t size);
};

} // namespace qz7
