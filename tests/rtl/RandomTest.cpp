/*
 * Checks the library's shared random generator through its effects: the range and grid of its
 * values, their spread, and how seeding decides the sequence. The tests all work on that one
 * generator, so each seeds it before drawing and none relies on what an earlier test left behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>

#include "Random.h"

TEST(Random, EveryValueIsAWholeNumberOf2ToTheMinus32InZeroToOne) {
    rtl::SetRandSeed(12345);
    for (int i = 0; i < 100000; ++i) {
        const double value = rtl::Random();
        ASSERT_GE(value, 0.0);
        ASSERT_LT(value, 1.0);
        // Scaling by a power of two is exact in a double, so a fraction left in k can only come
        // from the value itself.
        const double k = std::ldexp(value, 32);
        ASSERT_EQ(k, std::floor(k)) << value;
    }
}

TEST(Random, IsUniformOverSixteenBins) {
    rtl::SetRandSeed(7);
    int bins[16] = {};
    constexpr int draws = 160000;
    for (int i = 0; i < draws; ++i) ++bins[static_cast<int>(rtl::Random() * 16)];
    double chiSquare = 0;
    // Each bin expects 10000 draws; a bin holding 10100 adds 100 * 100 / 10000 = 1.
    for (int count : bins) chiSquare += (count - draws / 16.0) * (count - draws / 16.0) / (draws / 16.0);
    EXPECT_LT(chiSquare, 37.7);  // the 0.1 % point of chi-square with 15 degrees of freedom
}

TEST(Random, TheSameSeedRepeatsAndRandomizeStartsAnew) {
    rtl::SetRandSeed(99);
    const double first = rtl::Random();
    rtl::SetRandSeed(99);
    EXPECT_EQ(rtl::Random(), first);

    std::set<double> starts;
    for (int i = 0; i < 5; ++i) {
        rtl::Randomize();
        starts.insert(rtl::Random());
    }
    // Calls this close together may get the same seed from the clock, so two different starts
    // among five suffice.
    EXPECT_GT(starts.size(), 1u);
}

TEST(Random, AGivenSeedServesTheNextRandomizeOnlyAndTheClockTheOnesAfter) {
    rtl::SeedNextRandomize(660);
    rtl::Randomize();
    EXPECT_EQ(rtl::RandSeed(), 660u);
    EXPECT_EQ(rtl::Random(), rtl::RandomGenerator(660).Next());
    std::set<std::uint32_t> later;
    for (int i = 0; i < 5; ++i) {
        rtl::Randomize();
        later.insert(rtl::RandSeed());
    }
    EXPECT_GT(later.size(), 1u);
}

TEST(Random, AGeneratorOfItsOwnRepeatsTheLibrarysOneForTheSameSeed) {
    // A headless run keeps a generator of its own; seeded alike, it must give
    // what the window's seeding pass draws, and RandSeed tells which seed the
    // clock chose.
    rtl::Randomize();
    const std::uint32_t chosen = rtl::RandSeed();
    rtl::RandomGenerator own(chosen);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(own.Next(), rtl::Random()) << i;
    for (std::uint32_t seed : {0u, 1u, 0xFFFFFFFFu}) {
        rtl::SetRandSeed(seed);
        EXPECT_EQ(rtl::RandSeed(), seed);
        own.Seed(seed);
        // Multiplying by 2^32 recovers the whole 32-bit word: 0.5 gives 0x80000000.
        EXPECT_EQ(own.Next32(), static_cast<std::uint32_t>(std::ldexp(rtl::Random(), 32)));
    }
}
