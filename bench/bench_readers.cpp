// The JPEG and GIF readers beside libjpeg-turbo and giflib, on the same files
// made by those libraries' encoders. libjpeg-turbo decodes to 32-bit pixels
// with its default settings; run once as is and once with JSIMD_FORCENONE=1
// for its plain C paths. giflib slurps the file and maps it to 32-bit pixels.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>

#include "lib/image/Readers.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes PhotoPixels(int width, int height)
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

Bytes EncodeJpeg(int width, int height, bool progressive)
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

int WriteGif(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// A picture of the given size in colours colours: a card face (flat areas
// and outlines) for small sizes, a dithered photo for large ones.
Bytes EncodeGif(int width, int height, int colours)
{
    std::vector<GifColorType> table(static_cast<size_t>(colours));
    for (int i = 0; i < colours; i++)
        table[size_t(i)] = {GifByteType(i * 3), GifByteType(255 - i), GifByteType(i * 7)};
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteGif, &error);
    EGifSetGifVersion(gif, true);
    ColorMapObject* map = GifMakeMapObject(colours, table.data());
    EGifPutScreenDesc(gif, width, height, 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
    Bytes rgb = PhotoPixels(width, height);
    std::vector<GifPixelType> line(static_cast<size_t>(width));
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            line[size_t(x)] = colours <= 16
                                  ? GifPixelType((x < 3 || y < 3 || (x / 12 + y / 15) % 5 == 0) ? 1 : 0)
                                  : GifPixelType((p[0] / 32) << 5 | (p[1] / 32) << 2 | p[2] / 64);
        }
        EGifPutLine(gif, line.data(), width);
    }
    GifFreeMapObject(map);
    EGifCloseFile(gif, &error);
    return out;
}

// ---- the anchors ----

// Each decode writes into fresh pixel storage, as our readers do (every
// decode makes a new image): the storage is allocated, not cleared.
struct TPIXELS {
    std::unique_ptr<uint8_t[]> Bytes;
    size_t Size = 0;
    void Allocate(size_t n)
    {
        Bytes = std::make_unique_for_overwrite<uint8_t[]>(n);
        Size = n;
    }
};

void LibjpegDecode(const Bytes& jpeg, TPIXELS& pixels)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), (unsigned long)jpeg.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    const size_t stride = size_t(cinfo.output_width) * 4;
    pixels.Allocate(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels.Bytes.get() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

struct ReadState {
    const Bytes* Data;
    size_t Pos;
};

int ReadGif(GifFileType* gif, GifByteType* data, int length)
{
    auto* s = static_cast<ReadState*>(gif->UserData);
    size_t n = std::min(size_t(length), s->Data->size() - s->Pos);
    std::memcpy(data, s->Data->data() + s->Pos, n);
    s->Pos += n;
    return int(n);
}

void GiflibDecode(const Bytes& gif, TPIXELS& pixels)
{
    ReadState state{&gif, 0};
    int error = 0;
    GifFileType* file = DGifOpen(&state, ReadGif, &error);
    DGifSlurp(file);
    const SavedImage& image = file->SavedImages[0];
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : file->SColorMap;
    uint32_t table[256] = {};
    for (int i = 0; i < map->ColorCount; i++)
        table[i] = uint32_t(map->Colors[i].Red) << 16 | map->Colors[i].Green << 8 | map->Colors[i].Blue;
    const size_t count = size_t(image.ImageDesc.Width) * size_t(image.ImageDesc.Height);
    pixels.Allocate(count * 4);
    uint32_t* out = reinterpret_cast<uint32_t*>(pixels.Bytes.get());
    for (size_t i = 0; i < count; i++)
        out[i] = table[image.RasterBits[i]];
    DGifCloseFile(file, &error);
}

// ---- the files and the benchmarks ----

const Bytes& Photo()
{
    static Bytes b = EncodeJpeg(640, 480, false);
    return b;
}
const Bytes& PhotoProgressive()
{
    static Bytes b = EncodeJpeg(640, 480, true);
    return b;
}
const Bytes& PhotoLarge()
{
    static Bytes b = EncodeJpeg(2048, 1536, false);
    return b;
}
const Bytes& Card()
{
    static Bytes b = EncodeGif(71, 96, 16);
    return b;
}
const Bytes& Screen()
{
    static Bytes b = EncodeGif(640, 480, 256);
    return b;
}

void OursJpeg(benchmark::State& state, const Bytes& (*file)())
{
    qz7::TMEMORY block;
    block.SetSize(int32_t(file().size()));
    block.WriteAt(0, block.Size, file().data());
    for (auto _ : state) {
        qz7::TIMAGE image(0, 0);
        qz7::DecodeJPEG(block, image);
        benchmark::DoNotOptimize(image.Pixels.Address);
    }
}
void AnchorJpeg(benchmark::State& state, const Bytes& (*file)())
{
    for (auto _ : state) {
        TPIXELS pixels;
        LibjpegDecode(file(), pixels);
        benchmark::DoNotOptimize(pixels.Bytes.get());
    }
}
void OursGif(benchmark::State& state, const Bytes& (*file)())
{
    qz7::TMEMORY block;
    block.SetSize(int32_t(file().size()));
    block.WriteAt(0, block.Size, file().data());
    for (auto _ : state) {
        qz7::TIMAGE image(0, 0);
        qz7::DecodeGIF(block, image, 1);
        benchmark::DoNotOptimize(image.Pixels.Address);
    }
}
void AnchorGif(benchmark::State& state, const Bytes& (*file)())
{
    for (auto _ : state) {
        TPIXELS pixels;
        GiflibDecode(file(), pixels);
        benchmark::DoNotOptimize(pixels.Bytes.get());
    }
}

BENCHMARK_CAPTURE(OursJpeg, Photo640Baseline, Photo);
BENCHMARK_CAPTURE(AnchorJpeg, Photo640Baseline, Photo);
BENCHMARK_CAPTURE(OursJpeg, Photo640Progressive, PhotoProgressive);
BENCHMARK_CAPTURE(AnchorJpeg, Photo640Progressive, PhotoProgressive);
BENCHMARK_CAPTURE(OursJpeg, Photo2048Baseline, PhotoLarge);
BENCHMARK_CAPTURE(AnchorJpeg, Photo2048Baseline, PhotoLarge);
BENCHMARK_CAPTURE(OursGif, Card71x96, Card);
BENCHMARK_CAPTURE(AnchorGif, Card71x96, Card);
BENCHMARK_CAPTURE(OursGif, Screen640x480, Screen);
BENCHMARK_CAPTURE(AnchorGif, Screen640x480, Screen);

} // namespace

BENCHMARK_MAIN();
