#pragma once
// The decoded-picture plane the readers fill before the pixels go into an
// image, and the size check its storage waits for. The readers read their
// files through TBYTEREADER (lib/data/ByteReader.h).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "lib/image/Image.h"

namespace qz7 {

// Whether a picture size from a file is one an image can take (each side
// within MaxImageSide). A reader's work buffers are sized only after this
// check, so that a crafted header cannot make a decoder allocate gigabytes.
inline bool PictureSizeFits(int64_t width, int64_t height)
{
    return width >= 0 && height >= 0 && width <= MaxImageSide && height <= MaxImageSide;
}

// A decoded picture before it is written into an image: row-major samples and,
// per row, the span of columns the decoder wrote (MinX > MaxX when none), so
// that pixels the data never reached keep what the image held.
template <class T> struct TDECODEDPLANE {
    int32_t Width = 0;
    int32_t Height = 0;
    std::unique_ptr<T[]> Samples;
    T* External = nullptr;
    std::vector<int32_t> MinX;
    std::vector<int32_t> MaxX;

    // False when the size is out of range or cannot be allocated.
    bool Allocate(int32_t width, int32_t height)
    {
        if (!PictureSizeFits(width, height))
            return false;
        Width = width;
        Height = height;
        try {
            Samples = std::make_unique_for_overwrite<T[]>(size_t(width) * size_t(height) + 1);
        } catch (const std::bad_alloc&) {
            return false;
        }
        MinX.assign(size_t(height), width);
        MaxX.assign(size_t(height), -1);
        return true;
    }
    // Uses the caller's storage of width x height samples, row after row,
    // instead of owning some (a decoder can then write straight into an image).
    bool Attach(T* storage, int32_t width, int32_t height)
    {
        if (!storage || !PictureSizeFits(width, height))
            return false;
        Width = width;
        Height = height;
        External = storage;
        MinX.assign(size_t(height), width);
        MaxX.assign(size_t(height), -1);
        return true;
    }
    T* Row(int32_t y) { return Base() + size_t(y) * size_t(Width); }
    const T* Row(int32_t y) const { return Base() + size_t(y) * size_t(Width); }
    // Records that columns x1..x2 of row y hold decoded samples.
    void Mark(int32_t y, int32_t x1, int32_t x2)
    {
        if (x1 < MinX[size_t(y)])
            MinX[size_t(y)] = x1;
        if (x2 > MaxX[size_t(y)])
            MaxX[size_t(y)] = x2;
    }
    T* Base() const { return External ? External : Samples.get(); }
};

} // namespace qz7
