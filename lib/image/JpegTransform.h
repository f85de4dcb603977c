#pragma once
// The JPEG reader's inverse DCT and YCbCr-to-RGB conversion.
//
// The transform multiplies by a table of 64 integer basis values,
// round(cos((2x + 1) u pi / 16) * s(u) * 128) with s(0) the single-precision
// 1/sqrt(2), in two exact passes of 32-bit integer arithmetic without any
// rounding, so its output is the sample value (before the level shift of 128)
// with 16 fractional bits. Because every step is an exact integer sum of
// products, any order of summation gives the same bits: the fast version
// (even/odd folding, zero rows skipped) equals the plain one exactly. Sums
// wrap modulo 2^32 like the 32-bit arithmetic they stand for.
//
// Colour conversion follows JFIF with 16.16 constants; each product is the
// high 32 bits of a signed 64-bit product, so it is rounded down.

#include <cstdint>

namespace qz7 {

struct TJPEGBASIS {
    // Value [u][x]: frequency u at sample position x.
    int32_t Value[8][8];
};

// Builds the basis table.
void BuildJpegBasis(TJPEGBASIS& basis);

// coefficients: 64 dequantised coefficients in natural order (row v, column
// u); samples: 8 rows of 8 outputs (row y, column x), row y at samples +
// y * stride, so that a block can go straight into a row of blocks.
void JpegInverseDct(const TJPEGBASIS& basis, const int32_t* coefficients, int32_t* samples, int stride = 8);
// The transform JpegInverseDct runs on this processor, for callers that
// keep it instead of choosing again for every block.
using TJPEGINVERSEDCT = void (*)(const TJPEGBASIS&, const int32_t*, int32_t*, int);
TJPEGINVERSEDCT JpegChosenInverseDct();
// The transform of a block given as its coefficients that can be non-zero:
// count natural positions (row * 8 + column, each once) and their
// dequantised values, the others being zero. The first pass then costs a
// multiply of a basis row per coefficient, and the block is never stored
// whole, so the transform does not wait for the stores of the values.
void JpegInverseDctSparse(const TJPEGBASIS& basis, const uint8_t* positions, const int32_t* values, int count,
                          int32_t* samples, int stride);
using TJPEGSPARSEDCT = void (*)(const TJPEGBASIS&, const uint8_t*, const int32_t*, int, int32_t*, int);
TJPEGSPARSEDCT JpegChosenSparseDct();
// Its version without processor-specific code, for the tests.
void JpegInverseDctSparsePortable(const TJPEGBASIS& basis, const uint8_t* positions, const int32_t* values,
                                  int count, int32_t* samples, int stride);
// The fast version without processor-specific code (what processors without
// AVX2 run), for the tests.
void JpegInverseDctPortable(const TJPEGBASIS& basis, const int32_t* coefficients, int32_t* samples,
                            int stride = 8);
// The plain reference: the double sum written out for every output sample.
void JpegInverseDctReference(const TJPEGBASIS& basis, const int32_t* coefficients, int32_t* samples,
                             int stride = 8);

// The parts of the conversion that depend only on the chroma samples.
struct TJPEGCHROMA {
    int32_t Red;   // (91881 * Cr) >> 32
    int32_t Green; // -((46801 * Cr) >> 32) - ((22553 * Cb) >> 32)
    int32_t Blue;  // (116129 * Cb) >> 32
};
inline TJPEGCHROMA JpegChromaTerms(int32_t cb, int32_t cr)
{
    // Each product is the high 32 bits of a signed 64-bit product; the
    // results are small, so the sums cannot overflow.
    auto high = [](int64_t constant, int32_t value) { return int32_t((constant * value) >> 32); };
    return {high(91881, cr), -high(46801, cr) - high(22553, cb), high(116129, cb)};
}
inline uint32_t JpegClamp255(int32_t v)
{
    return v < 0 ? 0u : v > 255 ? 255u : uint32_t(v);
}
// 0x00RRGGBB of one sample triple (transform outputs, 16 fractional bits).
inline uint32_t JpegToRGB(int32_t y, const TJPEGCHROMA& chroma)
{
    int32_t level = (y >> 16) + 128;
    return JpegClamp255(level + chroma.Red) << 16 | JpegClamp255(level + chroma.Green) << 8 |
           JpegClamp255(level + chroma.Blue);
}
// The plain reference of the whole conversion.
uint32_t JpegToRGBReference(int32_t y, int32_t cb, int32_t cr);

} // namespace qz7
