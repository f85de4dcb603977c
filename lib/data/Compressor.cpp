#include "lib/data/Compressor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

#include <unistd.h>

#include "lib/core/SafeFile.h"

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
// plain search below walks every string of the two chains and is the definition of that choice (a match
// shorter than 8 bytes found as a hash collision in the 8-byte chain is kept over an equally long one of
// the 3-byte chain, for instance). The fast search finds the same match at a fraction of the cost: it
// skips strings only where it can prove that none of them is longer than the best match so far, which
// passes over the thousands of strings of one colour that a picture's flat areas put in a chain, and it
// files strings that start with three equal bytes, such as the zeros of binary data, in a third chain
// keyed by 6 bytes, which settles their matches of 6 and 7 bytes without walking the crowded 3-byte chain.

constexpr int32_t ZeroPrefix = LzMaxMatch;      // the initial window's strings
constexpr int32_t SearchSpan = LzFirstPosition; // 4078 strings before the current one
constexpr int32_t KeyLengths[] = {8, 6, 3};     // longest first
constexpr int32_t ChainCount = int32_t(std::size(KeyLengths));
static_assert(KeyLengths[ChainCount - 1] == Threshold + 1, "the last chain holds every match");
constexpr int EightChain = 0;
constexpr int SameStartChain = 1; // only the fast search walks it
constexpr int ThreeChain = 2;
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
constexpr int32_t MissesBeforeJump = 16;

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

constexpr uint64_t Golden = 0x9E3779B97F4A7C15ull;

