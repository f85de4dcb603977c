#include "lib/data/Compressor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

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
// Encoding: greedy LZSS. The coder sees the stream in straight positions: 18
// zero bytes, the strings of the initial window that take part in the search,
// then the source. Position q lies at window position (q + 4060) mod 4096.
// When the string at i is coded, the strings the search may use are those at
// the 4078 positions before i (the window less its look-ahead), and never one
// before the zeros.
//
// Every string is filed in two chains, newest first, one per key length:
// the strings that share a hash of their first 8 bytes, and those that share
// a hash of their first 3. A match of at least K bytes starts with the same K bytes as the string being
// coded, so the chain of that string's K-byte hash holds every such match. The search therefore walks the
// longest key's chain first; only when no match there reaches its key length does the longest match lie in a
// shorter chain. Walking a chain to its end (or to an 18-byte match) makes the found length the longest one
// in the window, as greedy coding demands, while only the position that starts the next item needs a search
// at all.
//
// Among equally long matches the search keeps the newest it meets, and the stream records the choice, so
// packages written earlier decode to the same bytes only if every later search makes the same one. The
// plain walk below visits every string of a chain and is the definition of that choice; the fast walk
// skips strings only where it can prove that none of them is longer than the best match so far, and so
// finds the same match at a fraction of the cost on pictures, whose flat areas fill a chain with thousands
// of strings of one colour.

constexpr int32_t ZeroPrefix = LzMaxMatch;      // the initial window's strings
constexpr int32_t SearchSpan = LzFirstPosition; // 4078 strings before the current one
constexpr int32_t KeyLengths[] = {8, 3};        // longest first
constexpr int32_t ChainCount = int32_t(std::size(KeyLengths));
static_assert(KeyLengths[ChainCount - 1] == Threshold + 1, "the last chain holds every match");
constexpr int32_t HashBits = 14;
constexpr int32_t HashSize = 1 << HashBits;
constexpr int32_t NoString = -1;
// The straight view of the stream passes through a buffer: the 4096 bytes
// before the current position, 256 KiB of fresh input, and zeroed room
// behind the last byte for word-wide reads past it.
constexpr int32_t InputChunk = 262144;
constexpr int32_t History = LzWindowSize;
constexpr int32_t ReadMargin = 64;
constexpr int32_t BufferSize = History + InputChunk + ReadMargin;
constexpr int32_t MaxSourceMargin = ZeroPrefix + ReadMargin + CompressedHeaderSize;

// The longest period the fast walk skips across. A skip over a stretch of
// period d is sound for a chain of key length K when K >= d - 1 (see
// PeriodJump); 4 suits the 3-byte chain and covers grey, 16-bit, 24-bit and
// 32-bit pixels.
constexpr int32_t MaxPeriod = 4;
static_assert(MaxPeriod <= Threshold + 2, "every chain's key is long enough for the skip");
// The fast walk looks for a periodic stretch after this many strings in a row
// that could not beat the best match.
constexpr int32_t MissesBeforeJump = 8;

struct TLZCHAINS {
    int32_t Head[ChainCount][HashSize];
    int32_t Next[ChainCount][LzWindowSize]; // the older string of the same chain
    uint8_t Buffer[BufferSize];
};

inline uint64_t Load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The first length bytes (1..8) of the word at p.
inline uint64_t Prefix(const uint8_t* p, int32_t length)
{
    return Load64(p) & (~uint64_t(0) >> (64 - 8 * length));
}

// Hash of the first length (1..16) bytes at p.
inline uint32_t KeyHash(int32_t length, const uint8_t* p)
{
    constexpr uint64_t Golden = 0x9E3779B97F4A7C15ull;
    constexpr uint64_t Other = 0xC2B2AE3D27D4EB4Full;
    const uint64_t key = length <= 8 ? Prefix(p, length) * Golden
                                     : Load64(p) * Golden ^ (Prefix(p + 8, length - 8) + 1) * Other;
    return uint32_t(key >> (64 - HashBits));
}

