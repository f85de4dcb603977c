// The fonts beside their anchors, drawing one 30-character line onto a
// 640 x 480 32-bit picture:
//   TrueTypeCached     our TrueType font at 16 x 16, smooth, its glyph cache warm,
//                      against FreeType loading and rendering every glyph on
//                      every draw (blended through the same alpha-map fill);
//   TrueTypeVsSdlTtf   the same draw against SDL_ttf's TTF_RenderUTF8_Blended
//                      of the line from the same file and size, blitted onto
//                      a 32-bit surface;
//   Builtin            the built-in font's line against memset of its 240 x 16
//                      area.
// Each pair is named X/us and X/anchor; after the run the ratio us / anchor
// of every pair is printed (below 1.0 is faster than the anchor), from the
// fastest repetition of each.

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lib/font/Font.h"
#include "lib/font/TrueTypeFont.h"

namespace {

using namespace qz7;

constexpr int32_t W = 640;
constexpr int32_t H = 480;
constexpr int32_t Size = 16;
const std::string Line = "Bid 7 No Trumps: 520 to -80 ok"; // 30 characters
const ColorValue Colour = 0x02F0E0A0;

std::unique_ptr<TIMAGE> Target()
{
    auto image = std::make_unique<TIMAGE>(W, H);
    image->Clear(0x02204030);
    return image;
}

void TrueTypeUs(benchmark::State& state)
{
    auto image = Target();
    auto font = TFONT_TRUETYPE::Create(QZ7_BENCH_TTF, Size, Size);
    font->SetSmooth(true);
    font->DrawText(*image, 10, 200, Line, Colour);
    for (auto _ : state) {
        font->DrawText(*image, 10, 200, Line, Colour);
        benchmark::ClobberMemory();
    }
}

// FreeType straight: every glyph of the line loaded, hinted and rendered on
// every draw at the font's size, then blended with the same alpha-map fill.
void FreeTypeEveryDraw(benchmark::State& state)
{
    auto image = Target();
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, QZ7_BENCH_TTF, 0, &face) ||
        FT_Set_Char_Size(face, Size * 64, Size * 64, 96, 96)) {
        state.SkipWithError("FreeType cannot open the font");
        return;
    }
    std::vector<uint8_t> rows;
    for (auto _ : state) {
        int32_t pen = 10;
        for (const char c : Line) {
            if (FT_Load_Char(face, FT_ULong(uint8_t(c)), FT_LOAD_RENDER) != 0)
                continue;
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& b = slot->bitmap;
            if (b.width > 0 && b.rows > 0) {
                rows.resize(size_t(b.width) * b.rows);
                for (unsigned y = 0; y < b.rows; ++y)
                    std::memcpy(&rows[y * b.width], b.buffer + ptrdiff_t(y) * b.pitch, b.width);
                TALPHAMAP map(int32_t(b.width), int32_t(b.rows), 8, rows.data());
                const int32_t top = 200 + Size - slot->bitmap_top;
                image->FillRectAlpha(pen + slot->bitmap_left, top,
                                     pen + slot->bitmap_left + int32_t(b.width) - 1,
                                     top + int32_t(b.rows) - 1, map, Colour);
            }
            pen += int32_t((slot->advance.x + 63) / 64);
        }
        benchmark::ClobberMemory();
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

void SdlTtf(benchmark::State& state)
{
    if (TTF_Init() != 0) {
        state.SkipWithError("TTF_Init failed");
        return;
    }
    TTF_Font* font = TTF_OpenFontDPI(QZ7_BENCH_TTF, Size, 96, 96);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_XRGB8888);
    if (!font || !target) {
        state.SkipWithError("SDL_ttf cannot open the font");
        return;
    }
    SDL_FillRect(target, nullptr, 0x204030);
    const SDL_Color colour{0xF0, 0xE0, 0xA0, 0xFF};
    SDL_Rect at{10, 200, 0, 0};
    for (auto _ : state) {
        SDL_Surface* text = TTF_RenderUTF8_Blended(font, Line.c_str(), colour);
        SDL_Rect dst = at;
        SDL_BlitSurface(text, nullptr, target, &dst);
        SDL_FreeSurface(text);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(target);
    TTF_CloseFont(font);
    TTF_Quit();
}

void BuiltinUs(benchmark::State& state)
{
    auto image = Target();
    TFONT_BITMAP font;
    for (auto _ : state) {
        font.DrawText(*image, 10, 200, Line, Colour);
        benchmark::ClobberMemory();
    }
}

void BuiltinAnchor(benchmark::State& state)
{
    auto image = Target();
    const int32_t w = int32_t(Line.size()) * 8;
    for (auto _ : state) {
        for (int32_t y = 200; y < 216; ++y)
            std::memset(image->PixelAddress(10, y), 0x5A, size_t(w) * 4);
        benchmark::ClobberMemory();
    }
}

// Prints the usual table, then the ratio of every us/anchor pair.
class TRATIOREPORTER : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With --benchmark_repetitions the fastest repetition counts: on a
        // shared machine the others carry the neighbours' load.
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate)
                continue;
            const auto it = Times.find(run.benchmark_name());
            const double t = run.GetAdjustedRealTime();
            if (it == Times.end() || t < it->second)
                Times[run.benchmark_name()] = t;
        }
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

void RegisterPair(const std::string& name, void (*us)(benchmark::State&), void (*anchor)(benchmark::State&))
{
    benchmark::RegisterBenchmark((name + "/us").c_str(), us)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((name + "/anchor").c_str(), anchor)->Unit(benchmark::kMicrosecond);
}

} // namespace

int main(int argc, char** argv)
{
    RegisterPair("TrueTypeCached", TrueTypeUs, FreeTypeEveryDraw);
    RegisterPair("TrueTypeVsSdlTtf", TrueTypeUs, SdlTtf);
    RegisterPair("Builtin", BuiltinUs, BuiltinAnchor);
    benchmark::Initialize(&argc, argv);
    TRATIOREPORTER reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
