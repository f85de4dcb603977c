// The table cloths and the stone texture: seamless tiles computed per pixel
// from tileable noise, so that the tiled table shows no seam. Each cloth has
// its own seed.

#include <cmath>
#include <functional>
#include <numbers>

#include "tools/resources/Noise.h"
#include "tools/resources/Raster.h"
#include "tools/resources/Tree.h"

namespace carrowby::resources {
namespace {

using qz7::ColorValue;
using qz7::MakeRGB;

constexpr double Pi = std::numbers::pi;
constexpr int32_t Tile = 256;

// A colour scaled in brightness by k (1 unchanged), clamped.
ColorValue Shade(ColorValue c, double k)
{
    const qz7::TRGB v = Channels(c);
    const auto s = [k](int32_t x) { return uint32_t(std::clamp(x * k, 0.0, 255.0)); };
    return MakeRGB(s(v.R), s(v.G), s(v.B));
}

using TTEXEL = std::function<ColorValue(double u, double v)>;

TPICTURE Texture(int32_t size, const TTEXEL& texel)
{
    TPICTURE t = NewPicture(size, size, MakeRGB(0, 0, 0));
    for (int32_t y = 0; y < size; y++)
        for (int32_t x = 0; x < size; x++)
            t.Image->PutPixel(x, y, texel((x + 0.5) / size, (y + 0.5) / size));
    return t;
}

// Felt: a soft mottle with fine fibres.
TPICTURE Felt(ColorValue base, uint32_t seed)
{
    return Texture(Tile, [=](double u, double v) {
        const double mottle = TileFractal(u, v, 4, 3, seed) - 0.5;
        const double fibre = TileFractal(u, v, 64, 2, seed + 100) - 0.5;
        const double grain = LatticeValue(int32_t(u * Tile), int32_t(v * Tile), seed + 200) - 0.5;
        return Shade(base, 1 + 0.16 * mottle + 0.22 * fibre + 0.10 * grain);
    });
}

// Wood: planks running across, each with its own grain (growth rings cut
// lengthwise: bands along the plank that drift slowly, with fine fibres),
// dark joints between planks and staggered plank ends.
TPICTURE Wood(ColorValue light, ColorValue dark, uint32_t seed)
{
    const int32_t planks = 4;
    const ColorValue joint = Shade(dark, 0.35);
    return Texture(Tile, [=](double u, double v) {
        const int32_t plank = int32_t(v * planks);
        const double within = v * planks - plank;
        const uint32_t own = seed + 31u * uint32_t(plank);
        const double drift = TileFractal2(u, v, 2, 8, 3, own) - 0.5;
        const double g = within * 7 + 2.2 * drift + LatticeValue(plank, 2, seed) * 5;
        const double f = g - std::floor(g);
        // Early wood light, late wood a darker band at the end of each ring.
        const double ring = std::pow(f, 3.0);
        const double fibre = TileFractal2(u, v, 4, 160, 2, own + 7) - 0.5;
        ColorValue c = Mix(light, dark, std::clamp(0.15 + 0.75 * ring + 0.5 * fibre, 0.0, 1.0));
        c = Shade(c, 1 + 0.1 * (LatticeValue(plank, 0, seed) - 0.5));
        const double edge = std::min(within, 1 - within) * Tile / planks;
        if (edge < 1.0)
            c = Mix(c, joint, 0.85 * (1 - edge));
        const double endAt = LatticeValue(plank, 1, seed);
        const double fromEnd = std::fabs(u - endAt) * Tile;
        if (fromEnd < 0.8 || fromEnd > Tile - 0.8)
            c = Mix(c, joint, 0.7);
        return c;
    });
}

// Marble: soft clouds with broad veins along a turbulent sine and finer
// veins branching across them.
TPICTURE Marble(ColorValue ground, ColorValue vein, uint32_t seed)
{
    return Texture(Tile, [=](double u, double v) {
        const double t1 = TileFractal(u, v, 2, 5, seed) - 0.5;
        const double t2 = TileFractal(u, v, 3, 5, seed + 4) - 0.5;
        const double broad = std::pow(1 - std::fabs(std::sin(2 * Pi * (u + 2 * v) + 7 * t1)), 10);
        const double fine = std::pow(1 - std::fabs(std::sin(2 * Pi * (3 * u - v) + 9 * t2)), 40);
        const double cloud = TileFractal(u, v, 4, 4, seed + 9) - 0.5;
        const ColorValue base = Shade(ground, 1 + 0.10 * cloud);
        return Mix(base, vein, std::clamp(0.55 * broad + 0.4 * fine, 0.0, 1.0));
    });
}

// Linen: a plain weave of slightly uneven threads.
TPICTURE Linen(ColorValue base, uint32_t seed)
{
    const int32_t threads = 64;
    return Texture(Tile, [=](double u, double v) {
        const double x = u * threads, y = v * threads;
        const int32_t tx = int32_t(x), ty = int32_t(y);
        const bool over = (tx + ty) % 2 == 0;
        const double across = over ? y - ty : x - tx;
        const double thread = std::sin(Pi * across);
        const double tone = LatticeValue(over ? ty : tx, over ? 0 : 1, seed) - 0.5;
        const double slub = TileFractal(u, v, 8, 2, seed + 3) - 0.5;
        return Shade(base, 0.82 + 0.2 * thread + 0.1 * tone + 0.1 * slub);
    });
}

// Stone: rounded cells of slightly different greys with darker joints and speckle.
TPICTURE Stone(int32_t size, int32_t cells, ColorValue base, double contrast, uint32_t seed)
{
    return Texture(size, [=](double u, double v) {
        const TCELLDISTANCE d = TileCells(u, v, cells, seed);
        const double edge = std::clamp((d.Second - d.Nearest) * size / 3.0, 0.0, 1.0);
        const double speckle = LatticeValue(int32_t(u * size), int32_t(v * size), seed + 5) - 0.5;
        const double cloud = TileFractal(u, v, 4, 4, seed + 7) - 0.5;
        const double k = 1 + contrast * (0.5 * (d.CellValue - 0.5) + 0.4 * cloud + 0.25 * speckle) -
                         contrast * 0.9 * (1 - edge);
        return Shade(base, k);
    });
}

// Cork: fine granules of browns.
TPICTURE Cork(uint32_t seed)
{
    return Texture(Tile, [=](double u, double v) {
        const TCELLDISTANCE d = TileCells(u, v, 48, seed);
        const double granule = std::clamp((d.Second - d.Nearest) * Tile / 2.0, 0.0, 1.0);
        const double cloud = TileFractal(u, v, 6, 3, seed + 1) - 0.5;
        const ColorValue c = Mix(MakeRGB(168, 118, 70), MakeRGB(216, 170, 110), d.CellValue);
        return Shade(c, 0.75 + 0.25 * granule + 0.2 * cloud);
    });
}

// Leather: a fine pebbled grain in a warm brown.
TPICTURE Leather(uint32_t seed)
{
    return Texture(Tile, [=](double u, double v) {
        const TCELLDISTANCE d = TileCells(u, v, 40, seed);
        const double crease = std::clamp((d.Second - d.Nearest) * Tile / 1.5, 0.0, 1.0);
        const double cloud = TileFractal(u, v, 3, 4, seed + 2) - 0.5;
        return Shade(MakeRGB(110, 56, 28), 0.85 + 0.2 * crease + 0.3 * cloud + 0.06 * (d.CellValue - 0.5));
    });
}

} // namespace

std::vector<TNAMEDPICTURE> MakeCloths()
{
    std::vector<TNAMEDPICTURE> cloths;
    cloths.push_back({"felt.jpg", Felt(MakeRGB(22, 112, 52), 11)});
    cloths.push_back({"bluefelt.jpg", Felt(MakeRGB(24, 58, 126), 12)});
    cloths.push_back({"redfelt.jpg", Felt(MakeRGB(128, 20, 34), 13)});
    cloths.push_back({"oak.jpg", Wood(MakeRGB(196, 148, 92), MakeRGB(140, 92, 48), 14)});
    cloths.push_back({"mahogany.jpg", Wood(MakeRGB(124, 50, 30), MakeRGB(70, 24, 14), 15)});
    cloths.push_back({"marble.jpg", Marble(MakeRGB(232, 230, 226), MakeRGB(120, 120, 130), 16)});
    cloths.push_back({"linen.jpg", Linen(MakeRGB(214, 202, 176), 17)});
    cloths.push_back({"slate.jpg", Stone(Tile, 6, MakeRGB(78, 86, 96), 0.25, 18)});
    cloths.push_back({"cork.jpg", Cork(19)});
    cloths.push_back({"leather.jpg", Leather(20)});
    return cloths;
}

TPICTURE MakeStones()
{
    return Stone(128, 5, MakeRGB(150, 150, 148), 0.22, 21);
}

} // namespace carrowby::resources
