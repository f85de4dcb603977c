#pragma once
// The JPEG reader's colour output over whole pixel rows: transform outputs
// (16 fractional bits) of luma and chroma rows into 0x00RRGGBB pixels, by the
// same arithmetic as JpegToRGB (JpegTransform.h), pixel for pixel.
//
// One chroma row serves one or two luma rows (two where the chroma has half
// the vertical sampling), so its part of the conversion is worked out once
// for both. A chroma sample covers one pixel, or two neighbouring ones where
// the chroma has half the horizontal sampling. Without chroma the pixels are
// grey.
//
// The kernels: AVX2 (eight lanes, chosen where the processor has it), SSE2
// (four lanes) and plain C++. All three give the same bits; the tests run
// each one that the processor can against the plain one.

#include <cstdint>

namespace qz7 {

struct TJPEGROWS {
    // Luma rows: Luma[1] and Out[1] are null when one row is converted.
    const int32_t* Luma[2] = {};
    uint32_t* Out[2] = {};
    // Chroma rows, both null for grey.
    const int32_t* Cb = nullptr;
    const int32_t* Cr = nullptr;
    // True when chroma sample i covers pixels 2i and 2i + 1.
    bool Twice = false;
    // Pixels in each row.
    int32_t Count = 0;
};

enum class TJPEGKERNEL { Plain, Sse2, Avx2 };

// Whether this build and processor can run the kernel.
bool JpegKernelAvailable(TJPEGKERNEL kernel);

// Converts the rows with the fastest kernel available.
void JpegColourRows(const TJPEGROWS& rows);
// Converts the rows with the given kernel, which must be available.
void JpegColourRowsWith(TJPEGKERNEL kernel, const TJPEGROWS& rows);

} // namespace qz7
