/*
 * Compresses an RGB picture to a JPEG in memory with libjpeg. The order of calls matters: the
 * defaults depend on the input colour space, and they overwrite earlier settings, so the options
 * are applied between jpeg_set_defaults and jpeg_start_compress. Rows are then written one at a
 * time, and the result is copied out before the library's buffer is freed.
 */
#include "tests/support/JpegEncoder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace qz7test {

Bytes EncodeJpeg(const Bytes& rgb, int width, int height, const JpegOptions& options)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = options.Grey ? 1 : 3;
    cinfo.in_color_space = options.Grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, options.Quality, TRUE);
    cinfo.dct_method = JDCT_ISLOW;
    if (!options.Grey) {
        cinfo.comp_info[0].h_samp_factor = options.H;
        cinfo.comp_info[0].v_samp_factor = options.V;
        for (int c = 1; c < 3; c++)
            cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    }
    if (options.Progressive)
        jpeg_simple_progression(&cinfo);
    cinfo.restart_interval = unsigned(options.RestartMcus);
    jpeg_start_compress(&cinfo, TRUE);
    Bytes row(size_t(width) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint8_t* src = &rgb[size_t(cinfo.next_scanline) * size_t(width) * 3];
        // Green counts twice: (100, 200, 50) gives (100 + 400 + 50) / 4 = 137. Grey uses just the
        // first width bytes of the row.
        if (options.Grey)
            for (int x = 0; x < width; x++)
                row[size_t(x)] = uint8_t((src[3 * x] + 2 * src[3 * x + 1] + src[3 * x + 2]) / 4);
        else
            std::memcpy(row.data(), src, row.size());
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    // jpeg_mem_dest allocated this with malloc, and jpeg_destroy_compress leaves it to the caller.
    std::free(buffer);
    return out;
}

} // namespace qz7test
