#include "lib/image/RowKernels.h"

#include <algorithm>
#include <cwchar>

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

QZ7_ROW_LOOP void Keyed8(uint8_t* __restrict d, const uint8_t* __restrict s, int32_t n, uint32_t key)
{
    for (int32_t i = 0; i < n; ++i)
        d[i] = s[i] == key ? d[i] : s[i];
}

QZ7_ROW_LOOP void Keyed16(uint16_t* __restrict d, const uint16_t* __restrict s, int32_t n, uint32_t key)
{
    for (int32_t i = 0; i < n; ++i)
        d[i] = s[i] == key ? d[i] : s[i];
}

QZ7_ROW_LOOP void Keyed32(uint32_t* __restrict d, const uint32_t* __restrict s, int32_t n, uint32_t key)
{
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t v = s[i] & RGB32;
        d[i] = v == key ? d[i] : v;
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

QZ7_ROW_LOOP void BlendSource565(uint16_t* __restrict d, const uint16_t* __restrict s, int32_t n, uint32_t a,
                                 uint32_t inv, bool keyed, uint32_t key)
{
    if (keyed) {
        for (int32_t i = 0; i < n; ++i)
            d[i] = s[i] == key ? d[i] : uint16_t(Blend565(d[i], s[i], inv, a));
    } else {
        for (int32_t i = 0; i < n; ++i)
            d[i] = uint16_t(Blend565(d[i], s[i], inv, a));
    }
}

// Weight 0 keeps the pixel by the formula itself (d * 256 >> 8); only 255
// needs its own case.
QZ7_ROW_LOOP void Alpha32(uint32_t* __restrict d, const uint8_t* __restrict m, int32_t n, uint32_t v)
{
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t w = m[i];
        const uint32_t p = d[i];
        const uint32_t blended = m[i] == 0 ? p : Blend32(p, v, 256 - w, w);
        d[i] = w == 255 ? v : blended;
    }
}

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