// Length of the common prefix of a and b, at most limit (3..18). Both may be
// read 18 bytes far.
inline int32_t CommonLength(const uint8_t* a, const uint8_t* b, int32_t limit)
{
    int32_t n;
    if (uint64_t x = Load64(a) ^ Load64(b))
        n = __builtin_ctzll(x) / 8;
    else if (uint64_t y = Load64(a + 8) ^ Load64(b + 8))
        n = 8 + __builtin_ctzll(y) / 8;
    else
        n = a[16] != b[16] ? 16 : a[17] != b[17] ? 17 : 18;
    return n < limit ? n : limit;
}

class TLZENCODER {
public:
    using TSPACE = TLZCHAINS;

    TLZENCODER(TSPACE& w, bool plain, const uint8_t* in, int32_t inLength, uint8_t* out, int32_t outCapacity)
        : W(w), Plain(plain), In(in), InLength(inLength), Out(out), OutCapacity(outCapacity)
    {
    }

    // False when the coded stream would not fit the output.
    bool Run();
    int32_t CodedLength() const { return OutLength; }

private:
    void Reset();
    void Refill(int32_t current);
    const uint8_t* At(int32_t q) const { return W.Buffer + (q - Base); }
    void HashAll(int32_t q);
    void Insert(int32_t q);
    void Search(int32_t i, int32_t limit);
    bool AnyMatch(int32_t i) const;
    bool WalkChain(int chain, int32_t i, int32_t goal);
    bool WalkChainFast(int chain, int32_t i, int32_t goal);
    int32_t PeriodJump(int32_t key, int32_t q, int32_t n, int32_t oldest) const;
    int32_t PeriodStart(int32_t y, int32_t d, int32_t oldest) const;
    void EmitLiteral(uint8_t value);
    void EmitMatch(int32_t position, int32_t length);
    void EndItem();
    void FlushGroup();

    TSPACE& W;
    bool Plain; // walk every chain to its end, the reference for the fast walk
    const uint8_t* In;
    int32_t InLength;
    int32_t InPos = 0;    // source bytes copied into the buffer
    int32_t Base = 0;     // the straight position of Buffer[0]
    int32_t Buffered = 0; // straight positions below this are in the buffer
    int32_t End = 0;      // straight end of the stream
    int32_t MatchPosition = 0;
    int32_t MatchLength = 0;
    uint32_t Hash[ChainCount] = {};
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
    for (auto& head : W.Head)
        std::fill(std::begin(head), std::end(head), NoString);
    std::memset(W.Buffer, 0, ZeroPrefix);
    Base = 0;
    Buffered = ZeroPrefix;
    End = ZeroPrefix + InLength;
    Group[0] = 0;
    Refill(ZeroPrefix);
}

// Keeps the 4096 bytes before current and appends fresh input, so that at
// least ReadMargin readable bytes follow every position an item may reach;
// behind the stream's last byte the buffer reads as zeros.
void TLZENCODER::Refill(int32_t current)
{
    const int32_t keep = current - History > Base ? current - History : Base;
    std::memmove(W.Buffer, At(keep), size_t(Buffered - keep));
    Base = keep;
    const int32_t room = BufferSize - ReadMargin - (Buffered - Base);
    const int32_t take = InLength - InPos < room ? InLength - InPos : room;
    if (take > 0) // an empty source has no address
        std::memcpy(W.Buffer + (Buffered - Base), In + InPos, size_t(take));
    InPos += take;
    Buffered += take;
    std::memset(W.Buffer + (Buffered - Base), 0, size_t(ReadMargin));
}

void TLZENCODER::HashAll(int32_t q)
{
    for (int chain = 0; chain < ChainCount; ++chain)
        Hash[chain] = KeyHash(KeyLengths[chain], At(q));
}

// Files the string at q, whose hashes are in Hash, in its chains.
void TLZENCODER::Insert(int32_t q)
{
    for (int chain = 0; chain < ChainCount; ++chain) {
        int32_t& head = W.Head[chain][Hash[chain]];
        W.Next[chain][q & (LzWindowSize - 1)] = head;
        head = q;
    }
}

