#include "lib/data/Compressor.h"

#include <cstdio>
#include <cstring>

namespace qz7 {
namespace {

constexpr uint8_t Magic[8] = {'Q', 'Z', '7', '_', 'L', 'Z', 'R', 'W'};
constexpr int32_t WindowMask = LzWindowSize - 1;
constexpr int32_t Threshold = 2; // matches of this length or shorter are sent as literals
// A stream item of two bytes yields at most 18 bytes, so no stream decodes to
// more than nine times its length; a header that promises more is false.
constexpr int64_t MaxExpansion = 9;

// ---------------------------------------------------------------------------
// Header

struct THEADER {
    bool Valid;
    int32_t PlainSize;
};

THEADER ReadHeader(const TMEMORY& source)
{
    if (!TCOMPRESSOR::IsCompressed(source))
        return {false, 0};
    const auto size = static_cast<int32_t>(source.GetDWord(12));
    const int64_t streamLength = int64_t(source.Size) - CompressedHeaderSize;
    if (size < 0 || size > streamLength * MaxExpansion)
        return {false, 0};
    return {true, size};
}

void CopyBlock(const TMEMORY& source, TMEMORY& destination)
{
    if (&source == &destination)
        return;
    if (destination.SetSize(source.Size))
        source.ReadAt(destination.Address, 0, source.Size);
}

// ---------------------------------------------------------------------------
// Decoding

// The fast decoder writes straight into the output and uses the output itself
// as the window: window position p, read while the write position is r, holds
// the byte produced d = ((r - p - 1) mod 4096) + 1 bytes earlier, or the
// window's initial zero when fewer bytes have been produced.
class TFASTDECODER {
public:
    TFASTDECODER(const uint8_t* in, int64_t inLength, uint8_t* out, int64_t outSize)
        : In(in), InEnd(in + inLength), Out(out), OutSize(outSize)
    {
    }

    // False when the stream would produce more than OutSize bytes.
    bool Run()
    {
        while (In < InEnd) {
            unsigned flags = *In++;
            for (int bit = 0; bit < 8; ++bit, flags >>= 1) {
                if ((flags & 1) != 0 ? !Literal() : !Match())
                    return !Overflow;
            }
        }
        return true;
    }

    int64_t Produced() const { return Done; }

private:
    // Each returns false to stop: at the end of the input or on overflow.
    bool Literal()
    {
        if (In >= InEnd)
            return false;
        if (Done >= OutSize)
            return !(Overflow = true);
        Out[Done++] = *In++;
        return true;
    }

    bool Match()
    {
        if (InEnd - In < 2) {
            In = InEnd;
            return false;
        }
        const int32_t b0 = In[0], b1 = In[1];
        In += 2;
        const int32_t position = b0 | (b1 & 0xF0) << 4;
        const int32_t length = (b1 & 0x0F) + 3;
        if (Done + length > OutSize)
            return !(Overflow = true);
        const int32_t r = static_cast<int32_t>((LzFirstPosition + Done) & WindowMask);
        const int64_t distance = ((r - position - 1) & WindowMask) + 1;
        uint8_t* out = Out + Done;
        if (distance >= length && Done >= distance)
            std::memcpy(out, out - distance, static_cast<size_t>(length));
        else
            CopySlowly(out, distance, length);
        Done += length;
        return true;
    }

    // An overlapping match, or one that reaches back into the zeroed window.
    void CopySlowly(uint8_t* out, int64_t distance, int32_t length) const
    {
        for (int32_t k = 0; k < length; ++k)
            out[k] = Done + k >= distance ? out[k - distance] : 0;
    }

    const uint8_t* In;
    const uint8_t* InEnd;
    uint8_t* Out;
    int64_t OutSize;
    int64_t Done = 0;
    bool Overflow = false;
};

// Decodes the stream of a checked source into destination, sized to the
// header's size. False, destination holding a copy of source, when the stream
// does not produce exactly that many bytes.
bool DecodeInto(const TMEMORY& source, int32_t plainSize, TMEMORY& destination)
{
    TMEMORY decoded;
    if (!decoded.SetSize(plainSize)) {
        CopyBlock(source, destination);
        return false;
    }
    TFASTDECODER decoder(source.Address + CompressedHeaderSize, source.Size - CompressedHeaderSize,
                         decoded.Address, plainSize);
    if (!decoder.Run() || decoder.Produced() != plainSize) {
        CopyBlock(source, destination);
        return false;
    }
    destination.Swap(decoded);
    destination.Position = 0;
    return true;
}

// ---------------------------------------------------------------------------
// Encoding: greedy LZSS with binary search trees of window strings. Node
// indices are window positions; Nil marks a missing child. The trees are
// keyed by a string's first two bytes rather than its first: every coded
// match is at least three bytes long, so the longest match found is the same,
// while each tree holds a small share of the window. A parent above Nil names
// the root slot Nil + 1 + key.

constexpr int32_t Nil = LzWindowSize;
constexpr int32_t KeyCount = 65536;
constexpr int32_t DeepSearch = 30;

// The encoder's working storage: the window, its first 17 bytes mirrored
// behind its end so that string comparisons can run past position 4095, and
// the match trees.
struct TLZTREE {
    uint8_t Text[LzWindowSize + LzMaxMatch - 1];
    uint16_t Left[Nil + 1];
    uint16_t Right[Nil + 1];
    uint32_t Parent[Nil + 1];
    uint16_t Roots[KeyCount];
    int32_t MatchPosition;
    int32_t MatchLength;
};

class TLZENCODER {
public:
    using TSPACE = TLZTREE;

