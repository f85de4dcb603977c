// Seeded generator and tileable noise.

#include "tools/resources/Noise.h"

#include <algorithm>
#include <cmath>

namespace carrowby::resources {
namespace {

// Makes repeatable random draws and noise that joins at the tile's edges. The noise functions hash
// whole lattice coordinates with LatticeValue after Wrap has brought them into one period, so
// opposite edges read the same values. TileNoise2 blends four such values, TileFractal2 sums
// octaves of it, and TileCells uses the hash to place points. TRANDOM keeps its own state, so its
// results depend on the order of draws; the noise functions keep none.
int32_t Wrap(int32_t v, int32_t n)
{
    const int32_t r = v % n;
    return r < 0 ? r + n : r;
}

// Maps 0 to 0, 0.5 to 0.5 and 1 to 1 with zero slope at both ends, so neighbouring cells meet
// without a visible crease.
double Fade(double t)
{
    return t * t * t * (t * (t * 6 - 15) + 10);
}

} // namespace

TRANDOM::TRANDOM(uint64_t seed) : State(seed * 6364136223846793005ULL + 1442695040888963407ULL)
{
    Next();
}

uint32_t TRANDOM::Next()
{
    const uint64_t old = State;
    State = old * 6364136223846793005ULL + 1442695040888963407ULL;
    const uint32_t xorshifted = uint32_t(((old >> 18) ^ old) >> 27);
    const uint32_t rot = uint32_t(old >> 59);
    // Rotates right by rot. The mask keeps the left shift below 32: for rot = 0 it gives 0 rather
    // than an undefined shift by 32.
    return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

double LatticeValue(int32_t x, int32_t y, uint32_t seed)
{
    // A few rounds of multiply and xor-shift (the finaliser of MurmurHash3).
    uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h / 4294967296.0;
}

double TileNoise2(double x, double y, int32_t periodX, int32_t periodY, uint32_t seed)
{
    const double fx = std::floor(x), fy = std::floor(y);
    const int32_t ix = int32_t(fx), iy = int32_t(fy);
    const double tx = Fade(x - fx), ty = Fade(y - fy);
    // Wrapping comes after the offset is added: with period 4 and ix = 3, the right-hand corner is
    // column 0.
    const auto at = [&](int32_t dx, int32_t dy) {
        return LatticeValue(Wrap(ix + dx, periodX), Wrap(iy + dy, periodY), seed);
    };
    const double top = at(0, 0) + (at(1, 0) - at(0, 0)) * tx;
    const double bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * tx;
    return top + (bottom - top) * ty;
}

double TileNoise(double x, double y, int32_t period, uint32_t seed)
{
    return TileNoise2(x, y, period, period, seed);
}

double TileFractal2(double u, double v, int32_t cellsX, int32_t cellsY, int32_t octaves, uint32_t seed,
                    double gain)
{
    double sum = 0, weight = 1, total = 0;
    for (int32_t o = 0; o < octaves; o++) {
        // Doubling both the cells and the period keeps a whole number of periods across the tile:
        // 4 cells become 8, then 16.
        const int32_t nx = cellsX << o, ny = cellsY << o;
        sum += weight * TileNoise2(u * nx, v * ny, nx, ny, seed + uint32_t(o) * 7919u);
        total += weight;
        weight *= gain;
    }
    // Dividing by the summed weights keeps the range of one octave; three octaves at gain 0.5
    // divide by 1.75. At least one octave is needed.
    return sum / total;
}

double TileFractal(double u, double v, int32_t cells, int32_t octaves, uint32_t seed, double gain)
{
    return TileFractal2(u, v, cells, cells, octaves, seed, gain);
}

TCELLDISTANCE TileCells(double u, double v, int32_t cells, uint32_t seed)
{
    const double x = u * cells, y = v * cells;
    const int32_t cx = int32_t(std::floor(x)), cy = int32_t(std::floor(y));
    TCELLDISTANCE d{1e9, 1e9, 0};
    // The point in the home cell can be nearly 1.41 cells away, while one two cells off can be
    // little more than 1 away, so a 3 x 3 search could miss the nearest.
    for (int32_t j = -2; j <= 2; j++)
        for (int32_t i = -2; i <= 2; i++) {
            const int32_t gx = Wrap(cx + i, cells), gy = Wrap(cy + j, cells);
            // The hash takes the wrapped cell but the position uses the unwrapped one, so a point
            // across the edge keeps its true distance.
            const double px = cx + i + LatticeValue(gx, gy, seed),
                         py = cy + j + LatticeValue(gx, gy, seed + 1);
            const double dist = std::hypot(px - x, py - y) / cells;
            if (dist < d.Nearest) {
                d.Second = d.Nearest;
                d.Nearest = dist;
                d.CellValue = LatticeValue(gx, gy, seed + 2);
            } else if (dist < d.Second) {
                d.Second = dist;
            }
        }
    return d;
}

} // namespace carrowby::resources
