#include "lib/image/JpegTransform.h"

#include <cmath>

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

// One 8-point transform of in (stride inStride) into out (stride outStride):
// out[x] = sum over u of in[u] * basis[u][x], with outputs x and 7 - x taken
// from the same even and odd sums, since basis[u][7 - x] = (-1)^u basis[u][x].
inline void Transform8(const TJPEGBASIS& b, const int32_t* in, int inStride, int32_t* out, int outStride)
{
    const int32_t f0 = in[0], f1 = in[inStride], f2 = in[2 * inStride], f3 = in[3 * inStride];
    const int32_t f4 = in[4 * inStride], f5 = in[5 * inStride], f6 = in[6 * inStride], f7 = in[7 * inStride];
    for (int x = 0; x < 4; x++) {
        int32_t even = Add(Add(Mul(f0, b.Value[0][x]), Mul(f2, b.Value[2][x])),
                           Add(Mul(f4, b.Value[4][x]), Mul(f6, b.Value[6][x])));
        int32_t odd = Add(Add(Mul(f1, b.Value[1][x]), Mul(f3, b.Value[3][x])),
                          Add(Mul(f5, b.Value[5][x]), Mul(f7, b.Value[7][x])));
        out[x * outStride] = Add(even, odd);
        out[(7 - x) * outStride] = Sub(even, odd);
    }
}

// The high 32 bits of a signed 64-bit product.
inline int32_t HighProduct(int64_t constant, int32_t value)
{
    return int32_t((constant * value) >> 32);
}

inline uint32_t Clamp255(int32_t v)
{
    return v < 0 ? 0u : v > 255 ? 255u : uint32_t(v);
}

} // namespace

void BuildJpegBasis(TJPEGBASIS& basis)
{
    const double pi = 3.14159265358979323846;
    for (int u = 0; u < 8; u++) {
        double s = u == 0 ? double(0.70710677f) : 1.0;
        for (int x = 0; x < 8; x++)
            basis.Value[u][x] = int32_t(std::lround(std::cos((2 * x + 1) * u * pi / 16) * s * 0.5 * 256));
    }
}

void JpegInverseDct(const TJPEGBASIS& basis, const int32_t* coefficients, int32_t* samples)
{
    // First pass along each row of coefficients (over u), into rows of partial
    // sums; rows without any coefficient stay zero and are skipped.
    int32_t partial[64];
    bool rowUsed[8];
    for (int v = 0; v < 8; v++) {
        const int32_t* in = coefficients + 8 * v;
        int32_t* out = partial + 8 * v;
        bool acZero = (in[1] | in[2] | in[3] | in[4] | in[5] | in[6] | in[7]) == 0;
        rowUsed[v] = !acZero || in[0] != 0;
        if (acZero) {
            int32_t dc = Mul(in[0], basis.Value[0][0]);
            for (int x = 0; x < 8; x++)
                out[x] = dc;
        } else {
            Transform8(basis, in, 1, out, 1);
        }
    }
    // Second pass down each column (over v), skipping the zero rows.
    int32_t usedMask = 0;
    for (int v = 0; v < 8; v++)
        usedMask |= rowUsed[v] << v;
    if (usedMask == 1) {
        for (int x = 0; x < 8; x++) {
            int32_t value = Mul(partial[x], basis.Value[0][0]);
            for (int y = 0; y < 8; y++)
                samples[8 * y + x] = value;
        }
        return;
    }
    for (int x = 0; x < 8; x++)
        Transform8(basis, partial + x, 8, samples + x, 8);
}

void JpegInverseDctReference(const TJPEGBASIS& basis, const int32_t* coefficients, int32_t* samples)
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
            samples[8 * y + x] = sum;
        }
}

TJPEGCHROMA JpegChromaTerms(int32_t cb, int32_t cr)
{
    return {HighProduct(91881, cr), Sub(-HighProduct(46801, cr), HighProduct(22553, cb)),
            HighProduct(116129, cb)};
}

uint32_t JpegToRGB(int32_t y, const TJPEGCHROMA& chroma)
{
    int32_t level = (y >> 16) + 128;
    return Clamp255(level + chroma.Red) << 16 | Clamp255(level + chroma.Green) << 8 |
           Clamp255(level + chroma.Blue);
}

uint32_t JpegToRGBReference(int32_t y, int32_t cb, int32_t cr)
{
    int32_t level = (y >> 16) + 128;
    int32_t r = level + int32_t((int64_t(91881) * cr) >> 32);
    int32_t g = level - int32_t((int64_t(46801) * cr) >> 32) - int32_t((int64_t(22553) * cb) >> 32);
    int32_t b = level + int32_t((int64_t(116129) * cb) >> 32);
    return Clamp255(r) << 16 | Clamp255(g) << 8 | Clamp255(b);
}

} // namespace qz7
