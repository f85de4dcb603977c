// The drawing operations beside their anchors, on 640 x 480 pictures in the
// 32-bit and 5:6:5 formats: fills against memset, plain copies against
// memcpy, keyed copies, tiling and stretching against SDL2's blitter, and the
// three blends against pixman's OVER. Each pair is named X/us and X/anchor;
// after the run the ratio us / anchor of every pair is printed (below 1.0 is
// faster than the anchor).

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "lib/image/Image.h"

namespace {

using namespace qz7;

constexpr int32_t W = 640;
constexpr int32_t H = 480;

enum TFMT { Fmt32 = 32, Fmt565 = 16 };

// A stand-in display surface, so that the images take the format.
std::unique_ptr<TIMAGE> MakeImage(TFMT fmt, int32_t w, int32_t h)
{
    TIMAGE display(0, 0);
    display.SetFormat(0, 0, fmt, 0);
    if (fmt == Fmt565)
        display.Palette.SetFormat(11, 5, 5, 6, 0, 5);
    SetDisplaySurface(&display);
    auto image = std::make_unique<TIMAGE>(w, h);
    SetDisplaySurface(nullptr);
    return image;
}

void Noise(TIMAGE& image, uint32_t seed)
{
    std::mt19937 random(seed);
    for (int32_t i = 0; i < image.DataSize; ++i)
        image.Pixels.Address[i] = uint8_t(random());
    if (image.BytesPerPixel == 4)
        for (int32_t i = 3; i < image.DataSize; i += 4)
            image.Pixels.Address[i] = 0;
}

// Pixels where about a quarter are the key colour, in runs as in sprites.
void Sprite(TIMAGE& image, uint32_t key)
{
    Noise(image, 7);
    std::mt19937 random(11);
    for (int32_t y = 0; y < image.Height; ++y)
        for (int32_t x = 0; x < image.Width;) {
            const int32_t run = 1 + int32_t(random() % 24);
            const bool transparent = random() % 4 == 0;
            for (int32_t i = 0; i < run && x < image.Width; ++i, ++x)
                if (transparent)
                    image.WriteNative(image.PixelAddress(x, y), key);
        }
}

uint32_t SdlFormat(TFMT fmt)
{
    return fmt == Fmt32 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_RGB565;
}

pixman_format_code_t PixmanFormat(TFMT fmt)
{
    return fmt == Fmt32 ? PIXMAN_x8r8g8b8 : PIXMAN_r5g6b5;
}

struct TSDLSURFACEFREE {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using TSDLSURFACE = std::unique_ptr<SDL_Surface, TSDLSURFACEFREE>;

TSDLSURFACE SdlOver(TIMAGE& image, TFMT fmt)
{
    return TSDLSURFACE(SDL_CreateRGBSurfaceWithFormatFrom(image.Pixels.Address, image.Width, image.Height,
                                                          fmt, image.Pitch, SdlFormat(fmt)));
}

struct TPIXMANFREE {
    void operator()(pixman_image_t* p) const { pixman_image_unref(p); }
};
using TPIXMAN = std::unique_ptr<pixman_image_t, TPIXMANFREE>;

TPIXMAN PixmanOver(TIMAGE& image, TFMT fmt)
{
    return TPIXMAN(pixman_image_create_bits(PixmanFormat(fmt), image.Width, image.Height,
                                            reinterpret_cast<uint32_t*>(image.Pixels.Address), image.Pitch));
}

TPIXMAN PixmanSolid(uint16_t r, uint16_t g, uint16_t b, uint16_t a)
{
    // pixman colours are premultiplied 16-bit channels.
    const pixman_color_t c{uint16_t(r * a / 0xFFFF), uint16_t(g * a / 0xFFFF), uint16_t(b * a / 0xFFFF), a};
    return TPIXMAN(pixman_image_create_solid_fill(&c));
}

// ---- fills ----

void FillUs(benchmark::State& state, TFMT fmt)
{
    auto image = MakeImage(fmt, W, H);
    for (auto _ : state) {
        image->FillRect(0, 0, W - 1, H - 1, 0x02336699);
        benchmark::DoNotOptimize(image->Pixels.Address);
    }
}

void FillAnchor(benchmark::State& state, TFMT fmt)
{
    auto image = MakeImage(fmt, W, H);
    for (auto _ : state) {
        std::memset(image->Pixels.Address, 0x5A, size_t(image->DataSize));
        benchmark::DoNotOptimize(image->Pixels.Address);
    }
}

// ---- plain copies ----

void CopyUs(benchmark::State& state, TFMT fmt)
{
    auto source = MakeImage(fmt, W, H);
    auto target = MakeImage(fmt, W, H);
    Noise(*source, 1);
    for (auto _ : state) {
        source->Draw(*target, 0, 0);
        benchmark::DoNotOptimize(target->Pixels.Address);
    }
}

void CopyAnchor(benchmark::State& state, TFMT fmt)
{
    auto source = MakeImage(fmt, W, H);
    auto target = MakeImage(fmt, W, H);
    Noise(*source, 1);
    for (auto _ : state) {
        std::memcpy(target->Pixels.Address, source->Pixels.Address, size_t(source->DataSize));
        benchmark::DoNotOptimize(target->Pixels.Address);
    }
}

// ---- keyed copies ----

constexpr uint32_t Key32 = 0xFF00FF;
constexpr uint32_t Key565 = 0xF81F;

uint32_t KeyOf(TFMT fmt)
{
    return fmt == Fmt32 ? Key32 : Key565;
}

void KeyedUs(benchmark::State& state, TFMT fmt)
{
    auto source = MakeImage(fmt, W, H);
    auto target = MakeImage(fmt, W, H);
    Sprite(*source, KeyOf(fmt));
    source->SetColorKey(KeyOf(fmt) | NativeTag);
    for (auto _ : state) {
        source->Draw(*target, 0, 0);
        benchmark::DoNotOptimize(target->Pixels.Address);
    }
}

void KeyedAnchor(benchmark::State& state, TFMT fmt)
{
    auto source = MakeImage(fmt, W, H);
    auto target = MakeImage(fmt, W, H);
    Sprite(*source, KeyOf(fmt));
    TSDLSURFACE s = SdlOver(*source, fmt), t = SdlOver(*target, fmt);
    SDL_SetColorKey(s.get(), SDL_TRUE, KeyOf(fmt));
    for (auto _ : state) {
        SDL_BlitSurface(s.get(), nullptr, t.get(), nullptr);
        benchmark::DoNotOptimize(target->Pixels.Address);
    }
}

// ---- tiling: a 64 x 64 tile over the whole picture ----

void TiledUs(benchmark::State& state, TFMT fmt)
{
    auto tile = MakeImage(fmt, 64, 64);
    auto target = MakeImage(fmt, W, H);
    Noise(*tile, 3);
    for (auto _ : state) {
        tile->DrawTiled(*target, 0, 0, W - 1, H - 1);
        benchmark::DoNotOptimize(target->Pixels.Address);
    }
}

void TiledAnchor(benchmark::State& state, TFMT fmt)
{
    auto tile = MakeImage(fmt, 64, 64);
    auto target = MakeImage(fmt, W, H);
    Noise(*tile, 3);
    TSDLSURFACE s = SdlOver(*tile, fmt), t = SdlOver(*target, fmt);
    for (auto _ : state) {
        for (int y = 0; y < H; y += 64)
            for (int x = 0; x < W; x += 64) {
                SDL_Rect at{x, y, 64, 64};
                SDL_BlitSurface(s.get(), nullptr, t.get(), &at);
            }
        benchmark::DoNotOptimize(target->Pixels.Address);
    }
}

// ---- stretching: 400 x 300 onto the whole picture ----

void StretchUs(benchmark::State& state, TFMT fmt)
{
    auto source = MakeImage(fmt, 400, 300);
    auto target = MakeImage(fmt, W, H);
    Noise(*source, 4);
    for (auto _ : state) {
        source->DrawStretched(*target, 0, 0, W - 1, H - 1);
        benchmark::DoNotOptimize(target->Pixels.Address);
    }
}

void StretchAnchor(benchmark::State& state, TFMT fmt)
{
    auto source = MakeImage(fmt, 400, 300);
    auto target = MakeImage(fmt, W, H);
    Noise(*source, 4);
    TSDLSURFACE s = SdlOver(*source, fmt), t = SdlOver(*target, fmt);
    for (auto _ : state) {
        SDL_BlitScaled(s.get(), nullptr, t.get(), nullptr);
        benchmark::DoNotOptimize(target->Pixels.Address);
    }
}

// ---- translucent fill: colour over the picture at alpha 128 ----

void FillTranslucentUs(benchmark::State& state, TFMT fmt)
{
    auto image = MakeImage(fmt, W, H);
    Noise(*image, 5);
    for (auto _ : state) {
        image->FillRectTranslucent(0, 0, W - 1, H - 1, 0x02336699, 128);
        benchmark::DoNotOptimize(image->Pixels.Address);
    }
}

void FillTranslucentAnchor(benchmark::State& state, TFMT fmt)
{
    auto image = MakeImage(fmt, W, H);
    Noise(*image, 5);
    TPIXMAN dest = PixmanOver(*image, fmt);
    TPIXMAN solid = PixmanSolid(0x3333, 0x6666, 0x9999, 0x8080);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, solid.get(), nullptr, dest.get(), 0, 0, 0, 0, 0, 0, W, H);
        benchmark::DoNotOptimize(image->Pixels.Address);
    }
}