    TLZENCODER(TSPACE& w, const uint8_t* in, int32_t inLength, uint8_t* out, int32_t outCapacity)
        : W(w), In(in), InLength(inLength), Out(out), OutCapacity(outCapacity)
    {
    }

    // False when the coded stream would not fit the output.
    bool Run();
    int32_t CodedLength() const { return OutLength; }

private:
    void Reset();
    int32_t Compare(int32_t r, int32_t p, bool& larger) const;
    void Insert(int32_t r);
    // The link that holds child in parent: a root slot or a child field.
    uint16_t& ChildSlot(uint32_t parent, int32_t child)
    {
        if (parent > uint32_t(Nil))
            return W.Roots[parent - Nil - 1];
        return W.Right[parent] == child ? W.Right[parent] : W.Left[parent];
    }
    void Delete(int32_t p);
    void RotateUp(int32_t x);
    void Splay(int32_t x);
    void EmitLiteral(uint8_t value);
    void EmitMatch(int32_t position, int32_t length);
    void EndItem();
    void FlushGroup();
    int NextByte() { return InPos < InLength ? In[InPos++] : -1; }

    TSPACE& W;
    const uint8_t* In;
    int32_t InLength;
    int32_t InPos = 0;
    uint8_t* Out;
    int32_t OutCapacity;
    int32_t OutLength = 0;
    bool Overflow = false;
    uint8_t Group[1 + 2 * 8];
    int32_t GroupLength = 1;
    unsigned Mask = 1;
};

void TLZENCODER::Reset()
{
    std::memset(W.Text, 0, sizeof W.Text);
    for (int32_t i = 0; i <= Nil; ++i) {
        W.Left[i] = Nil;
        W.Right[i] = Nil;
        W.Parent[i] = Nil;
    }
    for (uint16_t& root : W.Roots)
        root = Nil;
    Group[0] = 0;
}

// Length of the common prefix of the strings at r and p, up to 18. Both
// share their first two bytes, being in the same tree, so bytes 2..17 are
// compared as two 8-byte words; larger tells whether the string at r sorts
// after the one at p.
int32_t TLZENCODER::Compare(int32_t r, int32_t p, bool& larger) const
{
    const uint8_t* a = W.Text + r;
    const uint8_t* b = W.Text + p;
    for (int32_t i = 2; i < LzMaxMatch; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) {
            // Little-endian words: the lowest differing byte comes first in
            // the string, and byte-swapped words compare in string order.
            larger = __builtin_bswap64(x) > __builtin_bswap64(y);
            return i + __builtin_ctzll(x ^ y) / 8;
        }
    }
    larger = true;
    return LzMaxMatch;
}

void TLZENCODER::Insert(int32_t r)
{
    const uint32_t key = W.Text[r] | uint32_t(W.Text[r + 1]) << 8;
    W.Left[r] = W.Right[r] = Nil;
    uint32_t p = Nil + 1 + key;
    uint16_t* next = &W.Roots[key];
    int32_t best = 0, bestPosition = 0, visited = 0;
    for (;;) {
        if (*next == Nil) {
            *next = static_cast<uint16_t>(r);
            W.Parent[r] = p;
            W.MatchLength = best;
            W.MatchPosition = bestPosition;
            if (visited >= DeepSearch)
                Splay(r);
            return;
        }
        p = *next;
        ++visited;
        bool larger;
        const int32_t i = Compare(r, int32_t(p), larger);
        if (i > best) {
            best = i;
            bestPosition = int32_t(p);
            if (i >= LzMaxMatch)
                break;
        }
        next = (larger ? W.Right : W.Left) + p;
    }
    W.MatchLength = best;
    W.MatchPosition = bestPosition;
    // The new string equals the one at p in all 18 bytes: it takes p's place,
    // and p, the older copy, leaves the tree.
    W.Parent[r] = W.Parent[p];
    W.Left[r] = W.Left[p];
    W.Right[r] = W.Right[p];
    W.Parent[W.Left[p]] = static_cast<uint16_t>(r);
    W.Parent[W.Right[p]] = static_cast<uint16_t>(r);
    ChildSlot(W.Parent[p], int32_t(p)) = static_cast<uint16_t>(r);
    W.Parent[p] = Nil;
}

void TLZENCODER::Delete(int32_t p)
{
    if (W.Parent[p] == Nil)
        return;
    int32_t q;
    if (W.Right[p] == Nil) {
        q = W.Left[p];
    } else if (W.Left[p] == Nil) {
        q = W.Right[p];
    } else {
        // Replace p by its in-order predecessor q.
        q = W.Left[p];
        if (W.Right[q] != Nil) {
            do
                q = W.Right[q];
            while (W.Right[q] != Nil);
            W.Right[W.Parent[q]] = W.Left[q];
            W.Parent[W.Left[q]] = W.Parent[q];
            W.Left[q] = W.Left[p];
            W.Parent[W.Left[p]] = static_cast<uint16_t>(q);
        }
        W.Right[q] = W.Right[p];
        W.Parent[W.Right[p]] = static_cast<uint16_t>(q);
    }
    W.Parent[q] = W.Parent[p];
    ChildSlot(W.Parent[p], p) = static_cast<uint16_t>(q);
    W.Parent[p] = Nil;
}

// One rotation that lifts node x above its parent, keeping the tree's order.
void TLZENCODER::RotateUp(int32_t x)
{
    const int32_t y = int32_t(W.Parent[x]);
    const uint32_t g = W.Parent[y];
    if (W.Left[y] == x) {
        W.Left[y] = W.Right[x];
        W.Parent[W.Right[x]] = static_cast<uint16_t>(y);
        W.Right[x] = static_cast<uint16_t>(y);
    } else {
        W.Right[y] = W.Left[x];
        W.Parent[W.Left[x]] = static_cast<uint16_t>(y);
        W.Left[x] = static_cast<uint16_t>(y);
    }
    W.Parent[y] = uint32_t(x);
    W.Parent[x] = g;
    ChildSlot(g, y) = static_cast<uint16_t>(x);
}

// Brings x to the root of its tree by splay steps, which roughly halves the
// depth of every node on the way.
void TLZENCODER::Splay(int32_t x)
{
    while (W.Parent[x] < uint32_t(Nil)) {
        const int32_t y = int32_t(W.Parent[x]);
        const uint32_t g = W.Parent[y];
        if (g > uint32_t(Nil)) {
            RotateUp(x);
        } else if ((W.Left[g] == y) == (W.Left[y] == x)) {
            RotateUp(y);
            RotateUp(x);
        } else {
            RotateUp(x);
            RotateUp(x);
        }
    }
}

void TLZENCODER::EmitLiteral(uint8_t value)
{
    Group[0] |= static_cast<uint8_t>(Mask);
    Group[GroupLength++] = value;
    EndItem();
}

void TLZENCODER::EmitMatch(int32_t position, int32_t length)
{
    Group[GroupLength++] = static_cast<uint8_t>(position);
    Group[GroupLength++] = static_cast<uint8_t>(((position >> 4) & 0xF0) | (length - (Threshold + 1)));
    EndItem();
}

void TLZENCODER::EndItem()
{
    Mask <<= 1;
    if (Mask == 0x100)
        FlushGroup();
}

void TLZENCODER::FlushGroup()
{
    if (GroupLength > 1 && !Overflow) {
        if (OutLength + GroupLength > OutCapacity) {
            Overflow = true;
        } else {
            std::memcpy(Out + OutLength, Group, static_cast<size_t>(GroupLength));
            OutLength += GroupLength;
        }
    }
    Group[0] = 0;
    GroupLength = 1;
    Mask = 1;
}

bool TLZENCODER::Run()
{
    Reset();
    int32_t s = 0;
    int32_t r = LzFirstPosition;
    int32_t len = 0;
    for (int c; len < LzMaxMatch && (c = NextByte()) >= 0; ++len)
        W.Text[r + len] = static_cast<uint8_t>(c);
    if (len == 0)
        return true;
    for (int32_t i = 1; i <= LzMaxMatch; ++i)
        Insert(r - i);
    Insert(r);
    while (len > 0 && !Overflow) {
        int32_t matched = W.MatchLength > len ? len : W.MatchLength;
        if (matched <= Threshold) {
            matched = 1;
            EmitLiteral(W.Text[r]);
        } else {
            EmitMatch(W.MatchPosition, matched);
        }
        int32_t i = 0;
        for (int c; i < matched && (c = NextByte()) >= 0; ++i) {
            Delete(s);
            W.Text[s] = static_cast<uint8_t>(c);
            if (s < LzMaxMatch - 1)
                W.Text[s + LzWindowSize] = static_cast<uint8_t>(c);
            s = (s + 1) & WindowMask;
            r = (r + 1) & WindowMask;
            Insert(r);
        }
        for (; i < matched; ++i) {
            Delete(s);
            s = (s + 1) & WindowMask;
            r = (r + 1) & WindowMask;
            if (--len > 0)
                Insert(r);
        }
    }
    FlushGroup();
    return !Overflow;
}

} // namespace

