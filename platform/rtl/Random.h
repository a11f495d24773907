#pragma once
#include <cstdint>

namespace rtl {

// Pseudo-random reals, uniform in [0, 1) with 32-bit resolution: every value
// is k / 2^32 for a k from 0 to 2^32 - 1, so a double holds it exactly.
// The generator is PCG32 (XSH-RR), whose 32-bit outputs are uniform.
//
// Seeding with S: the state starts at 0, takes one step, gets S added and
// takes one more step. Each value is the next 32-bit output divided by 2^32.
class RandomGenerator {
public:
    explicit RandomGenerator(std::uint32_t seed = 0) { Seed(seed); }

    void Seed(std::uint32_t seed);
    std::uint32_t Next32();
    double Next() { return static_cast<double>(Next32()) * 0x1p-32; }
    // The seed last given to Seed.
    std::uint32_t SeedGiven() const { return FSeed; }

private:
    std::uint64_t FState = 0;
    std::uint32_t FSeed = 0;
};

// The run-time library's one generator, as the window's seeding passes use
// it; it belongs to the thread of the window. Headless callers that run in
// parallel keep a RandomGenerator each.

// Sets the generator's 32-bit seed.
void SetRandSeed(std::uint32_t seed);

// Seeds the generator from the low 32 bits of the monotonic clock's
// nanoseconds, or, once after SeedNextRandomize, from the seed given there.
void Randomize();

// The seed the next Randomize takes instead of the clock's, once: a start
// from a given grid, such as a run of a sweep's tables.
void SeedNextRandomize(std::uint32_t seed);

// The seed the generator was last given, by SetRandSeed or Randomize: what a
// headless run needs to repeat a seeding pass.
std::uint32_t RandSeed();

double Random();

}  // namespace rtl
