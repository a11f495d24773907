#pragma once
// The seeds of an experiment: listed values and ranges, no seed twice, or
// derived from one seed for a number of repetitions.
#include <cstdint>
#include <string>
#include <vector>

namespace experiments {

// The seeds of an experiment: listed (values and integer ranges, no seed
// twice), or derived from one seed for a number of repetitions: seed k of S
// is M(M(k xor a) xor b), M a bijection of the 32-bit integers and a, b the
// low and high halves of SplitMix64's output for S, so that the seeds of
// up to 2^32 repetitions are all different (the derivation of tables
// version 2; before it, seed k was the low half of SplitMix64's output for
// S x 2^32 + k, which repeats seeds).
class SeedSet {
public:
    static SeedSet Listed(const std::vector<std::string>& items, const std::string& option);
    static SeedSet Derived(std::uint64_t repetitions, std::uint32_t seed);

    std::uint64_t Count() const { return FCount; }
    std::uint32_t At(std::uint64_t index) const;
    bool IsDerived() const { return FDerived; }
    const std::vector<std::string>& Items() const { return FItems; }
    std::uint32_t BaseSeed() const { return FBaseSeed; }

private:
    struct Segment {
        std::uint64_t first;  // index of its first seed among all
        std::int64_t start;
        std::int64_t step;
        std::uint64_t count;
    };
    bool FDerived = false;
    std::vector<std::string> FItems;
    std::uint32_t FBaseSeed = 0;
    std::uint64_t FCount = 0;
    std::vector<Segment> FSegments;
};

// The seed the k-th repetition of seed S runs with.
std::uint32_t DerivedSeed(std::uint32_t seed, std::uint64_t k);
// Which derivation DerivedSeed is, as metadata.json records it.
inline constexpr int kSeedDerivation = 2;

// The most seeds an experiment has: every 32-bit one.
inline constexpr std::uint64_t kMaxSeeds = std::uint64_t{1} << 32;

// A seed: a whole number from 0 to 2^32 - 1; throws UsageError for `option`.
std::int64_t ReadSeed(const std::string& text, const std::string& option);

}  // namespace experiments
