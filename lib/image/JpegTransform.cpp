#include "lib/image/JpegTransform.h"

#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace qz7 {
namespace {

// Wrapping 32-bit arithmetic: damaged files can carry coefficients whose sums
// leave the 32-bit range, and those must wrap rather than overflow.
inline int32_t Mul(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) * uint32_t(b));
}
inline int32_t Add(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) + uint32_t(b));
}
inline int32_t Sub(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) - uint32_t(b));
}

// One 8-point transform of in (stride inStride) into out (stride outStride),
// where only the first N inputs can be non-zero: out[x] = sum over u of
// in[u] * basis[u][x], with outputs x and 7 - x taken from the same even and
// odd sums, since basis[u][7 - x] = (-1)^u basis[u][x]. The even sums use the
// table's own symmetries too: basis[0][x] = +-basis[4][x] (both 91), and rows
// 2 and 6 hold the same two values (118 and 49) in swapped places. Every
// step is exact integer arithmetic, so the result is the plain double sum's.
template <int N>
inline void Transform(const TJPEGBASIS& b, const int32_t* in, int inStride, int32_t* out, int outStride)
{
    int32_t f[8] = {};
    for (int u = 0; u < N; u++)
        f[u] = in[u * inStride];
    const int32_t c0 = b.Value[0][0], c2 = b.Value[2][0], c6 = b.Value[2][1];
    const int32_t sum04 = Mul(Add(f[0], f[4]), c0), diff04 = Mul(Sub(f[0], f[4]), c0);
    const int32_t a = Add(Mul(f[2], c2), Mul(f[6], c6)), d = Sub(Mul(f[2], c6), Mul(f[6], c2));
    const int32_t even[4] = {Add(sum04, a), Add(diff04, d), Sub(diff04, d), Sub(sum04, a)};
    for (int x = 0; x < 4; x++) {
        int32_t odd = 0;
        for (int u = 1; u < N; u += 2)
            odd = Add(odd, Mul(f[u], b.Value[u][x]));
        out[x * outStride] = Add(even[x], odd);
        out[(7 - x) * outStride] = Sub(even[x], odd);
    }
}

// The transform for the number of leading inputs that can be non-zero.
inline void TransformLeading(int used, const TJPEGBASIS& b, const int32_t* in, int inStride, int32_t* out,
                             int outStride)
{
    if (used <= 2)
        Transform<2>(b, in, inStride, out, outStride);
    else if (used <= 4)
        Transform<4>(b, in, inStride, out, outStride);
    else
        Transform<8>(b, in, inStride, out, outStride);
}

void InverseDctPortable(const TJPEGBASIS& basis, const int32_t* coefficients, int32_t* samples, int stride)
{
    // First pass along each row of coefficients (over u), into rows of
    // partial sums. Most rows of a picture's blocks hold a few leading
    // coefficients or none; the terms of zero coefficients are left out.
    int32_t partial[64];
    int usedRows = 0;
    for (int v = 0; v < 8; v++) {
        const int32_t* in = coefficients + 8 * v;
        int32_t* out = partial + 8 * v;
        int used = 8;
        while (used > 1 && in[used - 1] == 0)
            used--;
        if (used == 1) {
            const int32_t dc = Mul(in[0], basis.Value[0][0]);
            for (int x = 0; x < 8; x++)
                out[x] = dc;
            if (in[0] != 0)
                usedRows = v + 1;
        } else {
            TransformLeading(used, basis, in, 1, out, 1);
            usedRows = v + 1;
        }
    }
    // Second pass down each column (over v), over the rows that can be non-zero.
    if (usedRows <= 1) {
        for (int x = 0; x < 8; x++) {
            const int32_t value = Mul(partial[x], basis.Value[0][0]);
            for (int y = 0; y < 8; y++)
                samples[stride * y + x] = value;
        }
        return;
    }
    for (int x = 0; x < 8; x++)
        TransformLeading(usedRows, basis, partial + x, 8, samples + x, stride);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QZ7_HAVE_AVX2_TRANSFORM 1
__attribute__((target("avx2"))) inline __m256i Times(__m256i a, int32_t c)
{
    return _mm256_mullo_epi32(a, _mm256_set1_epi32(c));
}

// One pass with AVX2, whose 32-bit vector multiply takes eight lanes in one
// instruction: out[x] = sum over the first N rows u of in[u] * basis[u][x]
// in every lane, folded as Transform is, so the same exact sums.
template <int N>
__attribute__((target("avx2"))) inline void PassAvx2(const TJPEGBASIS& b, const __m256i* in, __m256i* out)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i r0 = in[0], r2 = N > 2 ? in[2] : zero;
    const __m256i r4 = N > 4 ? in[4] : zero, r6 = N > 6 ? in[6] : zero;
    const int32_t c0 = b.Value[0][0], c2 = b.Value[2][0], c6 = b.Value[2][1];
    const __m256i sum04 = Times(_mm256_add_epi32(r0, r4), c0);
    const __m256i diff04 = Times(_mm256_sub_epi32(r0, r4), c0);
    const __m256i a = _mm256_add_epi32(Times(r2, c2), Times(r6, c6));
    const __m256i d = _mm256_sub_epi32(Times(r2, c6), Times(r6, c2));
    const __m256i even[4] = {_mm256_add_epi32(sum04, a), _mm256_add_epi32(diff04, d),
                             _mm256_sub_epi32(diff04, d), _mm256_sub_epi32(sum04, a)};
    for (int x = 0; x < 4; x++) {
        __m256i odd = zero;
        for (int u = 1; u < N; u += 2)
            odd = _mm256_add_epi32(odd, Times(in[u], b.Value[u][x]));
        out[x] = _mm256_add_epi32(even[x], odd);
        out[7 - x] = _mm256_sub_epi32(even[x], odd);
    }
}

