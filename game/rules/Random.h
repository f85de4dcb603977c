#pragma once
// The program's random generator: a PCG32 generator with an unbiased bounded
// draw, so that a seed gives the same deals on every platform and library.

#include <cstdint>

namespace carrowby {

class TRANDOM {
public:
    explicit TRANDOM(uint64_t seed = 0) { Seed(seed); }

    void Seed(uint64_t seed);
    uint32_t Next32();
    // A uniform integer 0 .. n-1 for n >= 1 (Lemire's multiply-and-reject).
    int32_t Below(int32_t n);

private:
    uint64_t State = 0;
    uint64_t Increment = 0;
};

// The one generator of the program: the shuffle and the computer players'
// random choices both draw from it.
TRANDOM& ProgramRandom();
void SeedProgramRandom(uint64_t seed);
inline int32_t RandomBelow(int32_t n)
{
    return ProgramRandom().Below(n);
}

} // namespace carrowby
