#pragma once
// The bounded reader that every image reader reads its file through, and the
// decoded-picture plane the readers fill before the pixels go into an image.
//
// The reader never leaves its byte span: a read past the end gives zero bytes
// and sets the end flag, so no input can make a decoder read outside its data.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "lib/image/Image.h"

namespace qz7 {

class TBYTEREADER {
public:
    TBYTEREADER(const uint8_t* data, size_t size) : Data(data), Length(data ? size : 0) {}

    uint8_t Byte()
    {
        if (Pos < Length)
            return Data[Pos++];
        Ended = true;
        Pos++;
        return 0;
    }
    uint16_t WordLE()
    {
        uint16_t lo = Byte();
        return uint16_t(lo | Byte() << 8);
    }
    uint16_t WordBE()
    {
        uint16_t hi = Byte();
        return uint16_t(hi << 8 | Byte());
    }
    uint32_t DWordLE()
    {
        uint32_t lo = WordLE();
        return lo | uint32_t(WordLE()) << 16;
    }
    // Copies count bytes; the part beyond the data is zero-filled.
    void Read(void* destination, size_t count)
    {
        auto* out = static_cast<uint8_t*>(destination);
        size_t have = Available() < count ? Available() : count;
        if (have)
            std::memcpy(out, Data + Pos, have);
        if (have < count) {
            std::memset(out + have, 0, count - have);
            Ended = true;
        }
        Pos += count;
    }
    void Skip(size_t n) { Pos += n; }
    void Seek(size_t p) { Pos = p; }
    // Steps back n bytes (never before the start).
    void Back(size_t n) { Pos = Pos > n ? Pos - n : 0; }

    size_t Position() const { return Pos; }
    size_t Size() const { return Length; }
    size_t Available() const { return Pos < Length ? Length - Pos : 0; }
    // True once the position has reached the end of the data.
    bool AtEnd() const { return Pos >= Length; }
    // True once a read asked for bytes beyond the end.
    bool Ended = false;
    const uint8_t* Start() const { return Data; }

private:
    const uint8_t* Data;
    size_t Length;
    size_t Pos = 0;
};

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
    void MarkAll()
    {
        for (int32_t y = 0; y < Height; y++)
            Mark(y, 0, Width - 1);
    }
};

} // namespace qz7
