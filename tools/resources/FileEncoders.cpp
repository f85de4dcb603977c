// JPEG and PNG output through libjpeg-turbo and libpng. Neither library adds
// a time or a name of its own, so the bytes depend only on the pixels.

#include "tools/resources/FileEncoders.h"

#include <cstdio>
#include <stdexcept>

#include <jpeglib.h>
#include <png.h>

namespace carrowby::resources {
namespace {

// Turns a picture into JPEG or PNG bytes in memory, one row at a time. RowRGB unpacks a row into
// R, G, B triples, which the JPEG path hands on as they are and the PNG path interleaves with the
// alpha plane. The error callbacks throw, so a failure inside a library reaches the catch block of
// the encoding function, which destroys the library's objects and rethrows.
std::vector<uint8_t> RowRGB(qz7::TIMAGE& image, int32_t y)
{
    std::vector<uint8_t> row(size_t(image.Width) * 3);
    for (int32_t x = 0; x < image.Width; x++) {
        const qz7::TRGB c = image.Palette.Split(image.GetPixel(x, y));
        row[size_t(x) * 3] = c.R;
        row[size_t(x) * 3 + 1] = c.G;
        row[size_t(x) * 3 + 2] = c.B;
    }
    return row;
}

// libjpeg expects error_exit not to return, and its default ends the process; throwing passes the
// formatted text to EncodeJPEG's caller instead.
void JpegError(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    throw std::runtime_error(std::string("JPEG encoder: ") + text);
}

void PngError(png_structp, png_const_charp message)
{
    throw std::runtime_error(std::string("PNG encoder: ") + message);
}

void PngWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<TBYTES*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A vector has nothing to flush. With no function given, libpng could use its stdio flush, which
// would take the vector for a FILE.
void PngFlush(png_structp) {}

} // namespace

TBYTES EncodeJPEG(qz7::TIMAGE& image, int32_t quality)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    err.error_exit = JpegError;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    TBYTES out;
    try {
        jpeg_create_compress(&info);
        jpeg_mem_dest(&info, &buffer, &size);
        info.image_width = JDIMENSION(image.Width);
        info.image_height = JDIMENSION(image.Height);
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        // The defaults depend on in_color_space, so that is set first; quality and sampling come
        // after, or this call would overwrite them.
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, quality, TRUE);
        // The defaults store colour at half size both ways; factors of 1 for all three components
        // keep it at full size.
        for (int32_t c = 0; c < 3; c++) {
            info.comp_info[c].h_samp_factor = 1;
            info.comp_info[c].v_samp_factor = 1;
        }
        info.optimize_coding = TRUE;
        jpeg_start_compress(&info, TRUE);
        for (int32_t y = 0; y < image.Height; y++) {
            std::vector<uint8_t> row = RowRGB(image, y);
            JSAMPROW rows[1] = {row.data()};
            jpeg_write_scanlines(&info, rows, 1);
        }
        jpeg_finish_compress(&info);
        // The final address and length are in buffer and size once jpeg_finish_compress has run,
        // so the copy waits for it.
        out.assign(buffer, buffer + size);
    } catch (...) {
        jpeg_destroy_compress(&info);
        free(buffer);
        throw;
    }
    jpeg_destroy_compress(&info);
    free(buffer);
    return out;
}

TBYTES EncodePNG(qz7::TIMAGE& image, const std::vector<uint8_t>& alpha)
{
    // Checked before any libpng object exists, so this throw has nothing to release. A 2 x 3
    // picture needs 6 alpha bytes.
    if (alpha.size() != size_t(image.Width) * size_t(image.Height))
        throw std::invalid_argument("PNG encoder: alpha plane of the wrong size");
    TBYTES out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("PNG encoder: out of memory");
    }
    try {
        // PngWrite gets this pointer to out back through png_get_io_ptr. It must be set before
        // png_write_info, which already writes bytes.
        png_set_write_fn(png, &out, PngWrite, PngFlush);
        png_set_IHDR(png, info, png_uint_32(image.Width), png_uint_32(image.Height), 8,
                     PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, 9);
        png_write_info(png, info);
        std::vector<uint8_t> row(size_t(image.Width) * 4);
        for (int32_t y = 0; y < image.Height; y++) {
            const std::vector<uint8_t> rgb = RowRGB(image, y);
            for (int32_t x = 0; x < image.Width; x++) {
                for (int32_t c = 0; c < 3; c++)
                    row[size_t(x) * 4 + size_t(c)] = rgb[size_t(x) * 3 + size_t(c)];
                row[size_t(x) * 4 + 3] = alpha[size_t(y) * size_t(image.Width) + size_t(x)];
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, info);
    } catch (...) {
        png_destroy_write_struct(&png, &info);
        throw;
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace carrowby::resources
