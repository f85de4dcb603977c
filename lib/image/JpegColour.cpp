#include "lib/image/JpegColour.h"

#include "lib/image/JpegTransform.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QZ7_HAVE_X86_COLOUR 1
#endif

namespace qz7 {
namespace {

// The pixels from column `from` to the end of each row, one at a time: the
// plain kernel, and the tail of the vector ones.
void PlainFrom(const TJPEGROWS& rows, int32_t from)
{
    for (int32_t x = from; x < rows.Count; x++) {
        const int32_t at = rows.Twice ? x >> 1 : x;
        const TJPEGCHROMA terms = rows.Cb ? JpegChromaTerms(rows.Cb[at], rows.Cr[at]) : TJPEGCHROMA{0, 0, 0};
        for (int32_t r = 0; r < 2; r++)
            if (rows.Luma[r])
                rows.Out[r][x] = JpegToRGB(rows.Luma[r][x], terms);
    }
}

#ifdef QZ7_HAVE_X86_COLOUR

// ---- SSE2: eight pixels at a time ----

// The high 32 bits of the signed 64-bit products of four values with a
// positive constant. SSE2 multiplies unsigned only; a negative value v
// reads as v + 2^32 there, whose product is higher by exactly the constant
// in the high half, which is then taken off again.
inline __m128i HighProduct4(__m128i v, int32_t constant)
{
    const __m128i c = _mm_set1_epi32(constant);
    const __m128i even = _mm_srli_epi64(_mm_mul_epu32(v, c), 32);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(v, 32), c);
    const __m128i high = _mm_or_si128(even, _mm_and_si128(odd, _mm_set_epi32(-1, 0, -1, 0)));
    return _mm_sub_epi32(high, _mm_and_si128(_mm_srai_epi32(v, 31), c));
}

struct TTERMS4 {
    __m128i Red, Green, Blue;
};
inline TTERMS4 Terms4(const int32_t* cb, const int32_t* cr)
{
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cb));
    const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cr));
    const __m128i green = _mm_add_epi32(HighProduct4(r, 46801), HighProduct4(b, 22553));
    return {HighProduct4(r, 91881), _mm_sub_epi32(_mm_setzero_si128(), green), HighProduct4(b, 116129)};
}

// One channel of eight pixels as bytes (the low eight of the result): the
// sums are clamped by saturating packs, which give exactly the clamp to 0..255.
inline __m128i Channel8(__m128i level0, __m128i level1, __m128i term0, __m128i term1)
{
    const __m128i words = _mm_packs_epi32(_mm_add_epi32(level0, term0), _mm_add_epi32(level1, term1));
    return _mm_packus_epi16(words, words);
}

// Eight pixels of one luma row with the chroma terms of those pixels.
inline void Pixels8Sse2(const int32_t* luma, const TTERMS4& lo, const TTERMS4& hi, uint32_t* out)
{
    const __m128i bias = _mm_set1_epi32(128);
    const __m128i level0 =
        _mm_add_epi32(_mm_srai_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(luma)), 16), bias);
    const __m128i level1 =
        _mm_add_epi32(_mm_srai_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + 4)), 16), bias);
    const __m128i r = Channel8(level0, level1, lo.Red, hi.Red);
    const __m128i g = Channel8(level0, level1, lo.Green, hi.Green);
    const __m128i b = Channel8(level0, level1, lo.Blue, hi.Blue);
    const __m128i bg = _mm_unpacklo_epi8(b, g);
    const __m128i r0 = _mm_unpacklo_epi8(r, _mm_setzero_si128());
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(bg, r0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(bg, r0));
}

void RowsSse2(const TJPEGROWS& rows)
{
    const __m128i zero = _mm_setzero_si128();
    TTERMS4 lo = {zero, zero, zero}, hi = lo;
    int32_t x = 0;
    for (; x + 8 <= rows.Count; x += 8) {
        if (rows.Cb && rows.Twice) {
            const TTERMS4 t = Terms4(rows.Cb + x / 2, rows.Cr + x / 2);
            lo = {_mm_unpacklo_epi32(t.Red, t.Red), _mm_unpacklo_epi32(t.Green, t.Green),
                  _mm_unpacklo_epi32(t.Blue, t.Blue)};
            hi = {_mm_unpackhi_epi32(t.Red, t.Red), _mm_unpackhi_epi32(t.Green, t.Green),
                  _mm_unpackhi_epi32(t.Blue, t.Blue)};
        } else if (rows.Cb) {
            lo = Terms4(rows.Cb + x, rows.Cr + x);
            hi = Terms4(rows.Cb + x + 4, rows.Cr + x + 4);
        }
        for (int32_t r = 0; r < 2; r++)
            if (rows.Luma[r])
                Pixels8Sse2(rows.Luma[r] + x, lo, hi, rows.Out[r] + x);
    }
    PlainFrom(rows, x);
}

// ---- AVX2: sixteen pixels at a time ----

// As HighProduct4, but AVX2 has a signed multiply of the even lanes, so the
// products need no correction.
__attribute__((target("avx2"))) inline __m256i HighProduct8(__m256i v, int32_t constant)
{
    const __m256i c = _mm256_set1_epi32(constant);
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epi32(v, c), 32);
    const __m256i odd = _mm256_mul_epi32(_mm256_srli_epi64(v, 32), c);
    return _mm256_blend_epi32(even, odd, 0xAA);
}

