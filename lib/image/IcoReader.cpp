// The icon and cursor reader (Windows ICO/CUR resources): 1-, 4-, 8- and
// 24-bit entries, uncompressed or run-length encoded, with their AND masks
// turned into the image's colour key.

#include <algorithm>
#include <random>
#include <vector>

#include "lib/data/ByteReader.h"
#include "lib/image/BitmapInfo.h"
#include "lib/image/Readers.h"

namespace qz7 {
namespace {

struct TICONENTRY {
    int32_t Width = 0;
    int32_t Height = 0;
    uint32_t Offset = 0;
};

struct TBITMAPINFO {
    int32_t BitCount = 0;
    uint32_t Compression = 0;
    uint32_t ColorsUsed = 0;
};

// ICONDIR, the file's header: a reserved word, the type (1 icon, 2 cursor)
// and the number of entries that follow it.
constexpr size_t DirType = 2;
constexpr size_t DirCount = 4;
constexpr size_t DirSize = 6;

// ICONDIRENTRY, one per image. The colour count, planes, bit count and size
// are not used: the image's own information header says what it holds.
constexpr size_t EntryWidth = 0;  // a byte
constexpr size_t EntryHeight = 1; // a byte
constexpr size_t EntryImageOffset = 12;
constexpr size_t EntrySize = 16;

TBITMAPINFO ReadInfoHeader(TBYTEREADER& r)
{
    const TBYTEREADER h = r.Record(bitmap::InfoHeaderSize);
    TBITMAPINFO info;
    info.BitCount = h.WordLEAt(bitmap::InfoBitCount);
    info.Compression = h.DWordLEAt(bitmap::InfoCompression);
    info.ColorsUsed = h.DWordLEAt(bitmap::InfoColoursUsed);
    if (info.BitCount == 0)
        info.BitCount = 24;
    return info;
}

// The colour table of a 1- to 8-bit entry. With an explicit count of used
// colours the entries also become the image's palette entries.
void ReadColorTable(TBYTEREADER& r, const TBITMAPINFO& info, TIMAGE& image, uint32_t* table)
{
    std::fill(table, table + 256, image.RGBToNative(0, 0, 0));
    if (info.BitCount < 1 || info.BitCount > 8)
        return;
    uint32_t count = info.ColorsUsed ? info.ColorsUsed : 1u << info.BitCount;
    uint32_t kept = std::min(count, 256u);
    for (uint32_t i = 0; i < kept; i++) {
        uint8_t bgra[4];
        r.Read(bgra, 4);
        table[i] = image.RGBToNative(bgra[2], bgra[1], bgra[0]);
        if (info.ColorsUsed)
            image.Palette.SetEntry(int32_t(i), table[i]);
    }
    r.Skip(size_t(count - kept) * 4);
}

// Run-length decoding of one row (8-bit, or 4-bit on nibbles). Output past
// the row is dropped. False when the picture ends here.
bool DecodeRleRow(TBYTEREADER& r, uint8_t* row, int32_t rowLength, bool nibbles)
{
    int32_t n = 0; // samples written (bytes, or nibbles for 4 bits)
    const int32_t limit = nibbles ? 2 * rowLength : rowLength;
    auto put = [&](uint8_t v) {
        if (n < limit) {
            if (!nibbles)
                row[n] = v;
            else if (n & 1)
                row[n >> 1] = uint8_t((row[n >> 1] & 0xF0) | (v & 0x0F));
            else
                row[n >> 1] = uint8_t((row[n >> 1] & 0x0F) | v << 4);
        }
        n++;
    };
    while (!r.AtEnd()) {
        int32_t count = r.Byte();
        uint8_t value = r.Byte();
        if (count > 0) {
            for (int32_t i = 0; i < count; i++)
                put(nibbles ? uint8_t(i & 1 ? value & 0x0F : value >> 4) : value);
        } else if (value == 0) {
            return true;
        } else if (value == 1) {
            return false;
        } else if (value == 2) {
            r.Skip(2);
        } else {
            int32_t bytes = nibbles ? (value + 1) / 2 : value;
            std::vector<uint8_t> run(static_cast<size_t>(bytes));
            r.Read(run.data(), run.size());
            for (int32_t i = 0; i < value; i++)
                put(nibbles ? uint8_t(i & 1 ? run[size_t(i >> 1)] & 0x0F : run[size_t(i >> 1)] >> 4)
                            : run[size_t(i)]);
            if (bytes & 1)
                r.Skip(1);
        }
    }
    return false;
}

void ConvertRow(TIMAGE& image, const TBITMAPINFO& info, int32_t y, int32_t width, const uint8_t* row,
                const uint32_t* table, std::vector<uint32_t>& natives)
{
    switch (info.BitCount) {
    case 24:
        image.WriteRowBGR(0, y, row, width, 3);
        return;
    case 8:
        for (int32_t x = 0; x < width; x++)
            natives[size_t(x)] = table[row[x]];
        break;
    case 4:
        for (int32_t x = 0; x < width; x++)
            natives[size_t(x)] = table[x & 1 ? row[x >> 1] & 0x0F : row[x >> 1] >> 4];
        break;
    case 1:
        for (int32_t x = 0; x < width; x++)
            natives[size_t(x)] = table[row[x >> 3] >> (7 - (x & 7)) & 1];
        break;
    default:
        return;
    }
    image.WriteRowNative(0, y, natives.data(), width);
}

// A key colour that no pixel of the picture has: random colours first, then
// every colour in turn, so that the search ends even when a small format has
// no colour left (the last colour tried is then taken).
uint32_t ChooseKey(TIMAGE& image)
{
    std::vector<uint32_t> used;
    used.reserve(size_t(image.Width) * size_t(image.Height));
    {
        TLOCK lock(image);
        for (int32_t y = 0; y < image.Height; y++)
            for (int32_t x = 0; x < image.Width; x++)
                used.push_back(image.ReadNative(image.PixelAddress(x, y)) & NativeMask);
    }
    std::sort(used.begin(), used.end());
    auto unused = [&used](uint32_t native) {
        return !std::binary_search(used.begin(), used.end(), native & NativeMask);
    };
    std::minstd_rand random(0x51CE);
    uint32_t key = 0;
    for (int32_t attempt = 0; attempt < 4096; attempt++) {
        uint32_t rgb = uint32_t(random()) & 0xFFFFFF;
        key = image.RGBToNative(rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF);
        if (unused(key))
            return key;
    }
    for (uint32_t rgb = 0; rgb <= 0xFFFFFF; rgb++) {
        key = image.RGBToNative(rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF);
        if (unused(key))
            return key;
    }
    return key;
}

void ApplyMask(TBYTEREADER& r, TIMAGE& image, uint32_t key)
{
    const int32_t maskLength = (image.Width + 31) / 32 * 4;
    std::vector<uint8_t> mask(static_cast<size_t>(maskLength));
    for (int32_t i = 0; i < image.Height && !r.AtEnd(); i++) {
        const int32_t y = image.Height - 1 - i;
        r.Read(mask.data(), mask.size());
        for (int32_t x = 0; x < image.Width; x++)
            if (mask[size_t(x >> 3)] >> (7 - (x & 7)) & 1)
                image.PutPixel(x, y, key);
    }
}

} // namespace

void DecodeIcon(TMEMORY& data, TIMAGE& image, int32_t entryNumber)
{
    TBYTEREADER r(data);
    const TBYTEREADER dir = r.Record(DirSize);
    const int32_t type = dir.WordLEAt(DirType);
    const int32_t count = dir.WordLEAt(DirCount);
    if (type != 1 && type != 2) {
        image.SetImageFlag(ifColorKey, true);
        return;
    }
    if (entryNumber < 1 || count < entryNumber)
        return;
    TICONENTRY entry;
    for (int32_t i = 1; i <= entryNumber; i++) {
        const TBYTEREADER e = r.Record(EntrySize);
        entry.Width = e.ByteAt(EntryWidth);
        entry.Height = e.ByteAt(EntryHeight);
        entry.Offset = e.DWordLEAt(EntryImageOffset);
    }
    // An entry whose bitmap lies outside the file has nothing to decode.
    if (uint64_t(entry.Offset) + bitmap::InfoHeaderSize > r.Size())
        return;
    r.Seek(entry.Offset);
    const TBITMAPINFO info = ReadInfoHeader(r);
    // At most 255 x 255 pixels always fit; checked all the same, as every reader does.
    CheckPictureArea(entry.Width, entry.Height, int64_t(r.Size()));
    image.Reformat(entry.Width, entry.Height);
    const int32_t rowLength = ((info.BitCount * entry.Width + 7) / 8 + 3) / 4 * 4;
    uint32_t table[256];
    ReadColorTable(r, info, image, table);
    std::vector<uint8_t> row(size_t(rowLength) + 4);
    std::vector<uint32_t> natives(size_t(entry.Width) + 1);
    bool more = true;
    for (int32_t i = 0; i < entry.Height && more && !r.AtEnd(); i++) {
        const int32_t y = entry.Height - 1 - i;
        std::fill(row.begin(), row.end(), 0);
        if (info.Compression == 1 || info.Compression == 2)
            more = DecodeRleRow(r, row.data(), rowLength, info.Compression == 2);
        else
            r.Read(row.data(), size_t(rowLength));
        ConvertRow(image, info, y, entry.Width, row.data(), table, natives);
    }
    image.SetColorKey(ChooseKey(image));
    ApplyMask(r, image, image.ColorKey);
    image.SetImageFlag(ifColorKey, true);
}

} // namespace qz7
