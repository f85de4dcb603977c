// The drawing operations beside their anchors, on 640 x 480 pictures in the
// 32-bit and 5:6:5 formats: fills against memset, plain copies against
// memcpy, keyed copies, tiling and stretching against SDL2's blitter, and the
// three blends against pixman's OVER. Each pair is named X/us and X/anchor;
// after the run the ratio us / anchor of every pair is printed, from the
// median of the repetitions (RatioReporter.h; below 1.0 is faster than the
// anchor).
//
// Each anchor runs as its users would run it at its best:
//   - Keyed copies: SDL with SDL_SetSurfaceRLE on, its own acceleration for
//     colour-keyed blits (the source is run-length encoded by a first blit
//     before the timing starts). Ours makes its own run-length form on the
//     second copy and uses it where the runs are long enough to pay
//     (KeyedCopyLongRuns); with KeyedCopy's short runs the two paths measure
//     about even and the plain one, the vectorised test of every pixel, runs.
//   - Blends in 5:6:5: pixman has no fast path for these operations onto
//     r5g6b5 (the review that set these anchors found so), so its general
//     path runs: rows fetched and widened to 8-bit channels, combined, and
//     narrowed back. Its 5:6:5 times are 2 to 6 times its 32-bit ones here;
//     with PIXMAN_DISABLE="sse2 ssse3 mmx fast" every anchor becomes 3 to 15
//     times slower, so that general path still runs its SIMD fetchers and
//     combiners: the anchor is at its best.
//   - The 5:6:5 translucent copy: SDL's own blend of a 5:6:5 surface with a
//     surface alpha (blend mode BLEND, alpha modulation), its fast path for
//     exactly this case, at alpha 128 and 100; pixman's general path is
//     kept beside it as DrawTranslucent565/pixman. A last table gives how
//     far SDL's results differ from ours.
//   - The results of a blend pair are not the same bits: we weigh with
//     alpha + 1 and 255 - alpha (64ths in 5:6:5) and shift, pixman divides
//     premultiplied values by 255 and rounds. After the ratios a second table
//     gives, per blend pair, the largest difference in any 8-bit channel and
//     the share of pixels that differ at all.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "RatioReporter.h"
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

