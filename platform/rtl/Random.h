#pragma once
#include <cstdint>

namespace rtl {

// Pseudo-random reals, uniform in [0, 1) with 32-bit resolution: every value
// is k / 2^32 for a k from 0 to 2^32 - 1, so a double holds it exactly.
// The generator is PCG32 (XSH-RR), whose 32-bit outputs are uniform.

// Sets the generator's 32-bit seed.
void SetRandSeed(std::uint32_t seed);

// Seeds the generator from the low 32 bits of the monotonic clock's nanoseconds.
void Randomize();

double Random();

}  // namespace rtl