// ---- translucent copy at alpha 128 ----

void DrawTranslucentUs(benchmark::State& state, TFMT fmt)
{
    auto source = MakeImage(fmt, W, H);
    auto target = MakeImage(fmt, W, H);
    Noise(*source, 6);
    Noise(*target, 7);
    for (auto _ : state) {
        source->DrawTranslucent(*target, 0, 0, W - 1, H - 1, 0, 0, 128);
        benchmark::DoNotOptimize(target->Pixels.Address);
    }
}

void DrawTranslucentAnchor(benchmark::State& state, TFMT fmt)
{
    auto source = MakeImage(fmt, W, H);
    auto target = MakeImage(fmt, W, H);
    Noise(*source, 6);
    Noise(*target, 7);
    TPIXMAN s = PixmanOver(*source, fmt), t = PixmanOver(*target, fmt);
    TPIXMAN mask = PixmanSolid(0, 0, 0, 0x8080);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, s.get(), mask.get(), t.get(), 0, 0, 0, 0, 0, 0, W, H);
        benchmark::DoNotOptimize(target->Pixels.Address);
    }
}

// ---- solid colour through an 8-bit map (a third clear, a third solid) ----

std::vector<uint8_t> GlyphLikeWeights()
{
    std::vector<uint8_t> weights(size_t(W) * H);
    std::mt19937 random(9);
    for (uint8_t& w : weights) {
        const uint32_t r = random() % 3;
        w = r == 0 ? 0 : r == 1 ? 255 : uint8_t(random());
    }
    return weights;
}