// The pass for the number of leading rows that can be non-zero (the rows
// from there on must be zero).
__attribute__((target("avx2"))) inline void PassLeadingAvx2(const TJPEGBASIS& b, const __m256i* in, int used,
                                                            __m256i* out)
{
    if (used <= 2)
        PassAvx2<2>(b, in, out);
    else if (used <= 4)
        PassAvx2<4>(b, in, out);
    else
        PassAvx2<8>(b, in, out);
}

// Transposes eight rows of eight 32-bit values.
__attribute__((target("avx2"))) inline void TransposeAvx2(__m256i* r)
{
    __m256i t[8], u[8];
    for (int i = 0; i < 8; i += 2) {
        t[i] = _mm256_unpacklo_epi32(r[i], r[i + 1]);
        t[i + 1] = _mm256_unpackhi_epi32(r[i], r[i + 1]);
    }
    for (int i = 0; i < 8; i += 4) {
        u[i] = _mm256_unpacklo_epi64(t[i], t[i + 2]);
        u[i + 1] = _mm256_unpackhi_epi64(t[i], t[i + 2]);
        u[i + 2] = _mm256_unpacklo_epi64(t[i + 1], t[i + 3]);
        u[i + 3] = _mm256_unpackhi_epi64(t[i + 1], t[i + 3]);
    }
    for (int i = 0; i < 4; i++) {
        r[i] = _mm256_permute2x128_si256(u[i], u[i + 4], 0x20);
        r[i + 4] = _mm256_permute2x128_si256(u[i], u[i + 4], 0x31);
    }
}

// The number of leading rows that are not all zero (at least 1).
__attribute__((target("avx2"))) inline int UsedRowsAvx2(const __m256i* r)
{
    int used = 8;
    while (used > 1 && _mm256_testz_si256(r[used - 1], r[used - 1]))
        used--;
    return used;
}

// The whole transform with AVX2: the coefficient rows are transposed so that
// the first pass, along the rows, also runs on eight lanes, and the partial
// sums are transposed back for the second pass down the columns.
__attribute__((target("avx2"))) void InverseDctAvx2(const TJPEGBASIS& b, const int32_t* coefficients,
                                                    int32_t* samples, int stride)
{
    __m256i r[8], partial[8], out[8];
    for (int v = 0; v < 8; v++)
        r[v] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(coefficients + 8 * v));
    const int usedV = UsedRowsAvx2(r);
    TransposeAvx2(r);
    PassLeadingAvx2(b, r, UsedRowsAvx2(r), partial);
    TransposeAvx2(partial);
    PassLeadingAvx2(b, partial, usedV, out);
    for (int y = 0; y < 8; y++)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(samples + stride * y), out[y]);
}

// The sparse transform with AVX2: each coefficient adds its value times its
// basis row (the eight columns) to the partial sums of its row, which are
// then transformed down the columns as in InverseDctAvx2.
__attribute__((target("avx2"))) void SparseDctAvx2(const TJPEGBASIS& b, const uint8_t* positions,
                                                   const int32_t* values, int count, int32_t* samples,
                                                   int stride)
{
    // Cleared by eight stores of their own: as a loop the compiler makes a
    // string store of it, whose start-up costs more than the stores.
    const __m256i zero = _mm256_setzero_si256();
    __m256i partial[8] = {zero, zero, zero, zero, zero, zero, zero, zero}, out[8];
    int usedV = 1;
    for (int i = 0; i < count; i++) {
        const int v = positions[i] >> 3, u = positions[i] & 7;
        const __m256i row = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b.Value[u]));
        partial[v] = _mm256_add_epi32(partial[v], _mm256_mullo_epi32(_mm256_set1_epi32(values[i]), row));
        usedV = v >= usedV ? v + 1 : usedV;
    }
    PassLeadingAvx2(b, partial, usedV, out);
    for (int y = 0; y < 8; y++)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(samples + stride * y), out[y]);
}
#endif

