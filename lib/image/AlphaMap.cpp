/*
 * Packs weights of 1, 4 or 8 bits into rows of whole bytes and converts them to and from the
 * 0..255 scale. Both constructors run SetSize first, because the storage is sized or attached by
 * the DataSize it works out. After that every access goes through GetAlpha and SetAlpha, which
 * share the wrapping and the byte address; the rectangle operations are loops over these two.
 */
#include "lib/image/AlphaMap.h"

#include <string>

#include "lib/core/Errors.h"

namespace qz7 {

TALPHAMAP::TALPHAMAP(int32_t width, int32_t height, int32_t depth)
{
    SetSize(width, height, depth);
    if (!Data.SetSize(DataSize))
        RaiseLibraryError("Cannot allocate an alpha map of " + std::to_string(width) + " x " +
                              std::to_string(height) + " pixels",
                          errOutOfMemory);
    Data.Fill(0, DataSize, 0);
}

TALPHAMAP::TALPHAMAP(int32_t width, int32_t height, int32_t depth, void* buffer)
{
    SetSize(width, height, depth);
    Data.Attach(buffer, DataSize);
}

TALPHAMAP::~TALPHAMAP() = default;

void TALPHAMAP::SetSize(int32_t width, int32_t height, int32_t depth)
{
    Width = width;
    Height = height;
    Depth = depth;
    switch (depth) {
    case 8:
        BytesPerLine = width;
        break;
    case 4:
        // Rounds up to whole bytes, so 5 pixels take 3 bytes; the sum is 64-bit because the
        // largest width plus 1 would overflow.
        BytesPerLine = static_cast<int32_t>((int64_t(width) + 1) / 2);
        break;
    case 1:
        BytesPerLine = static_cast<int32_t>((int64_t(width) + 7) / 8);
        break;
    default:
        RaiseLibraryError("Illegal alpha map depth " + std::to_string(depth) +
                          "\nSupported depths are 1,4 or 8 bits");
    }
    // A negative or oversized map has no storage that could hold it; the
    // allocation then fails and reports that instead of wrapping the size.
    const int64_t size = int64_t(BytesPerLine) * height;
    DataSize = (width < 0 || height < 0 || size > INT32_MAX) ? -1 : static_cast<int32_t>(size);
    if (DataSize < 0)
        RaiseLibraryError("Cannot allocate an alpha map of " + std::to_string(width) + " x " +
                              std::to_string(height) + " pixels",
                          errOutOfMemory);
}

// Needs size above 0, which both callers check first. The remainder takes the sign of v, so -1 in
// a size of 8 gives -1 and then 7.
int32_t TALPHAMAP::Wrap(int32_t v, int32_t size)
{
    if (v >= 0 && v < size)
        return v;
    const int32_t r = v % size;
    return r < 0 ? r + size : r;
}

int32_t TALPHAMAP::GetAlpha(int32_t x, int32_t y) const
{
    if (Width <= 0 || Height <= 0)
        return 0;
    x = Wrap(x, Width);
    y = Wrap(y, Height);
    const uint8_t b = Data.Address[intptr_t(y) * BytesPerLine + (intptr_t(x) * Depth) / 8];
    switch (Depth) {
    case 8:
        return b;
    case 4:
        return (x & 1) ? (b & 0x0F) << 4 : (b & 0xF0);
    default:
        // Pixel x = 2 shifts by 5, which brings bit 5 down to bit 0.
        return (b >> (7 - (x & 7)) & 1) ? 0xFF : 0;
    }
}

void TALPHAMAP::SetAlpha(int32_t x, int32_t y, int32_t value)
{
    if (Width <= 0 || Height <= 0)
        return;
    x = Wrap(x, Width);
    y = Wrap(y, Height);
    uint8_t& b = Data.Address[intptr_t(y) * BytesPerLine + (intptr_t(x) * Depth) / 8];
    switch (Depth) {
    case 8:
        // Keeps the low 8 bits without clamping: 300 is stored as 44.
        b = static_cast<uint8_t>(value);
        break;
    case 4:
        // Only the upper four bits of value are kept and the neighbour's nibble stays: 0x9C is
        // stored as 9 and reads back as 0x90.
        if (x & 1)
            b = static_cast<uint8_t>((b & 0xF0) | ((value >> 4) & 0x0F));
        else
            b = static_cast<uint8_t>((value & 0xF0) | (b & 0x0F));
        break;
    default: {
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
        // The threshold lies between 127, which clears the bit, and 128, which sets it.
        b = static_cast<uint8_t>(value > 0x7F ? (b | bit) : (b & ~bit));
    }
    }
}

// Both corners are included, and an inverted rectangle writes nothing.
void TALPHAMAP::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value)
{
    for (int32_t y = y1; y <= y2; ++y)
        for (int32_t x = x1; x <= x2; ++x)
            SetAlpha(x, y, value);
}

void TALPHAMAP::Fill(int32_t value)
{
    FillRect(0, 0, Width - 1, Height - 1, value);
}

// In a 4-bit map, weight 3 reads as 48, becomes 207 and is stored as 12. A rectangle larger than
// the map reaches pixels again by wrapping, and a second visit turns them back.
void TALPHAMAP::Invert(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    for (int32_t y = y1; y <= y2; ++y)
        for (int32_t x = x1; x <= x2; ++x)
            SetAlpha(x, y, 255 - GetAlpha(x, y));
}

} // namespace qz7
