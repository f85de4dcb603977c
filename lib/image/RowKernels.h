#pragma once
// The inner loops of the fast drawing paths: one row of pixels each, with
// every bound already checked by the caller. Not part of the library's
// interface.
//
// Each loop is written once, in plain C++, and compiled for the baseline
// processor and, where the compiler can, for wider vector units as well; the
// program picks the widest variant the processor has when it starts. All
// variants compute the same integer formula, so the result does not depend on
// the processor.

#include <cstddef>
#include <cstdint>

namespace qz7::kernels {

void Fill16(uint16_t* d, int32_t n, uint16_t v);
void Fill32(uint32_t* d, int32_t n, uint32_t v);

// Keyed copies: pixels equal to the key (after masking) are skipped; the
// others are stored masked.
void Keyed8(uint8_t* d, const uint8_t* s, int32_t n, uint32_t key);
void Keyed16(uint16_t* d, const uint16_t* s, int32_t n, uint32_t key);
void Keyed32(uint32_t* d, const uint32_t* s, int32_t n, uint32_t key); // low 24 bits

// The pixels of a run-length row that are not the key: columns X to
// X + Count - 1.
struct TSPAN {
    uint16_t X;
    uint16_t Count;
};
// Copies the spans of one row from their pixels, which follow each other
// in data: column x of a span to d[x - from], bytesPerPixel bytes each.
// Every span lies at or right of from.
void CopySpans(uint8_t* d, const uint8_t* data, const TSPAN* spans, int32_t n, int32_t from,
               int32_t bytesPerPixel);

// d := blend of d (weight inv) and a constant colour, given as its red-blue
// and green parts already multiplied by their weight.
void BlendConst32(uint32_t* d, int32_t n, uint32_t vrbWeighted, uint32_t vgWeighted, uint32_t inv);
void BlendConst565(uint16_t* d, int32_t n, uint32_t vrbWeighted, uint32_t vgWeighted, uint32_t inv);

// d := blend of s (weight a) and d (weight inv); with keyed set, pixels whose
// source equals key are left.
void BlendSource32(uint32_t* d, const uint32_t* s, int32_t n, uint32_t a, uint32_t inv, bool keyed,
                   uint32_t key);
void BlendSource565(uint16_t* d, const uint16_t* s, int32_t n, uint32_t a, uint32_t inv, bool keyed,
                    uint32_t key);

// 8-bit weights m: 0 leaves the pixel, 255 stores the colour, the rest blend.
// The colour is one value (v) or one per pixel (colours); a 32-bit colour is
// a native value, its top byte 0.
void Alpha32(uint32_t* d, const uint8_t* m, int32_t n, uint32_t v);
// The same over rows rows of n pixels, the target's and the map's rows
// pitch and mapPitch bytes apart.
void Alpha32Rect(uint8_t* d, intptr_t pitch, const uint8_t* m, intptr_t mapPitch, int32_t n, int32_t rows,
                 uint32_t v);
void Alpha565(uint16_t* d, const uint8_t* m, int32_t n, uint32_t v);
void AlphaEach32(uint32_t* d, const uint8_t* m, int32_t n, const uint32_t* colours);
void AlphaEach565(uint16_t* d, const uint8_t* m, int32_t n, const uint16_t* colours);

// Nearest-pixel rows: d[i] := s[columns[i]], skipping key values when keyed.
void Stretch8(uint8_t* d, const uint8_t* s, const int32_t* columns, int32_t n, bool keyed, uint32_t key);
void Stretch16(uint16_t* d, const uint16_t* s, const int32_t* columns, int32_t n, bool keyed, uint32_t key);
void Stretch32(uint32_t* d, const uint32_t* s, const int32_t* columns, int32_t n, bool keyed, uint32_t key);

} // namespace qz7::kernels
