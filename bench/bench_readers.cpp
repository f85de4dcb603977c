// The JPEG and GIF readers beside libjpeg-turbo and giflib, on the same files
// made by those libraries' encoders; the ratio table (RatioReporter.h) gives
// us / anchor from the medians of the repetitions.
//
// libjpeg-turbo decodes to 32-bit pixels with do_fancy_upsampling = FALSE:
// chroma is taken from the nearest sample, as our reader does, so both give
// the same kind of output (with fancy upsampling on it would do more work
// for a smoother picture). Its DCT is its default, the accurate integer one.
// The anchor is named "libjpeg-turbo-simd" in a plain run. Run with
// JSIMD_FORCENONE=1 it is "libjpeg-turbo-c": that pair is our SIMD (SSE2)
// against its plain C, not like against like. giflib slurps the file and maps
// it to 32-bit pixels.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "RatioReporter.h"
#include "ReaderPictures.h"
#include "lib/image/Readers.h"
#include "tests/support/Giflib.h"

namespace {

using qz7bench::Bytes;
using qz7bench::EncodeJpeg;
using qz7bench::PhotoPixels;

// A picture of the given size in colours colours: a card face (flat areas
// and outlines) for small sizes, a dithered photo for large ones.
Bytes EncodeGif(int width, int height, int colours)
{
    qz7test::GifFile file;
    file.Width = width;
    file.Height = height;
    for (int i = 0; i < colours; i++)
        file.GlobalTable.insert(file.GlobalTable.end(), {uint8_t(i * 3), uint8_t(255 - i), uint8_t(i * 7)});
    qz7test::GifPicture picture;
    picture.Width = width;
    picture.Height = height;
    Bytes rgb = PhotoPixels(width, height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            picture.Indices.push_back(colours <= 16
                                          ? uint8_t((x < 3 || y < 3 || (x / 12 + y / 15) % 5 == 0) ? 1 : 0)
                                          : uint8_t((p[0] / 32) << 5 | (p[1] / 32) << 2 | p[2] / 64));
        }
    file.Pictures.push_back(picture);
    return qz7test::EncodeGif(file);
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
    cinfo.do_fancy_upsampling = FALSE;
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

void GiflibDecode(const Bytes& gif, TPIXELS& pixels)
{
    qz7test::TGIFREADER reader(gif);
    GifFileType* file = reader.File();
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

// The JPEG anchor's name says whether libjpeg-turbo runs its SIMD or its C.
std::string JpegAnchorName()
{
    const char* forced = std::getenv("JSIMD_FORCENONE");
    return forced && std::strcmp(forced, "1") == 0 ? "libjpeg-turbo-c" : "libjpeg-turbo-simd";
}

void RegisterAll()
{
    struct TJPEGFILE {
        const char* Name;
        const Bytes& (*File)();
    };
    for (const TJPEGFILE& f :
         {TJPEGFILE{"JpegPhoto640Baseline", Photo}, TJPEGFILE{"JpegPhoto640Progressive", PhotoProgressive},
          TJPEGFILE{"JpegPhoto2048Baseline", PhotoLarge}}) {
        benchmark::RegisterBenchmark((std::string(f.Name) + "/us").c_str(), OursJpeg, f.File);
        benchmark::RegisterBenchmark((std::string(f.Name) + "/" + JpegAnchorName()).c_str(), AnchorJpeg,
                                     f.File);
    }
    struct TGIFFILE {
        const char* Name;
        const Bytes& (*File)();
    };
    for (const TGIFFILE& f : {TGIFFILE{"GifCard71x96", Card}, TGIFFILE{"GifScreen640x480", Screen}}) {
        benchmark::RegisterBenchmark((std::string(f.Name) + "/us").c_str(), OursGif, f.File);
        benchmark::RegisterBenchmark((std::string(f.Name) + "/giflib").c_str(), AnchorGif, f.File);
    }
}

} // namespace

int main(int argc, char** argv)
{
    RegisterAll();
    return qz7bench::RunWithRatios(argc, argv);
}