// The AVX2 transform where the processor has it, chosen once.
TJPEGINVERSEDCT ChosenInverseDct()
{
    static const TJPEGINVERSEDCT chosen = [] {
#ifdef QZ7_HAVE_AVX2_TRANSFORM
        if (__builtin_cpu_supports("avx2"))
            return &InverseDctAvx2;
#endif
        return &InverseDctPortable;
    }();
    return chosen;
}

void SparseDctPortable(const TJPEGBASIS& basis, const uint8_t* positions, const int32_t* values, int count,
                       int32_t* samples, int stride)
{
    int32_t block[64] = {};
    for (int i = 0; i < count; i++)
        block[positions[i] & 63] = values[i];
    InverseDctPortable(basis, block, samples, stride);
}

TJPEGSPARSEDCT ChosenSparseDct()
{
    static const TJPEGSPARSEDCT chosen = [] {
#ifdef QZ7_HAVE_AVX2_TRANSFORM
        if (__builtin_cpu_supports("avx2"))
            return &SparseDctAvx2;
#endif
        return &SparseDctPortable;
    }();
    return chosen;
}

} // namespace

void JpegInverseDctSparse(const TJPEGBASIS& basis, const uint8_t* positions, const int32_t* values, int count,
                          int32_t* samples, int stride)
{
    ChosenSparseDct()(basis, positions, values, count, samples, stride);
}

TJPEGSPARSEDCT JpegChosenSparseDct()
{
    return ChosenSparseDct();
}

void JpegInverseDctSparsePortable(const TJPEGBASIS& basis, const uint8_t* positions, const int32_t* values,
                                  int count, int32_t* samples, int stride)
{
    SparseDctPortable(basis, positions, values, count, samples, stride);
}

void BuildJpegBasis(TJPEGBASIS& basis)
{
    const double pi = 3.14159265358979323846;
    for (int u = 0; u < 8; u++) {
        double s = u == 0 ? double(0.70710677f) : 1.0;
        for (int x = 0; x < 8; x++)
            basis.Value[u][x] = int32_t(std::lround(std::cos((2 * x + 1) * u * pi / 16) * s * 0.5 * 256));
    }
}

TJPEGINVERSEDCT JpegChosenInverseDct()
{
    return ChosenInverseDct();
}

void JpegInverseDct(const TJPEGBASIS& basis, const int32_t* coefficients, int32_t* samples, int stride)
{
    ChosenInverseDct()(basis, coefficients, samples, stride);
}

void JpegInverseDctPortable(const TJPEGBASIS& basis, const int32_t* coefficients, int32_t* samples,
                            int stride)
{
    InverseDctPortable(basis, coefficients, samples, stride);
}

void JpegInverseDctReference(const TJPEGBASIS& basis, const int32_t* coefficients, int32_t* samples,
                             int stride)
{
    // Along the rows first, then down the columns, each term added in turn.
    int32_t partial[64];
    for (int v = 0; v < 8; v++)
        for (int x = 0; x < 8; x++) {
            int32_t sum = 0;
            for (int u = 0; u < 8; u++)
                sum = Add(sum, Mul(coefficients[8 * v + u], basis.Value[u][x]));
            partial[8 * v + x] = sum;
        }
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) {
            int32_t sum = 0;
            for (int v = 0; v < 8; v++)
                sum = Add(sum, Mul(partial[8 * v + x], basis.Value[v][y]));
            samples[stride * y + x] = sum;
        }
}

uint32_t JpegToRGBReference(int32_t y, int32_t cb, int32_t cr)
{
    int32_t level = (y >> 16) + 128;
    int32_t r = level + int32_t((int64_t(91881) * cr) >> 32);
    int32_t g = level - int32_t((int64_t(46801) * cr) >> 32) - int32_t((int64_t(22553) * cb) >> 32);
    int32_t b = level + int32_t((int64_t(116129) * cb) >> 32);
    return JpegClamp255(r) << 16 | JpegClamp255(g) << 8 | JpegClamp255(b);
}

} // namespace qz7
