#pragma once
// Seeded randomness for the textures: a small generator for sequences of
// draws and tileable noise, so that every texture is the same on every build
// and joins its own edges without a seam.

#include <cstdint>

namespace carrowby::resources {

// PCG32 (O'Neill, 2014): XSH-RR output of a 64-bit linear congruential state.
class TRANDOM {
public:
    explicit TRANDOM(uint64_t seed);
    uint32_t Next();
    // Uniform in [0, 1).
    double Unit() { return Next() / 4294967296.0; }
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }

private:
    uint64_t State;
};

// A hash of lattice coordinates and a seed, uniform in [0, 1).
double LatticeValue(int32_t x, int32_t y, uint32_t seed);

// Value noise on a lattice that repeats every period cells in each direction,
// read at (x, y) in cells; smooth, in [0, 1].
double TileNoise(double x, double y, int32_t period, uint32_t seed);

// The same with cellsX lattice cells across the tile and cellsY down it, for
// textures stretched one way (wood grain).
double TileNoise2(double x, double y, int32_t periodX, int32_t periodY, uint32_t seed);
double TileFractal2(double u, double v, int32_t cellsX, int32_t cellsY, int32_t octaves, uint32_t seed,
                    double gain = 0.5);

// Octaves of TileNoise over a tile: u and v run over [0, 1) across the
// tile, the first octave has cells lattice cells across it and each further
// one twice as many at gain times the weight. In [0, 1], repeating at u, v = 1.
double TileFractal(double u, double v, int32_t cells, int32_t octaves, uint32_t seed, double gain = 0.5);

// The distances to the nearest and second nearest of a tiling set of points
// (cells x cells jittered points over the tile, Worley 1996), in tile units,
// and the seed value of the nearest point's cell.
struct TCELLDISTANCE {
    double Nearest;
    double Second;
    double CellValue;
};
TCELLDISTANCE TileCells(double u, double v, int32_t cells, uint32_t seed);

} // namespace carrowby::resources