struct TTERMS8 {
    __m256i Red, Green, Blue;
};
__attribute__((target("avx2"))) inline TTERMS8 Terms8(const int32_t* cb, const int32_t* cr)
{
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cb));
    const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cr));
    const __m256i green = _mm256_add_epi32(HighProduct8(r, 46801), HighProduct8(b, 22553));
    return {HighProduct8(r, 91881), _mm256_sub_epi32(_mm256_setzero_si256(), green), HighProduct8(b, 116129)};
}
// Each of eight terms twice, for the sixteen pixels they cover.
__attribute__((target("avx2"))) inline void Twice8(__m256i t, __m256i& lo, __m256i& hi)
{
    lo = _mm256_permutevar8x32_epi32(t, _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3));
    hi = _mm256_permutevar8x32_epi32(t, _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7));
}

// One channel of sixteen pixels as 16-bit values, clamped by the saturating
// pack. The pack works within each 128-bit half, so the order is pixels 0-3,
// 8-11 in the low half and 4-7, 12-15 in the high one; the unpacks in
// Pixels16Avx2 work within the halves too and put the pixels back in order.
__attribute__((target("avx2"))) inline __m256i Channel16(__m256i level0, __m256i level1, __m256i term0,
                                                         __m256i term1)
{
    return _mm256_packs_epi32(_mm256_add_epi32(level0, term0), _mm256_add_epi32(level1, term1));
}

__attribute__((target("avx2"))) inline void Pixels16Avx2(const int32_t* luma, const TTERMS8& lo,
                                                         const TTERMS8& hi, uint32_t* out)
{
    const __m256i bias = _mm256_set1_epi32(128);
    const __m256i level0 = _mm256_add_epi32(
        _mm256_srai_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(luma)), 16), bias);
    const __m256i level1 = _mm256_add_epi32(
        _mm256_srai_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(luma + 8)), 16), bias);
    const __m256i r16 = Channel16(level0, level1, lo.Red, hi.Red);
    const __m256i g16 = Channel16(level0, level1, lo.Green, hi.Green);
    const __m256i b16 = Channel16(level0, level1, lo.Blue, hi.Blue);
    // Bytes: each half holds its eight pixels in its low eight bytes.
    const __m256i r8 = _mm256_packus_epi16(r16, r16);
    const __m256i g8 = _mm256_packus_epi16(g16, g16);
    const __m256i b8 = _mm256_packus_epi16(b16, b16);
    const __m256i bg = _mm256_unpacklo_epi8(b8, g8);
    const __m256i r0 = _mm256_unpacklo_epi8(r8, _mm256_setzero_si256());
    // bg and r0 hold pixels 0-3 and 8-11 in their low halves, 4-7 and 12-15
    // in their high ones, so the low unpack gives pixels 0-7 in order and the
    // high one 8-15.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_unpacklo_epi16(bg, r0));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8), _mm256_unpackhi_epi16(bg, r0));
}

__attribute__((target("avx2"))) void RowsAvx2(const TJPEGROWS& rows)
{
    const __m256i zero = _mm256_setzero_si256();
    TTERMS8 lo = {zero, zero, zero}, hi = lo;
    int32_t x = 0;
    for (; x + 16 <= rows.Count; x += 16) {
        if (rows.Cb && rows.Twice) {
            const TTERMS8 t = Terms8(rows.Cb + x / 2, rows.Cr + x / 2);
            Twice8(t.Red, lo.Red, hi.Red);
            Twice8(t.Green, lo.Green, hi.Green);
            Twice8(t.Blue, lo.Blue, hi.Blue);
        } else if (rows.Cb) {
            lo = Terms8(rows.Cb + x, rows.Cr + x);
            hi = Terms8(rows.Cb + x + 8, rows.Cr + x + 8);
        }
        for (int32_t r = 0; r < 2; r++)
            if (rows.Luma[r])
                Pixels16Avx2(rows.Luma[r] + x, lo, hi, rows.Out[r] + x);
    }
    PlainFrom(rows, x);
}

#endif

using TROWKERNEL = void (*)(const TJPEGROWS&);

void RowsPlain(const TJPEGROWS& rows)
{
    PlainFrom(rows, 0);
}

TROWKERNEL KernelFunction(TJPEGKERNEL kernel)
{
#ifdef QZ7_HAVE_X86_COLOUR
    if (kernel == TJPEGKERNEL::Avx2)
        return &RowsAvx2;
    if (kernel == TJPEGKERNEL::Sse2)
        return &RowsSse2;
#endif
    (void)kernel;
    return &RowsPlain;
}

// The fastest kernel, chosen once.
TROWKERNEL ChosenKernel()
{
    static const TROWKERNEL chosen =
        KernelFunction(JpegKernelAvailable(TJPEGKERNEL::Avx2)   ? TJPEGKERNEL::Avx2
                       : JpegKernelAvailable(TJPEGKERNEL::Sse2) ? TJPEGKERNEL::Sse2
                                                                : TJPEGKERNEL::Plain);
    return chosen;
}

} // namespace

bool JpegKernelAvailable(TJPEGKERNEL kernel)
{
    switch (kernel) {
    case TJPEGKERNEL::Plain:
        return true;
#ifdef QZ7_HAVE_X86_COLOUR
    case TJPEGKERNEL::Sse2:
        return true;
    case TJPEGKERNEL::Avx2:
        return __builtin_cpu_supports("avx2");
#endif
    default:
        return false;
    }
}

void JpegColourRows(const TJPEGROWS& rows)
{
    ChosenKernel()(rows);
}

void JpegColourRowsWith(TJPEGKERNEL kernel, const TJPEGROWS& rows)
{
    KernelFunction(kernel)(rows);
}

} // namespace qz7
