/*
 * Builds deterministic test pictures, decodes reference JPEGs through libjpeg, and runs the image
 * readers over in-memory files so that their results can be compared as plain values.
 * DecodeOutcome is the centre: it copies bytes into a memory block, calls one of the small decoder
 * adapters on a fresh image and turns the result or the library exception into an Outcome.
 * ExpectOutcomes drives it over a table of damaged files and saves each file through WriteCorpus
 * on the way. The temporary directory is the one state shared between calls.
 */
#include "TestPictures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <jpeglib.h>

#include "lib/core/Errors.h"
#include "lib/image/Readers.h"

namespace qz7test {

Bytes PhotoPixels(int width, int height, uint32_t seed)
{
    Bytes rgb(size_t(width) * size_t(height) * 3);
    // Unsigned arithmetic wraps by definition, so one seed gives the same noise on every platform.
    uint32_t state = seed * 2654435761u + 1;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            state = state * 1664525u + 1013904223u;
            // The top four bits give 0 to 15, so noise runs from -8 to 7.
            int noise = int(state >> 28) - 8;
            // The last column reaches exactly 255; a picture one pixel wide divides by 1 instead
            // of 0.
            int r = (x * 255) / (width > 1 ? width - 1 : 1);
            int g = (y * 255) / (height > 1 ? height - 1 : 1);
            int b = ((x / 7 + y / 5) % 2) ? 200 : 40;
            // A disc around the centre gets inverted red, which adds a curved edge. At 64 x 64 the
            // limit is 256, a radius of 16 pixels.
            if ((x - width / 2) * (x - width / 2) + (y - height / 2) * (y - height / 2) < width * height / 16)
                r = 255 - r, b = 120;
            // Noise can push a gradient end out of range, such as 255 + 7 = 262, which would wrap
            // to 6 without the clamp.
            auto clamp = [](int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
            uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            p[0] = clamp(r + noise);
            p[1] = clamp(g + noise);
            p[2] = clamp(b - noise);
        }
    return rgb;
}

// Expects a decodable file: the standard error manager ends the process on a fatal libjpeg error
// rather than returning.
Bytes LibjpegDecode(const Bytes& jpeg, int& width, int& height)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), (unsigned long)jpeg.size());
    jpeg_read_header(&cinfo, TRUE);
    // These settings must follow jpeg_read_header, which fills in defaults, and precede
    // jpeg_start_decompress, which fixes the output size and uses them.
    cinfo.out_color_space = JCS_RGB;
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&cinfo);
    width = int(cinfo.output_width);
    height = int(cinfo.output_height);
    Bytes rgb(size_t(width) * size_t(height) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        // jpeg_read_scanlines advances output_scanline, so the next turn addresses the following
        // row.
        JSAMPROW rows[1] = {&rgb[size_t(cinfo.output_scanline) * size_t(width) * 3]};
        jpeg_read_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return rgb;
}

std::vector<uint32_t> ImagePixels(qz7::TIMAGE& image)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < image.Height; y++)
        for (int x = 0; x < image.Width; x++)
            pixels.push_back(image.Palette.ToRGB(image.GetPixel(x, y)) & 0xFFFFFF);
    return pixels;
}

namespace {
class TEMPTYIMAGE : public qz7::TIMAGE {
public:
    TEMPTYIMAGE() : TIMAGE(0, 0, TNOSTORAGE{}) {}
};
} // namespace

std::unique_ptr<qz7::TIMAGE> NewImage()
{
    return std::make_unique<TEMPTYIMAGE>();
}

// GoogleTest finds this by argument-dependent lookup and uses it to print both sides of a failed
// comparison.
void PrintTo(const Outcome& outcome, std::ostream* out)
{
    if (outcome.Error)
        *out << "refused with error " << outcome.Error;
    else
        *out << "decoded " << outcome.Width << " x " << outcome.Height;
}

void GifDecoder(qz7::TMEMORY& data, qz7::TIMAGE& image)
{
    qz7::DecodeGIF(data, image, 1);
}
void JpegDecoder(qz7::TMEMORY& data, qz7::TIMAGE& image)
{
    qz7::DecodeJPEG(data, image);
}
void PcxDecoder(qz7::TMEMORY& data, qz7::TIMAGE& image)
{
    qz7::DecodePCX(data, image);
}
void IconDecoder(qz7::TMEMORY& data, qz7::TIMAGE& image)
{
    qz7::DecodeIcon(data, image, 1);
}
// DecodeBMP reports a refusal by returning false; raising here lets DecodeOutcome handle it like
// the other readers.
void BmpDecoder(qz7::TMEMORY& data, qz7::TIMAGE& image)
{
    if (!qz7::DecodeBMP(data, image))
        qz7::RaiseLibraryError("refused", qz7::errFileTypeUnknown);
}

Outcome DecodeOutcome(Decoder decoder, const Bytes& bytes, std::unique_ptr<qz7::TIMAGE>* kept)
{
    qz7::TMEMORY block;
    ToMemory(bytes, block);
    auto image = NewImage();
    Outcome outcome;
    try {
        decoder(block, *image);
        // Reached only when the reader did not raise. A refusal records 0 x 0, whatever size the
        // image had by then. Exceptions of other types pass through to the test.
        outcome = Decoded(image->Width, image->Height);
    } catch (const qz7::EQZ7EXCEPTION& e) {
        outcome = Refused(e.ErrorCode);
    }
    // The image is handed over after a refusal too, in the state the reader left it.
    if (kept)
        *kept = std::move(image);
    return outcome;
}

void ExpectOutcomes(Decoder decoder, const Bytes& good, const std::vector<BadFile>& rows,
                    const std::string& corpus, const std::string& suffix)
{
    for (const BadFile& row : rows) {
        // Each row starts from its own copy, so changes do not add up. The seed is written before
        // decoding and so exists even if the reader crashes.
        Bytes file = good;
        row.Change(file);
        WriteCorpus(corpus, row.Name + suffix, file);
        EXPECT_EQ(DecodeOutcome(decoder, file), row.Expected) << row.Name;
    }
}

void ToMemory(const Bytes& bytes, qz7::TMEMORY& block)
{
    block.SetSize(int32_t(bytes.size()));
    if (!bytes.empty())
        block.WriteAt(0, int32_t(bytes.size()), bytes.data());
}

void WriteCorpus(const std::string& name, const std::string& file, const Bytes& bytes)
{
    const char* dir = std::getenv("QZ7_CORPUS_DIR");
    if (!dir || !*dir)
        return;
    std::filesystem::path folder = std::filesystem::path(dir) / name;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::ofstream out(folder / file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

namespace {
// Made on first use, removed with everything in it when the program ends.
struct TTEMPDIR {
    std::string Path;
    TTEMPDIR()
    {
        // mkdtemp replaces the six X characters in place, so the name needs a writable buffer.
        std::string pattern = (std::filesystem::temp_directory_path() / "qz7readersXXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp");
        Path = pattern;
    }
    ~TTEMPDIR()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code error;
        std::filesystem::remove_all(Path, error);
    }
};
} // namespace

std::string TempDir()
{
    static TTEMPDIR dir;
    return dir.Path;
}

} // namespace qz7test
