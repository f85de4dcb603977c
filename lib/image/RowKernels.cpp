#include "lib/image/RowKernels.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lib/image/PixelOps.h"

// Variants for the baseline processor and for AVX2, chosen at start-up.
#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define QZ7_ROW_LOOP __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef QZ7_ROW_LOOP
#define QZ7_ROW_LOOP
#endif

namespace qz7::kernels {

using namespace pixelops;

// The C library's wide-character fill stores 32-bit units and is tuned for
// every processor it runs on; where wchar_t has 32 bits it fills pixel rows.
void Fill32(uint32_t* d, int32_t n, uint32_t v)
{
    if constexpr (sizeof(wchar_t) == sizeof(uint32_t)) {
        std::wmemset(reinterpret_cast<wchar_t*>(d), static_cast<wchar_t>(v), size_t(n));
    } else {
        std::fill_n(d, n, v);
    }
}

// A 16-bit value is stored once on its own when the row does not start on a
// 32-bit boundary, then doubled into 32-bit stores, and once more for an odd
// pixel left at the end.
void Fill16(uint16_t* d, int32_t n, uint16_t v)
{
    if (n <= 0)
        return;
    if ((reinterpret_cast<uintptr_t>(d) & 2) != 0) {
        *d++ = v;
        --n;
    }
    Fill32(reinterpret_cast<uint32_t*>(d), n / 2, uint32_t(v) << 16 | v);
    if (n & 1)
        d[n - 1] = v;
}

// The key is compared at the pixels' own width: compared as a 32-bit value
// every pixel would be widened first, at twice or four times the work.
QZ7_ROW_LOOP void Keyed8(uint8_t* __restrict d, const uint8_t* __restrict s, int32_t n, uint32_t key)
{
    const uint8_t k = uint8_t(key);
    for (int32_t i = 0; i < n; ++i)
        d[i] = s[i] == k ? d[i] : s[i];
}

QZ7_ROW_LOOP void Keyed16(uint16_t* __restrict d, const uint16_t* __restrict s, int32_t n, uint32_t key)
{
    const uint16_t k = uint16_t(key);
    for (int32_t i = 0; i < n; ++i)
        d[i] = s[i] == k ? d[i] : s[i];
}

QZ7_ROW_LOOP void Keyed32(uint32_t* __restrict d, const uint32_t* __restrict s, int32_t n, uint32_t key)
{
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t v = s[i] & RGB32;
        d[i] = v == key ? d[i] : v;
    }
}

// The C library's copy, which picks the best way for the processor and the
// length; a copy of its own for short spans measured no faster.
void CopySpans(uint8_t* __restrict d, const uint8_t* __restrict data, const TSPAN* spans, int32_t n,
               int32_t from, int32_t bytesPerPixel)
{
    for (int32_t i = 0; i < n; ++i) {
        const size_t bytes = size_t(spans[i].Count) * size_t(bytesPerPixel);
        std::memcpy(d + size_t(spans[i].X - from) * size_t(bytesPerPixel), data, bytes);
        data += bytes;
    }
}

QZ7_ROW_LOOP void BlendConst32(uint32_t* __restrict d, int32_t n, uint32_t vrb, uint32_t vg, uint32_t inv)
{
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t p = d[i];
        d[i] = (((p & RB32) * inv + vrb) >> 8 & RB32) | (((p & G32) * inv + vg) >> 8 & G32);
    }
}

QZ7_ROW_LOOP void BlendConst565(uint16_t* __restrict d, int32_t n, uint32_t vrb, uint32_t vg, uint32_t inv)
{
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t p = d[i];
        d[i] = uint16_t((((p & RB565) * inv + vrb) >> 6 & RB565) | (((p & G565) * inv + vg) >> 6 & G565));
    }
}

QZ7_ROW_LOOP void BlendSource32(uint32_t* __restrict d, const uint32_t* __restrict s, int32_t n, uint32_t a,
                                uint32_t inv, bool keyed, uint32_t key)
{
    if (keyed) {
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t v = s[i] & RGB32;
            d[i] = v == key ? d[i] : Blend32(d[i], v, inv, a);
        }
    } else {
        for (int32_t i = 0; i < n; ++i)
            d[i] = Blend32(d[i], s[i], inv, a);
    }
}

