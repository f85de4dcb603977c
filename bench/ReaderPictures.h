#pragma once
// The pictures the reader benchmarks decode: a photo-like picture (gradients,
// a disc, bands and a little noise) and its JPEG made by libjpeg-turbo's
// encoder (through the tests' own glue) at quality 85, 4:2:0.

#include <cstdint>
#include <vector>

#include "tests/support/JpegEncoder.h"

namespace qz7bench {

using Bytes = std::vector<uint8_t>;

inline Bytes PhotoPixels(int width, int height)
{
    Bytes rgb(size_t(width) * size_t(height) * 3);
    uint32_t state = 12345;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            state = state * 1664525u + 1013904223u;
            int noise = int(state >> 28) - 8;
            double fx = double(x) / width, fy = double(y) / height;
            int r = int(255 * fx), g = int(255 * fy), b = int(128 + 100 * ((x / 23 + y / 17) % 3 - 1));
            if ((fx - 0.5) * (fx - 0.5) + (fy - 0.5) * (fy - 0.5) < 0.06)
                r = 255 - r, g = g / 2;
            auto clamp = [](int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
            uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            p[0] = clamp(r + noise), p[1] = clamp(g + noise), p[2] = clamp(b - noise);
        }
    return rgb;
}

inline Bytes EncodeJpeg(int width, int height, bool progressive)
{
    qz7test::JpegOptions options;
    options.Quality = 85;
    options.H = options.V = 2; // 4:2:0
    options.Progressive = progressive;
    return qz7test::EncodeJpeg(PhotoPixels(width, height), width, height, options);
}

} // namespace qz7bench