void FillAlphaUs(benchmark::State& state, TFMT fmt)
{
    auto image = MakeImage(fmt, W, H);
    Noise(*image, 8);
    std::vector<uint8_t> weights = GlyphLikeWeights();
    TALPHAMAP map(W, H, 8, weights.data());
    for (auto _ : state) {
        image->FillRectAlpha(0, 0, W - 1, H - 1, map, 0x02336699);
        benchmark::DoNotOptimize(image->Pixels.Address);
    }
}

void FillAlphaAnchor(benchmark::State& state, TFMT fmt)
{
    auto image = MakeImage(fmt, W, H);
    Noise(*image, 8);
    std::vector<uint8_t> weights = GlyphLikeWeights();
    TPIXMAN dest = PixmanOver(*image, fmt);
    TPIXMAN solid = PixmanSolid(0x3333, 0x6666, 0x9999, 0xFFFF);
    TPIXMAN mask(pixman_image_create_bits(PIXMAN_a8, W, H, reinterpret_cast<uint32_t*>(weights.data()), W));
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, solid.get(), mask.get(), dest.get(), 0, 0, 0, 0, 0, 0, W, H);
        benchmark::DoNotOptimize(image->Pixels.Address);
    }
}

void RegisterPair(const std::string& name, void (*us)(benchmark::State&, TFMT),
                  void (*anchor)(benchmark::State&, TFMT))
{
    for (TFMT fmt : {Fmt32, Fmt565}) {
        const std::string full = name + (fmt == Fmt32 ? "32" : "565");
        benchmark::RegisterBenchmark((full + "/us").c_str(), us, fmt)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((full + "/anchor").c_str(), anchor, fmt)->Unit(benchmark::kMicrosecond);
    }
}

// Prints the usual table, then the ratio of every us/anchor pair.
class TRATIOREPORTER : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            Times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-28s %10s\n", "pair", "us/anchor");
        for (const auto& [name, time] : Times) {
            const size_t slash = name.rfind("/us");
            if (slash == std::string::npos || slash + 3 != name.size())
                continue;
            const auto anchor = Times.find(name.substr(0, slash) + "/anchor");
            if (anchor != Times.end() && anchor->second > 0)
                std::printf("%-28s %10.3f\n", name.substr(0, slash).c_str(), time / anchor->second);
        }
    }

private:
    std::map<std::string, double> Times;
};

} // namespace

int main(int argc, char** argv)
{
    RegisterPair("Fill", FillUs, FillAnchor);
    RegisterPair("Copy", CopyUs, CopyAnchor);
    RegisterPair("KeyedCopy", KeyedUs, KeyedAnchor);
    RegisterPair("Tiled64", TiledUs, TiledAnchor);
    RegisterPair("Stretch", StretchUs, StretchAnchor);
    RegisterPair("FillTranslucent", FillTranslucentUs, FillTranslucentAnchor);
    RegisterPair("DrawTranslucent", DrawTranslucentUs, DrawTranslucentAnchor);
    RegisterPair("FillAlpha8", FillAlphaUs, FillAlphaAnchor);
    benchmark::Initialize(&argc, argv);
    TRATIOREPORTER reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