// The 5:6:5 blend channel by channel in 16-bit lanes, twice as many pixels
// per vector instruction as the packed form's 32-bit lanes. It is the same
// value: the weights sum to at most 64, so each channel's sum fits in 16
// bits, and the packed form's red and blue products never reach each other.
inline uint16_t Blend565Lanes(uint16_t d, uint16_t s, uint16_t inv, uint16_t a)
{
    const auto channel = [&](int shift, uint16_t mask) {
        const uint16_t sc = uint16_t((s >> shift) & mask), dc = uint16_t((d >> shift) & mask);
        return uint16_t(uint16_t(uint16_t(sc * a) + uint16_t(dc * inv)) >> 6);
    };
    return uint16_t(channel(11, 31) << 11 | channel(5, 63) << 5 | channel(0, 31));
}

QZ7_ROW_LOOP void BlendSource565(uint16_t* __restrict d, const uint16_t* __restrict s, int32_t n, uint32_t a,
                                 uint32_t inv, bool keyed, uint32_t key)
{
    const uint16_t a16 = uint16_t(a), inv16 = uint16_t(inv), k = uint16_t(key);
    if (keyed) {
        for (int32_t i = 0; i < n; ++i)
            d[i] = s[i] == k ? d[i] : Blend565Lanes(d[i], s[i], inv16, a16);
    } else {
        for (int32_t i = 0; i < n; ++i)
            d[i] = Blend565Lanes(d[i], s[i], inv16, a16);
    }
}

// The plain form of one 8-bit weight over a 32-bit pixel. Weight 0 keeps the
// pixel by the formula itself (d * 256 >> 8) but for its top byte, so it has
// its own case, as 255 has.
inline uint32_t AlphaPixel32(uint32_t p, uint32_t w, uint32_t v)
{
    const uint32_t blended = w == 0 ? p : Blend32(p, v, 256 - w, w);
    return w == 255 ? v : blended;
}

#if defined(__SSE2__)

// Text is the common map: glyph rows of a dozen pixels whose weights are
// mostly 0 or 255. A row is taken four pixels at a time; four weights of 0
// leave the pixels without touching them, four of 255 store the colour, and
// any other four are blended in 16-bit lanes, where Blend32's per-channel sum
// (at most 255 * 256) fits as it does in the packed form. In the lanes, 255
// counts as 256 and so gives the colour exactly, and 0 gives the pixel by the
// formula itself; the top byte, which Blend32 clears and weight 0 keeps, is
// weighted 256 where the weight is 0 and 0 elsewhere.
namespace {

struct TALPHA4 {
    __m128i Colour;      // v in every pixel
    __m128i ColourWords; // v's channels as 16-bit lanes, two pixels
    __m128i Zero = _mm_setzero_si128();
    __m128i One = _mm_set1_epi16(1);
    __m128i Weight256 = _mm_set1_epi16(256);
    __m128i TopKeep = _mm_set_epi16(256, -1, -1, -1, 256, -1, -1, -1);

    explicit TALPHA4(uint32_t v)
        : Colour(_mm_set1_epi32(int32_t(v))), ColourWords(_mm_unpacklo_epi8(Colour, _mm_setzero_si128()))
    {
    }

    // Two pixels (eight channels as words) with their weights w.
    __m128i Half(__m128i p, __m128i w) const
    {
        const __m128i inv = _mm_and_si128(_mm_sub_epi16(Weight256, w), TopKeep);
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(p, inv), _mm_mullo_epi16(ColourWords, w)), 8);
    }

    // Four pixels p under the four weights packed in weights (first pixel in
    // the low byte), by AlphaPixel32's rule.
    __m128i Blend(__m128i p, uint32_t weights) const
    {
        const __m128i bytes = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(weights)), Zero);
        const __m128i words = _mm_add_epi16(bytes, _mm_srli_epi16(_mm_add_epi16(bytes, One), 8));
        const __m128i pairs = _mm_unpacklo_epi16(words, words);
        const __m128i lo = Half(_mm_unpacklo_epi8(p, Zero), _mm_unpacklo_epi32(pairs, pairs));
        const __m128i hi = Half(_mm_unpackhi_epi8(p, Zero), _mm_unpackhi_epi32(pairs, pairs));
        return _mm_packus_epi16(lo, hi);
    }
};

inline uint32_t Weights4(const uint8_t* m)
{
    uint32_t w;
    std::memcpy(&w, m, sizeof w);
    return w;
}