// Walks one chain from its newest string, keeping the longest match; true
// when the match reached goal, which no other string can beat. This is the
// plain walk, which the fast one must agree with.
bool TLZENCODER::WalkChain(int chain, int32_t i, int32_t goal)
{
    const int32_t oldest = std::max(i - SearchSpan, 0);
    const uint8_t* here = At(i);
    int32_t best = MatchLength;
    for (int32_t q = W.Head[chain][Hash[chain]]; q >= oldest; q = W.Next[chain][q & (LzWindowSize - 1)]) {
        const uint8_t* there = At(q);
        if (there[best] != here[best]) // cannot be longer than the best so far
            continue;
        const int32_t n = CommonLength(there, here, goal);
        if (n > best) {
            best = n;
            MatchPosition = q;
            if (best >= goal)
                break;
        }
    }
    MatchLength = best;
    return best >= goal;
}

// Where a stretch of period d that is known to hold from y on begins: the
// smallest y' <= y with byte[x] == byte[x + d] for every x from y' to y, or
// NoString when the stretch reaches back to oldest. Eight bytes at a time, as
// a flat area may be thousands of bytes long.
int32_t TLZENCODER::PeriodStart(int32_t y, int32_t d, int32_t oldest) const
{
    while (y - 8 >= oldest) {
        if (const uint64_t diff = Load64(At(y - 8)) ^ Load64(At(y - 8 + d)))
            return y - __builtin_clzll(diff) / 8; // the highest differing byte ends the stretch
        y -= 8;
    }
    for (; y > oldest; --y)
        if (*At(y - 1) != *At(y - 1 + d))
            return y;
    return NoString;
}

// The string at q shares exactly n bytes (key <= n < goal, and n no more than
// the best match) with the string being coded, here. When the bytes from
// q - d to q + n repeat with a period d, every string q - d, q - 2d, ... of
// that stretch agrees with q on n + 1 bytes and so shares exactly n bytes
// with here too: none is longer. Strings of the stretch at other phases
// differ from q in their first key bytes when d is the shortest period that
// holds there and key >= d - 1 (two equal key-byte strings at phases t apart
// would give the stretch the period gcd(d, t) < d), so they are not in the
// chain or, as hash collisions, shorter than key. The whole stretch back to
// its start may thus be skipped. Returns the oldest string of q's phase in
// the stretch, whose chain successor the walk goes on with; q itself when no
// short period holds; NoString when the stretch reaches past the search.
int32_t TLZENCODER::PeriodJump(int32_t key, int32_t q, int32_t n, int32_t oldest) const
{
    const uint8_t* there = At(q);
    for (int32_t d = 1; d <= MaxPeriod && d <= key + 1; ++d) {
        if (q - d < oldest || CommonLength(there - d, there, LzMaxMatch) <= n)
            continue;
        const int32_t start = PeriodStart(q - d, d, oldest);
        return start == NoString ? NoString : q - (q - start) / d * d;
    }
    return q;
}

// The walk of the plain one, but a run of strings that cannot beat the best
// match is checked for a periodic stretch, which PeriodJump passes over.
bool TLZENCODER::WalkChainFast(int chain, int32_t i, int32_t goal)
{
    const int32_t key = KeyLengths[chain];
    const int32_t oldest = std::max(i - SearchSpan, 0);
    const uint8_t* here = At(i);
    int32_t best = MatchLength;
    int32_t misses = 0;
    for (int32_t q = W.Head[chain][Hash[chain]]; q >= oldest; q = W.Next[chain][q & (LzWindowSize - 1)]) {
        const uint8_t* there = At(q);
        if (there[best] != here[best]) {
            if (++misses < MissesBeforeJump)
                continue;
            misses = 0;
            const int32_t n = CommonLength(there, here, goal);
            if (n >= key) {
                q = PeriodJump(key, q, n, oldest);
                if (q < oldest)
                    break;
            }
            continue;
        }
        const int32_t n = CommonLength(there, here, goal);
        if (n > best) {
            best = n;
            MatchPosition = q;
            if (best >= goal)
                break;
        }
    }
    MatchLength = best;
    return best >= goal;
}

