#pragma once
// The random generators: PCG32 with an unbiased bounded draw, so that a seed
// gives the same deals on every platform and library. A game draws from its
// own generator, which is part of its state; what only looks random (the
// fireworks) draws from a cosmetic one, so that it can never change a deal.

#include <cstdint>

namespace carrowby {

class TRANDOM {
public:
    explicit TRANDOM(uint64_t seed = 0) { Seed(seed); }

    void Seed(uint64_t seed);
    uint32_t Next32();
    // A uniform integer 0 .. n-1 for n >= 1 (Lemire's multiply-and-reject).
    int32_t Below(int32_t n);

    // The generator's whole state, for saving it and putting it back.
    uint64_t StateWord() const { return State; }
    uint64_t IncrementWord() const { return Increment; }
    void Restore(uint64_t state, uint64_t increment)
    {
        State = state;
        Increment = increment | 1;
    }
    bool operator==(const TRANDOM&) const = default;

private:
    uint64_t State = 0;
    uint64_t Increment = 0;
};

// The generator seeded at start-up, from which each new game object takes
// its own; and the cosmetic one, seeded with it.
TRANDOM& ProgramRandom();
TRANDOM& CosmeticRandom();
// Seeds both.
void SeedProgramRandom(uint64_t seed);

} // namespace carrowby
