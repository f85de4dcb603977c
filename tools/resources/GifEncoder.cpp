// GIF encoding as GIF89a lays a file out: header, logical screen, global
// colour table, a graphic control extension when a colour is transparent, one
// image descriptor and the LZW data in sub-blocks of at most 255 bytes.

#include "tools/resources/GifEncoder.h"

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

namespace carrowby::resources {
namespace {

constexpr int32_t MaxCodes = 4096;

// Packs variable-length codes least significant bit first.
class TBITWRITER {
public:
    explicit TBITWRITER(TBYTES& out) : Out(out) {}
    void Put(uint32_t code, int32_t bits)
    {
        Buffer |= uint64_t(code) << Count;
        Count += bits;
        while (Count >= 8) {
            Out.push_back(uint8_t(Buffer & 0xFF));
            Buffer >>= 8;
            Count -= 8;
        }
    }
    void Flush()
    {
        if (Count > 0)
            Out.push_back(uint8_t(Buffer & 0xFF));
        Buffer = 0;
        Count = 0;
    }

private:
    TBYTES& Out;
    uint64_t Buffer = 0;
    int32_t Count = 0;
};

// The string table as a trie: child[code][index] is the code of the string
// `code` followed by `index`, or 0 when there is none (0 is never a child,
// since codes below the clear code are the single indices).
class TLZWTABLE {
public:
    void Reset() { std::fill(Child.begin(), Child.end(), 0); }
    uint16_t Find(int32_t code, uint8_t index) const { return Child[size_t(code) * 256 + index]; }
    void Add(int32_t code, uint8_t index, int32_t newCode)
    {
        Child[size_t(code) * 256 + index] = uint16_t(newCode);
    }

private:
    std::vector<uint16_t> Child = std::vector<uint16_t>(size_t(MaxCodes) * 256, 0);
};

void PutWord(TBYTES& out, int32_t v)
{
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t((v >> 8) & 0xFF));
}

int32_t TableBits(size_t colours)
{
    int32_t bits = 1;
    while ((size_t(1) << bits) < colours)
        bits++;
    return bits;
}

void PutSubBlocks(TBYTES& out, const TBYTES& data)
{
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        out.push_back(uint8_t(n));
        out.insert(out.end(), data.begin() + ptrdiff_t(at), data.begin() + ptrdiff_t(at + n));
    }
    out.push_back(0);
}

void CheckPicture(const TINDEXEDPICTURE& p)
{
    if (p.Width <= 0 || p.Height <= 0 || p.Width > 0xFFFF || p.Height > 0xFFFF ||
        p.Indices.size() != size_t(p.Width) * size_t(p.Height))
        throw std::invalid_argument("GIF picture: size and indices disagree");
    if (p.Colours.empty() || p.Colours.size() > 256 || p.Transparent >= int32_t(p.Colours.size()))
        throw std::invalid_argument("GIF picture: bad colour table");
    for (uint8_t i : p.Indices)
        if (i >= p.Colours.size())
            throw std::invalid_argument("GIF picture: index outside the colour table");
}

} // namespace

TBYTES EncodeLZW(const std::vector<uint8_t>& indices, int32_t minCodeSize)
{
    TBYTES out;
    TBITWRITER bits(out);
    const int32_t clear = 1 << minCodeSize;
    const int32_t end = clear + 1;
    auto table = std::make_unique<TLZWTABLE>();
    int32_t codeSize = minCodeSize + 1;
    int32_t last = end; // the highest code in use
    bits.Put(uint32_t(clear), codeSize);
    if (indices.empty()) {
        bits.Put(uint32_t(end), codeSize);
        bits.Flush();
        return out;
    }
    int32_t current = indices[0];
    for (size_t i = 1; i < indices.size(); i++) {
        const uint8_t next = indices[i];
        const uint16_t found = table->Find(current, next);
        if (found != 0) {
            current = found;
            continue;
        }
        bits.Put(uint32_t(current), codeSize);
        table->Add(current, next, ++last);
        // The decoder widens its codes once its table reaches the next power
        // of two, one code later than this side adds the entry.
        if (last >= (1 << codeSize) && codeSize < 12)
            codeSize++;
        if (last == MaxCodes - 1) {
            bits.Put(uint32_t(clear), codeSize);
            table->Reset();
            codeSize = minCodeSize + 1;
            last = end;
        }
        current = next;
    }
    bits.Put(uint32_t(current), codeSize);
    bits.Put(uint32_t(end), codeSize);
    bits.Flush();
    return out;
}

TBYTES EncodeGIF(const TINDEXEDPICTURE& picture)
{
    CheckPicture(picture);
    const int32_t bits = TableBits(picture.Colours.size());
    TBYTES out = {'G', 'I', 'F', '8', '9', 'a'};
    PutWord(out, picture.Width);
    PutWord(out, picture.Height);
    out.push_back(uint8_t(0x80 | (bits - 1) << 4 | (bits - 1)));
    out.push_back(0); // background index
    out.push_back(0); // no aspect ratio
    for (int32_t i = 0; i < (1 << bits); i++) {
        const qz7::TRGB c = i < int32_t(picture.Colours.size()) ? picture.Colours[size_t(i)] : qz7::TRGB{};
        out.insert(out.end(), {c.R, c.G, c.B});
    }
    if (picture.Transparent >= 0)
        out.insert(out.end(), {0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, uint8_t(picture.Transparent), 0x00});
    out.push_back(0x2C);
    PutWord(out, 0);
    PutWord(out, 0);
    PutWord(out, picture.Width);
    PutWord(out, picture.Height);
    out.push_back(0); // no local table, not interlaced
    const int32_t minCodeSize = std::max(2, bits);
    out.push_back(uint8_t(minCodeSize));
    PutSubBlocks(out, EncodeLZW(picture.Indices, minCodeSize));
    out.push_back(0x3B);
    return out;
}

} // namespace carrowby::resources
