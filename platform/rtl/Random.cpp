#include "Random.h"

#include <ctime>
#include <optional>

namespace rtl {

namespace {

constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
constexpr std::uint64_t kIncrement = 1442695040888963407ULL;  // odd: full period

RandomGenerator generator;
std::optional<std::uint32_t> nextSeed;

}  // namespace

void RandomGenerator::Seed(std::uint32_t seed) {
    FSeed = seed;
    FState = 0;
    Next32();
    FState += seed;
    Next32();
}

std::uint32_t RandomGenerator::Next32() {
    const std::uint64_t old = FState;
    FState = old * kMultiplier + kIncrement;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rotation = static_cast<std::uint32_t>(old >> 59u);
    // For rotation 0 a left shift by 32 would be undefined; the mask turns it into 0, and the OR
    // yields xorshifted unchanged.
    return (xorshifted >> rotation) | (xorshifted << ((32u - rotation) & 31u));
}

void SetRandSeed(std::uint32_t seed) { generator.Seed(seed); }

void SeedNextRandomize(std::uint32_t seed) { nextSeed = seed; }

void Randomize() {
    if (nextSeed) {
        SetRandSeed(*nextSeed);
        nextSeed.reset();
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto nanoseconds = static_cast<std::uint64_t>(now.tv_sec) * 1000000000ULL + static_cast<std::uint64_t>(now.tv_nsec);
    SetRandSeed(static_cast<std::uint32_t>(nanoseconds));
}

std::uint32_t RandSeed() { return generator.SeedGiven(); }

double Random() { return generator.Next(); }

}  // namespace rtl
