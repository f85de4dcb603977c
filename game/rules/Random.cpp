/*
 * Produces the random numbers behind deals and computer play. Seed and Next32 advance the state,
 * and Below scales one 32-bit output to a range. The program and cosmetic generators are separate
 * objects, so draws from one leave the other alone.
 */
#include "game/rules/Random.h"

#include <cassert>

namespace carrowby {

void TRANDOM::Seed(uint64_t seed)
{
    // The PCG reference seeding: a fixed odd stream, the seed mixed in by two steps.
    State = 0;
    Increment = (0xda3e39cb94b95bdbULL << 1) | 1;
    Next32();
    State += seed;
    Next32();
}

uint32_t TRANDOM::Next32()
{
    const uint64_t old = State;
    State = old * 6364136223846793005ULL + Increment;
    const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
    const uint32_t rot = static_cast<uint32_t>(old >> 59);
    // The mask turns a shift by 32, undefined when rot is 0, into a shift by 0.
    return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

int32_t TRANDOM::Below(int32_t n)
{
    assert(n >= 1);
    const uint32_t range = static_cast<uint32_t>(n);
    uint64_t product = uint64_t(Next32()) * range;
    uint32_t low = static_cast<uint32_t>(product);
    // The threshold is below range, so the division is skipped for most draws. For n = 43 it is
    // 16.
    if (low < range) {
        const uint32_t threshold = (0u - range) % range;
        while (low < threshold) {
            product = uint64_t(Next32()) * range;
            low = static_cast<uint32_t>(product);
        }
    }
    return static_cast<int32_t>(product >> 32);
}

TRANDOM& ProgramRandom()
{
    static TRANDOM generator;
    return generator;
}

TRANDOM& CosmeticRandom()
{
    static TRANDOM generator;
    return generator;
}

void SeedProgramRandom(uint64_t seed)
{
    ProgramRandom().Seed(seed);
    CosmeticRandom().Seed(seed);
}

} // namespace carrowby
