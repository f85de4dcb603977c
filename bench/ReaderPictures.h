#pragma once
// The pictures the reader benchmarks decode: a photo-like picture (gradients,
// a disc, bands and a little noise) and its JPEG made by libjpeg-turbo's
// encoder at quality 85, 4:2:0.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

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
    Bytes rgb = PhotoPixels(width, height);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE); // 4:2:0 by default
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = &rgb[size_t(cinfo.next_scanline) * size_t(width) * 3];
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

} // namespace qz7bench