// Rows shorter than four pixels go pixel by pixel. Longer rows end with a
// block of four that may overlap the one before it: it is blended from the
// pixels as they were before the row was touched and stored last, so the
// pixels of the overlap get the same value twice.
inline void AlphaRow32(const TALPHA4& k, uint32_t* __restrict d, const uint8_t* __restrict m, int32_t n,
                       uint32_t v)
{
    if (n < 4) {
        for (int32_t i = 0; i < n; ++i)
            d[i] = AlphaPixel32(d[i], m[i], v);
        return;
    }
    auto* const last = reinterpret_cast<__m128i*>(d + n - 4);
    const uint32_t lastWeights = Weights4(m + n - 4);
    const __m128i lastPixels = k.Blend(_mm_loadu_si128(last), lastWeights);
    for (int32_t i = 0; i < n - 4; i += 4) {
        const uint32_t weights = Weights4(m + i);
        auto* const at = reinterpret_cast<__m128i*>(d + i);
        if (weights == 0xFFFFFFFF)
            _mm_storeu_si128(at, k.Colour);
        else if (weights != 0)
            _mm_storeu_si128(at, k.Blend(_mm_loadu_si128(at), weights));
    }
    if (lastWeights != 0)
        _mm_storeu_si128(last, lastPixels);
}

} // namespace

void Alpha32(uint32_t* __restrict d, const uint8_t* __restrict m, int32_t n, uint32_t v)
{
    AlphaRow32(TALPHA4(v), d, m, n, v);
}

QZ7_ROW_LOOP void Alpha32Rect(uint8_t* d, intptr_t pitch, const uint8_t* m, intptr_t mapPitch, int32_t n,
                              int32_t rows, uint32_t v)
{
    const TALPHA4 k(v);
    for (int32_t y = 0; y < rows; ++y, d += pitch, m += mapPitch)
        AlphaRow32(k, reinterpret_cast<uint32_t*>(d), m, n, v);
}

#else

QZ7_ROW_LOOP void Alpha32(uint32_t* __restrict d, const uint8_t* __restrict m, int32_t n, uint32_t v)
{
    for (int32_t i = 0; i < n; ++i)
        d[i] = AlphaPixel32(d[i], m[i], v);
}

QZ7_ROW_LOOP void Alpha32Rect(uint8_t* d, intptr_t pitch, const uint8_t* m, intptr_t mapPitch, int32_t n,
                              int32_t rows, uint32_t v)
{
    for (int32_t y = 0; y < rows; ++y, d += pitch, m += mapPitch)
        Alpha32(reinterpret_cast<uint32_t*>(d), m, n, v);
}

#endif

QZ7_ROW_LOOP void Alpha565(uint16_t* __restrict d, const uint8_t* __restrict m, int32_t n, uint32_t v)
{
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t w = uint32_t(m[i]) >> 2;
        const uint32_t p = d[i];
        const uint32_t blended = Blend565(p, v, 64 - w, w);
        d[i] = uint16_t(m[i] == 255 ? v : m[i] == 0 ? p : blended);
    }
}

QZ7_ROW_LOOP void AlphaEach32(uint32_t* __restrict d, const uint8_t* __restrict m, int32_t n,
                              const uint32_t* __restrict colours)
{
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t w = m[i];
        const uint32_t p = d[i];
        const uint32_t blended = w == 0 ? p : Blend32(p, colours[i], 256 - w, w);
        d[i] = w == 255 ? colours[i] : blended;
    }
}

QZ7_ROW_LOOP void AlphaEach565(uint16_t* __restrict d, const uint8_t* __restrict m, int32_t n,
                               const uint16_t* __restrict colours)
{
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t w = uint32_t(m[i]) >> 2;
        const uint32_t p = d[i];
        const uint32_t blended = Blend565(p, colours[i], 64 - w, w);
        d[i] = uint16_t(m[i] == 255 ? colours[i] : m[i] == 0 ? p : blended);
    }
}

template <class T> inline void StretchRow(T* __restrict d, const T* __restrict s,
                                          const int32_t* __restrict columns, int32_t n, bool keyed,
                                          uint32_t key)
{
    if (keyed) {
        for (int32_t i = 0; i < n; ++i) {
            const T v = s[columns[i]];
            d[i] = uint32_t(v) == key ? d[i] : v;
        }
    } else {
        for (int32_t i = 0; i < n; ++i)
            d[i] = s[columns[i]];
    }
}

// The 8- and 16-bit rows are left to the baseline variant: gathering narrow
// pixels through wide vector loads is slower than loading them one by one.
void Stretch8(uint8_t* d, const uint8_t* s, const int32_t* columns, int32_t n, bool keyed, uint32_t key)
{
    StretchRow(d, s, columns, n, keyed, key);
}

void Stretch16(uint16_t* d, const uint16_t* s, const int32_t* columns, int32_t n, bool keyed, uint32_t key)
{
    StretchRow(d, s, columns, n, keyed, key);
}

QZ7_ROW_LOOP void Stretch32(uint32_t* d, const uint32_t* s, const int32_t* columns, int32_t n, bool keyed,
                            uint32_t key)
{
    StretchRow(d, s, columns, n, keyed, key);
}

} // namespace qz7::kernels