// True when some string of the search shares the first three bytes of the
// string at i. Every match of the longer chains does too, so without one the
// next item is a literal; this settles most positions of data that does not
// compress after a glance at a chain or two.
bool TLZENCODER::AnyMatch(int32_t i) const
{
    constexpr int chain = ChainCount - 1; // the 3-byte chain
    const int32_t oldest = std::max(i - SearchSpan, 0);
    const uint32_t here = Load32(At(i)) & 0xFFFFFF;
    for (int32_t q = W.Head[chain][Hash[chain]]; q >= oldest; q = W.Next[chain][q & (LzWindowSize - 1)])
        if ((Load32(At(q)) & 0xFFFFFF) == here)
            return true;
    return false;
}

// Finds the longest match of the string at i, at most limit bytes long,
// leaving the string's hashes in Hash.
void TLZENCODER::Search(int32_t i, int32_t limit)
{
    HashAll(i);
    MatchLength = 0;
    MatchPosition = 0;
    if (limit <= Threshold || !AnyMatch(i))
        return;
    int32_t goal = limit;
    for (int chain = 0; chain < ChainCount; ++chain) {
        const int32_t key = KeyLengths[chain];
        if (limit < key)
            continue;
        if (MatchLength >= goal || (Plain ? WalkChain(chain, i, goal) : WalkChainFast(chain, i, goal)) ||
            MatchLength >= key)
            return;
        goal = key - 1; // the longest match is shorter than this chain's key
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
    for (int32_t q = 0; q < ZeroPrefix; ++q) {
        HashAll(q);
        Insert(q);
    }
    for (int32_t i = ZeroPrefix; i < End && !Overflow;) {
        if (i + LzMaxMatch + ReadMargin / 2 > Buffered && InPos < InLength)
            Refill(i);
        const int32_t limit = End - i < LzMaxMatch ? End - i : LzMaxMatch;
        Search(i, limit);
        int32_t matched = MatchLength;
        if (matched <= Threshold) {
            matched = 1;
            EmitLiteral(*At(i));
        } else {
            EmitMatch((MatchPosition + LzFirstPosition - ZeroPrefix) & WindowMask, matched);
        }
        Insert(i);
        for (const int32_t next = i + matched; ++i < next;) {
            HashAll(i);
            Insert(i);
        }
    }
    FlushGroup();
    return !Overflow;
}

// Codes source into temp behind the header, then hands it to destination;
// a plain copy of source when the coded stream would not be smaller. plain
// chooses the plain chain walk.
bool EncodeInto(TLZCHAINS& work, bool plain, TMEMORY& temp, const TMEMORY& source, TMEMORY& destination)
{
    // The encoder counts positions past the source's end in 32 bits: the
    // zeros before it and the read margin behind it.
    if (int64_t(source.Size) + MaxSourceMargin > INT32_MAX ||
        !temp.SetSize(source.Size + CompressedHeaderSize)) {
        CopyBlock(source, destination);
        return false;
    }
    temp.WriteAt(0, sizeof Magic, Magic);
    temp.PutDWord(8, 0);
    temp.PutDWord(12, static_cast<uint32_t>(source.Size));
    TLZENCODER encoder(work, plain, source.Address, source.Size, temp.Address + CompressedHeaderSize,
                       source.Size);
    // The block is shrunk to the coded length; a shrink that fails would hand
    // out the uncoded tail, so it fails the compression as an overflow does.
    const bool fits = encoder.Run() && temp.Resize(CompressedHeaderSize + encoder.CodedLength());
    if (fits) {
        destination.Swap(temp);
        destination.Position = 0;
    } else {
        CopyBlock(source, destination);
    }
    temp.Release();
    return fits;
}

} // namespace

struct TCOMPRESSOR::TWORKSPACE : TLZCHAINS {};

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
    if (!Work)
        Work = std::make_unique_for_overwrite<TWORKSPACE>(); // only encoding needs it; Reset prepares it
    return EncodeInto(*Work, false, Temp, source, destination);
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

bool CompressReference(const TMEMORY& source, TMEMORY& destination)
{
    const auto work = std::make_unique_for_overwrite<TLZCHAINS>();
    TMEMORY temp;
    return EncodeInto(*work, true, temp, source, destination);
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
