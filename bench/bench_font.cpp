// The fonts beside their anchors, drawing one 30-character line onto a
// 640 x 480 32-bit picture:
//   TrueTypeCached     our TrueType font at 16 x 16, smooth, its glyph cache
//                      warm, against FreeType loading and rendering every
//                      glyph on every draw (/anchor) and against FreeType's
//                      own cache, the cache manager with its small-bitmap and
//                      character-map caches, warm as ours (/ftcache); both
//                      blend through the same alpha-map fill as we do;
//   TrueTypeVsSdlTtf   the same draw against SDL_ttf rendering the line with
//                      TTF_RenderUTF8_Blended and blitting it onto a 32-bit
//                      surface (/anchor), and against blitting a surface it
//                      rendered once before the timing, as a program that
//                      keeps its rendered texts does (/blit);
//   Builtin            the built-in font's line against memset of its 240 x 16
//                      area.
// Each pair is named X/us and X/<anchor>; after the run the ratio us / anchor
// of every pair is printed (below 1.0 is faster than the anchor), from the
// medians of the repetitions (RatioReporter.h).

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RatioReporter.h"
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

// The cache manager opens the face from its identifier, the file name.
FT_Error OpenCachedFace(FTC_FaceID id, FT_Library library, FT_Pointer, FT_Face* face)
{
    return FT_New_Face(library, static_cast<const char*>(id), 0, face);
}

// FreeType's own cache as a program keeps it: one cache manager with its
// character-map and small-bitmap caches for the program's lifetime, made on
// first use.
struct TFREETYPECACHE {
    FT_Library Library = nullptr;
    FTC_Manager Manager = nullptr;
    FTC_SBitCache Bitmaps = nullptr;
    FTC_CMapCache CharMaps = nullptr;
    bool Ready = false;

    TFREETYPECACHE()
    {
        Ready = FT_Init_FreeType(&Library) == 0 &&
                FTC_Manager_New(Library, 0, 0, 0, OpenCachedFace, nullptr, &Manager) == 0 &&
                FTC_SBitCache_New(Manager, &Bitmaps) == 0 && FTC_CMapCache_New(Manager, &CharMaps) == 0;
    }
    ~TFREETYPECACHE()
    {
        if (Manager)
            FTC_Manager_Done(Manager);
        if (Library)
            FT_Done_FreeType(Library);
    }
};

// Glyph indices from the character-map cache and rendered glyphs from the
// small-bitmap cache, at the font's size given as 26.6 points at 96 dpi as
// our font sets it, warmed by a first draw; each glyph blended with the same
// alpha-map fill. The first draw holds a reference to each glyph's cache
// node for the whole run, as a program holds the glyphs it keeps drawing:
// without them the cache dropped its nodes between lookups in this program
// and rendered the glyphs anew on every draw, at the uncached anchor's cost.
void FreeTypeCache(benchmark::State& state)
{
    static TFREETYPECACHE cache;
    if (!cache.Ready) {
        state.SkipWithError("FreeType cannot make its cache");
        return;
    }
    auto image = Target();
    const FTC_FaceID id = const_cast<char*>(QZ7_BENCH_TTF);
    FTC_ScalerRec scaler{id, FT_UInt(Size * 64), FT_UInt(Size * 64), 0, 96, 96};
    std::vector<FTC_Node> held;
    const auto draw = [&](bool hold) {
        int32_t pen = 10;
        for (const char c : Line) {
            const FT_UInt glyph = FTC_CMapCache_Lookup(cache.CharMaps, id, -1, FT_UInt32(uint8_t(c)));
            FTC_SBit sbit = nullptr;
            FTC_Node node = nullptr;
            if (FTC_SBitCache_LookupScaler(cache.Bitmaps, &scaler, FT_LOAD_DEFAULT | FT_LOAD_RENDER, glyph,
                                           &sbit, hold ? &node : nullptr) != 0 ||
                !sbit)
                continue;
            if (node)
                held.push_back(node);
            if (sbit->width > 0 && sbit->height > 0 && sbit->pitch == sbit->width) {
                TALPHAMAP map(sbit->width, sbit->height, 8, sbit->buffer);
                const int32_t top = 200 + Size - sbit->top;
                image->FillRectAlpha(pen + sbit->left, top, pen + sbit->left + sbit->width - 1,
                                     top + sbit->height - 1, map, Colour);
            }
            pen += sbit->xadvance;
        }
    };
    draw(true);
    for (auto _ : state) {
        draw(false);
        benchmark::ClobberMemory();
    }
    for (FTC_Node node : held)
        FTC_Node_Unref(node, cache.Manager);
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

// SDL_ttf's line rendered once, then only blitted, blending with its alpha.
void SdlTtfBlit(benchmark::State& state)
{
    if (TTF_Init() != 0) {
        state.SkipWithError("TTF_Init failed");
        return;
    }
    TTF_Font* font = TTF_OpenFontDPI(QZ7_BENCH_TTF, Size, 96, 96);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_XRGB8888);
    SDL_Surface* text =
        font ? TTF_RenderUTF8_Blended(font, Line.c_str(), SDL_Color{0xF0, 0xE0, 0xA0, 0xFF}) : nullptr;
    if (!font || !target || !text) {
        state.SkipWithError("SDL_ttf cannot render the line");
        return;
    }
    SDL_FillRect(target, nullptr, 0x204030);
    for (auto _ : state) {
        SDL_Rect dst{10, 200, 0, 0};
        SDL_BlitSurface(text, nullptr, target, &dst);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(text);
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

void Register(const std::string& name, void (*run)(benchmark::State&))
{
    benchmark::RegisterBenchmark(name.c_str(), run)->Unit(benchmark::kMicrosecond);
}

} // namespace

int main(int argc, char** argv)
{
    Register("TrueTypeCached/us", TrueTypeUs);
    Register("TrueTypeCached/anchor", FreeTypeEveryDraw);
    Register("TrueTypeCached/ftcache", FreeTypeCache);
    Register("TrueTypeVsSdlTtf/us", TrueTypeUs);
    Register("TrueTypeVsSdlTtf/anchor", SdlTtf);
    Register("TrueTypeVsSdlTtf/blit", SdlTtfBlit);
    Register("Builtin/us", BuiltinUs);
    Register("Builtin/anchor", BuiltinAnchor);
    return qz7bench::RunWithRatios(argc, argv);
}