// Hash of the first length (1..8) bytes of word, the 8 bytes at a string.
// The 8-byte chain's hash decides which hash collisions the search meets and
// so, through the choice among equally long matches, the bytes written: it
// stays as it is.
inline uint32_t WordHash(int32_t length, uint64_t word)
{
    return uint32_t((word & (~uint64_t(0) >> (64 - 8 * length))) * Golden >> (64 - HashBits));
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

// Whether the string whose first 8 bytes are word belongs to the 6-byte
// chain: its first three bytes are equal (zeros, white pixels, spaces), but
// not all eight. Those are the strings that crowd the 3-byte chain of binary
// data and pictures; strings of eight equal bytes are left out, as the 8-byte
// chain finds their matches.
inline bool InSameStartChain(uint64_t word)
{
    const uint64_t steps = word ^ (word >> 8);
    return (steps & 0xFFFF) == 0 && (steps & 0xFFFFFFFFFFFFFFull) != 0;
}

// Whether the 6-byte chain holds every match of 6 or 7 bytes of the string
// whose first 8 bytes are word, when it has no match of 8: such a match
// starts with the string's first 6 bytes, so with three equal bytes, and
// unless those 6 bytes are all equal it does not start with eight.
inline bool SameStartChainHoldsAll(uint64_t word)
{
    const uint64_t steps = word ^ (word >> 8);
    return (steps & 0xFFFF) == 0 && (steps & 0xFFFFFFFFFFull) != 0;
}

// The greedy coder. Plain selects the plain search, which walks the 8- and
// 3-byte chains to their ends; the fast one skips strings that cannot beat
// the best match and settles some matches in the 6-byte chain, and must find
// exactly the same ones.
template <bool Plain> class TLZENCODER {
public:
    using TSPACE = TLZCHAINS;

    TLZENCODER(TSPACE& w, const uint8_t* in, int32_t inLength, uint8_t* out, int32_t outCapacity)
        : W(w), In(in), InLength(inLength), Out(out), OutCapacity(outCapacity)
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
    void InsertRange(int32_t from, int32_t to);
    void Search(int32_t i, int32_t limit);
    bool AnyMatch(int32_t i) const;
    template <int Chain> bool Walk(int32_t i, int32_t goal);
    template <int Chain> bool WalkChain(int32_t i, int32_t goal);
    template <int Chain> bool WalkChainFast(int32_t i, int32_t goal);
    bool WalkSameStart(int32_t i, int32_t goal);
    template <int Chain> int32_t PeriodJump(int32_t q, int32_t n, int32_t oldest) const;
    int32_t PeriodStart(int32_t y, int32_t d, int32_t oldest) const;
    void EmitLiteral(uint8_t value);
    void EmitMatch(int32_t position, int32_t length);
    void EndItem();
    void FlushGroup();

    TSPACE& W;
    const uint8_t* In;
    int32_t InLength;
    int32_t InPos = 0;    // source bytes copied into the buffer
    int32_t Base = 0;     // the straight position of Buffer[0]
    int32_t Buffered = 0; // straight positions below this are in the buffer
    int32_t End = 0;      // straight end of the stream
    int32_t MatchPosition = 0;
    int32_t MatchLength = 0;
    uint32_t Hash[ChainCount] = {};
    bool SameStart = false; // the string whose hashes are in Hash belongs to the 6-byte chain
    uint8_t* Out;
    int32_t OutCapacity;
    int32_t OutLength = 0;
    bool Overflow = false;
    uint8_t Group[1 + 2 * 8];
    int32_t GroupLength = 1;
    unsigned Mask = 1;
};

template <bool Plain> void TLZENCODER<Plain>::Reset()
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
template <bool Plain> void TLZENCODER<Plain>::Refill(int32_t current)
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

template <bool Plain> void TLZENCODER<Plain>::HashAll(int32_t q)
{
    const uint64_t word = Load64(At(q));
    Hash[EightChain] = WordHash(8, word);
    Hash[SameStartChain] = WordHash(6, word);
    Hash[ThreeChain] = WordHash(3, word);
    SameStart = InSameStartChain(word);
}

// Files the string at q, whose hashes are in Hash, in its chains.
template <bool Plain> void TLZENCODER<Plain>::Insert(int32_t q)
{
    const int32_t slot = q & (LzWindowSize - 1);
    for (int chain : {EightChain, ThreeChain}) {
        int32_t& head = W.Head[chain][Hash[chain]];
        W.Next[chain][slot] = head;
        head = q;
    }
    if (SameStart) {
        int32_t& head = W.Head[SameStartChain][Hash[SameStartChain]];
        W.Next[SameStartChain][slot] = head;
        head = q;
    }
}

// Files the strings from..to-1, the rest of an item, which need no search.
// Inside a run of one byte value a string's first 8 bytes are those of the
// one before, which therefore heads both of its chains: neither hashes nor
// heads need reading, and such strings are never in the 6-byte chain.
template <bool Plain> void TLZENCODER<Plain>::InsertRange(int32_t from, int32_t to)
{
    // Locals, as the chains' stores could otherwise alias the encoder's fields.
    int32_t* const head8 = W.Head[EightChain];
    int32_t* const head6 = W.Head[SameStartChain];
    int32_t* const head3 = W.Head[ThreeChain];
    int32_t* const next8 = W.Next[EightChain];
    int32_t* const next6 = W.Next[SameStartChain];
    int32_t* const next3 = W.Next[ThreeChain];
    const uint8_t* at = At(from);
    uint64_t last = ~Load64(at); // the string before the first is not known here
    uint32_t h8 = 0, h3 = 0;
    for (int32_t q = from; q < to; ++q, ++at) {
        const uint64_t word = Load64(at);
        const int32_t slot = q & (LzWindowSize - 1);
        if (word == last) {
            // The run goes on while the byte 7 further is the run's byte too;
            // its strings' predecessors are filed a word at a time.
            const uint64_t ahead = Load64(at + 7) ^ (word & 0xFF) * 0x0101010101010101ull;
            int32_t count = ahead == 0 ? 8 : __builtin_ctzll(ahead) / 8;
            count = std::min(count, std::min(to - q, LzWindowSize - slot));
            for (int32_t k = 0; k < count; ++k) {
                next8[slot + k] = q - 1 + k;
                next3[slot + k] = q - 1 + k;
            }
            q += count - 1;
            at += count - 1;
            head8[h8] = q;
            head3[h3] = q;
            continue;
        }
        last = word;
        h8 = WordHash(8, word);
        h3 = WordHash(3, word);
        next8[slot] = head8[h8];
        head8[h8] = q;
        next3[slot] = head3[h3];
        head3[h3] = q;
        if (InSameStartChain(word)) {
            const uint32_t h6 = WordHash(6, word);
            next6[slot] = head6[h6];
            head6[h6] = q;
        }
    }
}

template <bool Plain> template <int Chain> bool TLZENCODER<Plain>::Walk(int32_t i, int32_t goal)
{
    if constexpr (Plain)
        return WalkChain<Chain>(i, goal);
    else
        return WalkChainFast<Chain>(i, goal);
}

// Walks one chain from its newest string, keeping the longest match; true
// when the match reached goal, which no other string can beat. This is the
// plain walk, which the fast one must agree with.
template <bool Plain> template <int Chain> bool TLZENCODER<Plain>::WalkChain(int32_t i, int32_t goal)
{
    const int32_t oldest = std::max(i - SearchSpan, 0);
    const uint8_t* here = At(i);
    int32_t best = MatchLength;
    for (int32_t q = W.Head[Chain][Hash[Chain]]; q >= oldest; q = W.Next[Chain][q & (LzWindowSize - 1)]) {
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
template <bool Plain> int32_t TLZENCODER<Plain>::PeriodStart(int32_t y, int32_t d, int32_t oldest) const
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
// That string starts with the same n + 1 bytes as q, so it is in q's chain:
// in the 6-byte chain too, as it would need 8 equal bytes to be left out,
// which would give q and here 6 equal bytes, and for such a string the
// 6-byte chain is not walked.
template <bool Plain> template <int Chain>
int32_t TLZENCODER<Plain>::PeriodJump(int32_t q, int32_t n, int32_t oldest) const
{
    constexpr int32_t key = KeyLengths[Chain];
    const uint8_t* there = At(q);
    for (int32_t d = 1; d <= MaxPeriod && d <= key + 1; ++d) {
        if (q - d < oldest || CommonLength(there - d, there, LzMaxMatch) <= n)
            continue;
        const int32_t start = PeriodStart(q - d, d, oldest);
        if (start == NoString)
            return NoString;
        return q - (q - start) / d * d;
    }
    return q;
}

// The walk of the plain one, but a run of strings that cannot beat the best
// match is checked for a periodic stretch, which PeriodJump passes over.
template <bool Plain> template <int Chain> bool TLZENCODER<Plain>::WalkChainFast(int32_t i, int32_t goal)
{
    constexpr int32_t key = KeyLengths[Chain];
    const int32_t oldest = std::max(i - SearchSpan, 0);
    const uint8_t* here = At(i);
    int32_t best = MatchLength;
    int32_t misses = 0;
    for (int32_t q = W.Head[Chain][Hash[Chain]]; q >= oldest; q = W.Next[Chain][q & (LzWindowSize - 1)]) {
        const uint8_t* there = At(q);
        if (there[best] != here[best]) {
            if (++misses < MissesBeforeJump)
                continue;
            misses = 0;
            const int32_t n = CommonLength(there, here, goal);
            if (n >= key) {
                q = PeriodJump<Chain>(q, n, oldest);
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

// The chain the plain search does not have settles matches of 6 and 7 bytes
// where SameStartChainHoldsAll allows, in a walk of strings that share 6
// bytes, where the 3-byte chain of binary data holds thousands of strings of
// zeros. It must not change what the plain search finds: a hash collision
// shorter than 6 bytes, which the plain search never meets, is not kept.
template <bool Plain> bool TLZENCODER<Plain>::WalkSameStart(int32_t i, int32_t goal)
{
    const int32_t kept = MatchLength, keptPosition = MatchPosition;
    const int32_t floor = std::max(kept, KeyLengths[SameStartChain] - 1);
    MatchLength = floor;
    const bool reached = WalkChainFast<SameStartChain>(i, goal);
    if (MatchLength == floor) {
        MatchLength = kept;
        MatchPosition = keptPosition;
    }
    return reached;
}

// True when some string of the search shares the first three bytes of the
// string at i. Every match of the longer chains does too, so without one the
// next item is a literal; this settles most positions of data that does not
// compress after a glance at a chain or two.
template <bool Plain> bool TLZENCODER<Plain>::AnyMatch(int32_t i) const
{
    const int32_t oldest = std::max(i - SearchSpan, 0);
    const uint32_t here = Load32(At(i)) & 0xFFFFFF;
    for (int32_t q = W.Head[ThreeChain][Hash[ThreeChain]]; q >= oldest;
         q = W.Next[ThreeChain][q & (LzWindowSize - 1)])
        if ((Load32(At(q)) & 0xFFFFFF) == here)
            return true;
    return false;
}

// Finds the longest match of the string at i, at most limit bytes long,
// leaving the string's hashes in Hash. A match of at least K bytes starts
// with the same K bytes as the string, so the chain of that string's K-byte
// hash holds every such match: the 8-byte chain settles matches of 8 bytes
// or more, and only without one is a shorter match looked for.
template <bool Plain> void TLZENCODER<Plain>::Search(int32_t i, int32_t limit)
{
    HashAll(i);
    MatchLength = 0;
    MatchPosition = 0;
    if (limit <= Threshold || !AnyMatch(i))
        return;
    int32_t goal = limit;
    if (limit >= KeyLengths[EightChain]) {
        if (Walk<EightChain>(i, goal) || MatchLength >= KeyLengths[EightChain])
            return;
        goal = KeyLengths[EightChain] - 1; // the longest match is shorter than 8 bytes
        if (!Plain && SameStartChainHoldsAll(Load64(At(i)))) {
            if (MatchLength >= goal || WalkSameStart(i, goal) || MatchLength >= KeyLengths[SameStartChain])
                return;
            goal = KeyLengths[SameStartChain] - 1;
        }
    }
    if (MatchLength < goal)
        Walk<ThreeChain>(i, goal);
}

template <bool Plain> void TLZENCODER<Plain>::EmitLiteral(uint8_t value)
{
    Group[0] |= static_cast<uint8_t>(Mask);
    Group[GroupLength++] = value;
    EndItem();
}

template <bool Plain> void TLZENCODER<Plain>::EmitMatch(int32_t position, int32_t length)
{
    Group[GroupLength++] = static_cast<uint8_t>(position);
    Group[GroupLength++] = static_cast<uint8_t>(((position >> 4) & 0xF0) | (length - (Threshold + 1)));
    EndItem();
}

template <bool Plain> void TLZENCODER<Plain>::EndItem()
{
    Mask <<= 1;
    if (Mask == 0x100)
        FlushGroup();
}

template <bool Plain> void TLZENCODER<Plain>::FlushGroup()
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

template <bool Plain> bool TLZENCODER<Plain>::Run()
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
        if constexpr (Plain) {
            // One string at a time, as the fast filing must agree with this.
            for (const int32_t next = i + matched; ++i < next;) {
                HashAll(i);
                Insert(i);
            }
        } else {
            InsertRange(i + 1, i + matched);
            i += matched;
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
    uint8_t* const out = temp.Address + CompressedHeaderSize;
    int32_t coded = 0;
    bool done = false;
    if (plain) {
        TLZENCODER<true> encoder(work, source.Address, source.Size, out, source.Size);
        done = encoder.Run();
        coded = encoder.CodedLength();
    } else {
        TLZENCODER<false> encoder(work, source.Address, source.Size, out, source.Size);
        done = encoder.Run();
        coded = encoder.CodedLength();
    }
    // The block is shrunk to the coded length; a shrink that fails would hand
    // out the uncoded tail, so it fails the compression as an overflow does.
    const bool fits = done && temp.Resize(CompressedHeaderSize + coded);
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
    // Only a regular file is looked into, opened without waiting: a FIFO
    // would hold the program in open() until a writer came.
    int64_t size = 0;
    int fd = -1;
    try {
        fd = OpenInputFile(fileName, INT64_MAX, size);
    } catch (const EQZ7FILEERROR&) {
        return false;
    }
    uint8_t start[sizeof Magic];
    const bool ok = read(fd, start, sizeof start) == ssize_t(sizeof start) &&
                    std::memcmp(start, Magic, sizeof Magic) == 0;
    close(fd);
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