// Pixels where about a quarter are the key colour, in runs of 1 to longest
// pixels.
void Sprite(TIMAGE& image, uint32_t key, int32_t longest = 24)
{
    Noise(image, 7);
    std::mt19937 random(11);
    for (int32_t y = 0; y < image.Height; ++y)
        for (int32_t x = 0; x < image.Width;) {
            const int32_t run = 1 + int32_t(random() % uint32_t(longest));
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

// Runs of up to 24 pixels (KeyedCopy) or up to 240 (KeyedCopyLongRuns, where
// rows change between key and picture a few times, as a card's or a
// figure's do).
void KeyedUs(benchmark::State& state, TFMT fmt, int32_t longest)
{
    auto source = MakeImage(fmt, W, H);
    auto target = MakeImage(fmt, W, H);
    Sprite(*source, KeyOf(fmt), longest);
    source->SetColorKey(KeyOf(fmt) | NativeTag);
    for (auto _ : state) {
        source->Draw(*target, 0, 0);
        benchmark::DoNotOptimize(target->Pixels.Address);
    }
}

void KeyedAnchor(benchmark::State& state, TFMT fmt, int32_t longest)
{
    auto source = MakeImage(fmt, W, H);
    auto target = MakeImage(fmt, W, H);
    Sprite(*source, KeyOf(fmt), longest);
    TSDLSURFACE s = SdlOver(*source, fmt), t = SdlOver(*target, fmt);
    SDL_SetColorKey(s.get(), SDL_TRUE, KeyOf(fmt));
    SDL_SetSurfaceRLE(s.get(), 1);
    SDL_BlitSurface(s.get(), nullptr, t.get(), nullptr);
    for (auto _ : state) {
        SDL_BlitSurface(s.get(), nullptr, t.get(), nullptr);
        benchmark::DoNotOptimize(target->Pixels.Address);
    }
}

void KeyedShortUs(benchmark::State& state, TFMT fmt)
{
    KeyedUs(state, fmt, 24);
}
void KeyedShortAnchor(benchmark::State& state, TFMT fmt)
{
    KeyedAnchor(state, fmt, 24);
}
void KeyedLongUs(benchmark::State& state, TFMT fmt)
{
    KeyedUs(state, fmt, 240);
}
void KeyedLongAnchor(benchmark::State& state, TFMT fmt)
{
    KeyedAnchor(state, fmt, 240);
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

// SDL's own blend of a 5:6:5 surface with a surface alpha onto another, its
// fast path for this case (5.8 times pixman's general path here).
void DrawTranslucentSdl(benchmark::State& state, TFMT fmt, int32_t alpha)
{
    auto source = MakeImage(fmt, W, H);
    auto target = MakeImage(fmt, W, H);
    Noise(*source, 6);
    Noise(*target, 7);
    TSDLSURFACE s = SdlOver(*source, fmt), t = SdlOver(*target, fmt);
    SDL_SetSurfaceBlendMode(s.get(), SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceAlphaMod(s.get(), Uint8(alpha));
    for (auto _ : state) {
        SDL_BlitSurface(s.get(), nullptr, t.get(), nullptr);
        benchmark::DoNotOptimize(target->Pixels.Address);
    }
}

void DrawTranslucentAt(benchmark::State& state, TFMT fmt, int32_t alpha)
{
    auto source = MakeImage(fmt, W, H);
    auto target = MakeImage(fmt, W, H);
    Noise(*source, 6);
    Noise(*target, 7);
    for (auto _ : state) {
        source->DrawTranslucent(*target, 0, 0, W - 1, H - 1, 0, 0, alpha);
        benchmark::DoNotOptimize(target->Pixels.Address);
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

// ---- how far the blends' results differ from pixman's ----

struct TBLENDDIFFERENCE {
    int32_t Largest = 0;    // in any 8-bit channel
    double Differing = 0.0; // share of pixels with any channel different
};

// Both blends once on the same target pixels, compared channel by channel
// in 8-bit levels (5:6:5 channels widened as the palette widens them).
TBLENDDIFFERENCE CompareBlend(TFMT fmt, void (*us)(TIMAGE& target, TIMAGE& source, const TALPHAMAP& map),
                              void (*anchor)(pixman_image_t* target, pixman_image_t* source,
                                             pixman_image_t* mask))
{
    auto source = MakeImage(fmt, W, H);
    auto ours = MakeImage(fmt, W, H);
    auto theirs = MakeImage(fmt, W, H);
    Noise(*source, 6);
    Noise(*ours, 7);
    Noise(*theirs, 7);
    std::vector<uint8_t> weights = GlyphLikeWeights();
    TALPHAMAP map(W, H, 8, weights.data());
    us(*ours, *source, map);
    TPIXMAN s = PixmanOver(*source, fmt), t = PixmanOver(*theirs, fmt);
    TPIXMAN mask(pixman_image_create_bits(PIXMAN_a8, W, H, reinterpret_cast<uint32_t*>(weights.data()), W));
    anchor(t.get(), s.get(), mask.get());
    TBLENDDIFFERENCE d;
    int64_t differing = 0;
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            const TRGB a = ours->Palette.Split(ours->GetPixel(x, y));
            const TRGB b = theirs->Palette.Split(theirs->GetPixel(x, y));
            const int32_t most = std::max({std::abs(a.R - b.R), std::abs(a.G - b.G), std::abs(a.B - b.B)});
            d.Largest = std::max(d.Largest, most);
            differing += most > 0;
        }
    d.Differing = double(differing) / (double(W) * H);
    return d;
}

void PrintBlendDifferences()
{
    struct TCASE {
        const char* Name;
        void (*Us)(TIMAGE&, TIMAGE&, const TALPHAMAP&);
        void (*Anchor)(pixman_image_t*, pixman_image_t*, pixman_image_t*);
    };
    const TCASE cases[] = {
        {"FillTranslucent",
         [](TIMAGE& t, TIMAGE&, const TALPHAMAP&) {
             t.FillRectTranslucent(0, 0, W - 1, H - 1, 0x02336699, 128);
         },
         [](pixman_image_t* t, pixman_image_t*, pixman_image_t*) {
             TPIXMAN solid = PixmanSolid(0x3333, 0x6666, 0x9999, 0x8080);
             pixman_image_composite32(PIXMAN_OP_OVER, solid.get(), nullptr, t, 0, 0, 0, 0, 0, 0, W, H);
         }},
        {"DrawTranslucent",
         [](TIMAGE& t, TIMAGE& s, const TALPHAMAP&) { s.DrawTranslucent(t, 0, 0, W - 1, H - 1, 0, 0, 128); },
         [](pixman_image_t* t, pixman_image_t* s, pixman_image_t*) {
             TPIXMAN mask = PixmanSolid(0, 0, 0, 0x8080);
             pixman_image_composite32(PIXMAN_OP_OVER, s, mask.get(), t, 0, 0, 0, 0, 0, 0, W, H);
         }},
        {"FillAlpha8",
         [](TIMAGE& t, TIMAGE&, const TALPHAMAP& m) { t.FillRectAlpha(0, 0, W - 1, H - 1, m, 0x02336699); },
         [](pixman_image_t* t, pixman_image_t*, pixman_image_t* m) {
             TPIXMAN solid = PixmanSolid(0x3333, 0x6666, 0x9999, 0xFFFF);
             pixman_image_composite32(PIXMAN_OP_OVER, solid.get(), m, t, 0, 0, 0, 0, 0, 0, W, H);
         }},
    };
    std::printf("\n%-28s %16s %16s\n", "blend vs pixman", "largest channel", "pixels differing");
    for (const TCASE& c : cases)
        for (TFMT fmt : {Fmt32, Fmt565}) {
            const TBLENDDIFFERENCE d = CompareBlend(fmt, c.Us, c.Anchor);
            const std::string name = std::string(c.Name) + (fmt == Fmt32 ? "32" : "565");
            std::printf("%-28s %16d %15.1f%%\n", name.c_str(), d.Largest, 100.0 * d.Differing);
        }
}

// Ours and SDL's 5:6:5 translucent copy once on the same pixels, compared
// as the blends against pixman are.
TBLENDDIFFERENCE CompareWithSdl(int32_t alpha)
{
    auto source = MakeImage(Fmt565, W, H);
    auto ours = MakeImage(Fmt565, W, H);
    auto theirs = MakeImage(Fmt565, W, H);
    Noise(*source, 6);
    Noise(*ours, 7);
    Noise(*theirs, 7);
    source->DrawTranslucent(*ours, 0, 0, W - 1, H - 1, 0, 0, alpha);
    TSDLSURFACE s = SdlOver(*source, Fmt565), t = SdlOver(*theirs, Fmt565);
    SDL_SetSurfaceBlendMode(s.get(), SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceAlphaMod(s.get(), Uint8(alpha));
    SDL_BlitSurface(s.get(), nullptr, t.get(), nullptr);
    TBLENDDIFFERENCE d;
    int64_t differing = 0;
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            const TRGB a = ours->Palette.Split(ours->GetPixel(x, y));
            const TRGB b = theirs->Palette.Split(theirs->GetPixel(x, y));
            const int32_t most = std::max({std::abs(a.R - b.R), std::abs(a.G - b.G), std::abs(a.B - b.B)});
            d.Largest = std::max(d.Largest, most);
            differing += most > 0;
        }
    d.Differing = double(differing) / (double(W) * H);
    return d;
}

void PrintSdlDifferences()
{
    std::printf("\n%-28s %16s %16s\n", "blend vs SDL", "largest channel", "pixels differing");
    for (int32_t alpha : {128, 100}) {
        const TBLENDDIFFERENCE d = CompareWithSdl(alpha);
        const std::string name = "DrawTranslucent565 alpha " + std::to_string(alpha);
        std::printf("%-28s %16d %15.1f%%\n", name.c_str(), d.Largest, 100.0 * d.Differing);
    }
}

} // namespace

int main(int argc, char** argv)
{
    RegisterPair("Fill", FillUs, FillAnchor);
    RegisterPair("Copy", CopyUs, CopyAnchor);
    RegisterPair("KeyedCopy", KeyedShortUs, KeyedShortAnchor);
    RegisterPair("KeyedCopyLongRuns", KeyedLongUs, KeyedLongAnchor);
    RegisterPair("Tiled64", TiledUs, TiledAnchor);
    RegisterPair("Stretch", StretchUs, StretchAnchor);
    RegisterPair("FillTranslucent", FillTranslucentUs, FillTranslucentAnchor);
    // The 5:6:5 translucent copy is measured against SDL's 5:6:5 blend, at
    // the alpha of the other blends (128, for which SDL has a path of its
    // own) and at 100 (its general 5:6:5 path); pixman's stays beside it.
    benchmark::RegisterBenchmark("DrawTranslucent32/us", DrawTranslucentUs, Fmt32)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("DrawTranslucent32/anchor", DrawTranslucentAnchor, Fmt32)
        ->Unit(benchmark::kMicrosecond);
    for (int32_t alpha : {128, 100}) {
        const std::string name = alpha == 128 ? "DrawTranslucent565" : "DrawTranslucent565Alpha100";
        benchmark::RegisterBenchmark((name + "/us").c_str(), DrawTranslucentAt, Fmt565, alpha)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((name + "/anchor").c_str(), DrawTranslucentSdl, Fmt565, alpha)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("DrawTranslucent565/pixman", DrawTranslucentAnchor, Fmt565)
        ->Unit(benchmark::kMicrosecond);
    RegisterPair("FillAlpha8", FillAlphaUs, FillAlphaAnchor);
    qz7bench::RunWithRatios(argc, argv);
    PrintBlendDifferences();
    PrintSdlDifferences();
    return 0;
}