struct TCOMPRESSOR::TWORKSPACE : TLZTREE {};

TCOMPRESSOR::TCOMPRESSOR() = default;

TCOMPRESSOR::~TCOMPRESSOR() = default;

bool TCOMPRESSOR::IsCompressed(const TMEMORY& block)
{
    return block.Size >= CompressedHeaderSize && std::memcmp(block.Address, Magic, sizeof Magic) == 0;
}

bool TCOMPRESSOR::IsCompressedFile(const std::string& fileName)
{
    std::FILE* f = std::fopen(fileName.c_str(), "rb");
    if (f == nullptr)
        return false;
    uint8_t start[sizeof Magic];
    const bool ok =
        std::fread(start, 1, sizeof start, f) == sizeof start && std::memcmp(start, Magic, sizeof Magic) == 0;
    std::fclose(f);
    return ok;
}

bool TCOMPRESSOR::Compress(const TMEMORY& source, TMEMORY& destination)
{
    if (int64_t(source.Size) + CompressedHeaderSize > INT32_MAX ||
        !Temp.SetSize(source.Size + CompressedHeaderSize)) {
        CopyBlock(source, destination);
        return false;
    }
    Temp.WriteAt(0, sizeof Magic, Magic);
    Temp.PutDWord(8, 0);
    Temp.PutDWord(12, static_cast<uint32_t>(source.Size));
    if (!Work)
        Work = std::make_unique<TWORKSPACE>(); // only encoding needs it
    TLZENCODER encoder(*Work, source.Address, source.Size, Temp.Address + CompressedHeaderSize, source.Size);
    const bool fits = encoder.Run();
    if (fits) {
        Temp.Resize(CompressedHeaderSize + encoder.CodedLength());
        destination.Swap(Temp);
        destination.Position = 0;
    } else {
        CopyBlock(source, destination);
    }
    Temp.Release();
    return fits;
}

bool TCOMPRESSOR::Decompress(const TMEMORY& source, TMEMORY& destination)
{
    const THEADER header = ReadHeader(source);
    if (!header.Valid) {
        CopyBlock(source, destination);
        return false;
    }
    return DecodeInto(source, header.PlainSize, destination);
}

bool DecompressReference(const TMEMORY& source, TMEMORY& destination)
{
    const THEADER header = ReadHeader(source);
    TMEMORY decoded;
    if (!header.Valid || !decoded.SetSize(header.PlainSize)) {
        CopyBlock(source, destination);
        return false;
    }
    uint8_t window[LzWindowSize] = {};
    int32_t r = LzFirstPosition;
    int32_t done = 0;
    bool overflow = false;
    auto put = [&](uint8_t value) {
        if (done >= header.PlainSize) {
            overflow = true;
            return;
        }
        decoded.Address[done++] = value;
        window[r] = value;
        r = (r + 1) & WindowMask;
    };
    int32_t at = CompressedHeaderSize;
    while (at < source.Size && !overflow) {
        const uint8_t flags = source.GetByte(at++);
        for (int bit = 0; bit < 8 && at < source.Size && !overflow; ++bit) {
            if ((flags >> bit & 1) != 0) {
                put(source.GetByte(at++));
            } else if (at + 1 < source.Size) {
                const int32_t b0 = source.GetByte(at), b1 = source.GetByte(at + 1);
                at += 2;
                const int32_t p = b0 | (b1 & 0xF0) << 4;
                const int32_t n = (b1 & 0x0F) + 3;
                if (done + n > header.PlainSize)
                    overflow = true;
                for (int32_t k = 0; k < n && !overflow; ++k)
                    put(window[(p + k) & WindowMask]);
            } else {
                at = source.Size;
            }
        }
    }
    if (overflow || done != header.PlainSize) {
        CopyBlock(source, destination);
        return false;
    }
    destination.Swap(decoded);
    destination.Position = 0;
    return true;
}

} // namespace qz7
