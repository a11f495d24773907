#include "Seeds.h"

#include <algorithm>
#include <optional>

#include "Texts.h"

namespace experiments {

namespace {

// SplitMix64's output function.
std::uint64_t SplitMix64(std::uint64_t x) {
    std::uint64_t z = x + 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// A bijection of the 32-bit integers (an xor-shift-multiply hash: each of
// its steps undoes, the multipliers being odd).
std::uint32_t Mix32(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}


// The seeds of a segment as an ascending progression: lowest, step > 0, count.
struct Progression {
    std::int64_t low, step, high;
};

__int128 Gcd(__int128 a, __int128 b, __int128& x, __int128& y) {
    if (b == 0) {
        x = 1;
        y = 0;
        return a;
    }
    __int128 x1, y1;
    const __int128 g = Gcd(b, a % b, x1, y1);
    x = y1;
    y = x1 - (a / b) * y1;
    return g;
}

// The smallest value two progressions share, if any (the Chinese remainder
// theorem on their starts and steps).
std::optional<std::int64_t> Shared(const Progression& a, const Progression& b) {
    const std::int64_t from = std::max(a.low, b.low), to = std::min(a.high, b.high);
    if (from > to) return std::nullopt;
    __int128 p, q;
    const __int128 g = Gcd(a.step, b.step, p, q);
    const __int128 gap = static_cast<__int128>(b.low) - a.low;
    if (gap % g != 0) return std::nullopt;
    const __int128 period = a.step / g * b.step;
    const __int128 modulus = b.step / g;
    __int128 i = (gap / g % modulus) * (p % modulus) % modulus;
    if (i < 0) i += modulus;
    __int128 x = a.low + i * a.step;  // in both, modulo the period
    if (x < from) x += (from - x + period - 1) / period * period;
    x -= (x - from) / period * period;
    if (x > to) return std::nullopt;
    return static_cast<std::int64_t>(x);
}


}  // namespace

// A seed: a whole number from 0 to 2^32 - 1.
std::int64_t ReadSeed(const std::string& text, const std::string& option) {
    const auto value = ReadWhole(text, kMaxSeeds - 1);
    if (!value) throw UsageError(option, Quoted(text) + " is not a 32-bit seed (a whole number from 0 to 4294967295)");
    return static_cast<std::int64_t>(*value);
}

std::uint32_t DerivedSeed(std::uint32_t seed, std::uint64_t k) {
    const std::uint64_t key = SplitMix64(seed);
    return Mix32(Mix32(static_cast<std::uint32_t>(k) ^ static_cast<std::uint32_t>(key)) ^ static_cast<std::uint32_t>(key >> 32));
}

SeedSet SeedSet::Listed(const std::vector<std::string>& items, const std::string& option) {
    SeedSet set;
    set.FItems = items;
    for (const std::string& item : items) {
        const std::vector<std::string> parts = SplitOn(item, ':');
        Segment segment{set.FCount, 0, 1, 1};
        if (parts.size() == 1) {
            segment.start = ReadSeed(item, option);
        } else if (parts.size() <= 3) {
            segment.start = ReadSeed(parts[0], option);
            const std::int64_t stop = ReadSeed(parts[1], option);
            if (parts.size() == 3) {
                const bool negative = !parts[2].empty() && parts[2][0] == '-';
                segment.step = ReadSeed(negative ? parts[2].substr(1) : parts[2], option);
                if (segment.step == 0) throw UsageError(option, "the range " + Quoted(item) + " has a step of 0");
                if (negative) segment.step = -segment.step;
            }
            if (stop != segment.start && (stop > segment.start) != (segment.step > 0))
                throw UsageError(option, "the range " + Quoted(item) + " is empty: its step leads away from its stop");
            segment.count = static_cast<std::uint64_t>((stop - segment.start) / segment.step) + 1;
        } else {
            throw UsageError(option, Quoted(item) + " is not a seed or a range start:stop[:step]");
        }
        set.FSegments.push_back(segment);
        set.FCount += segment.count;
        if (set.FCount > kMaxSeeds) throw UsageError(option, "more than 2^32 seeds");
    }
    // A seed given twice would run the same runs twice, as if they were
    // independent samples. Only progressions whose spans overlap can share
    // a seed; they are compared pairwise, in the order of their lowest seed.
    std::vector<Progression> spans;
    for (const Segment& s : set.FSegments) {
        const std::int64_t last = s.start + static_cast<std::int64_t>(s.count - 1) * s.step;
        spans.push_back({std::min(s.start, last), s.step < 0 ? -s.step : s.step, std::max(s.start, last)});
    }
    std::sort(spans.begin(), spans.end(), [](const Progression& a, const Progression& b) { return a.low < b.low; });
    for (std::size_t i = 0; i < spans.size(); ++i)
        for (std::size_t j = i + 1; j < spans.size() && spans[j].low <= spans[i].high; ++j)
            if (const auto seed = Shared(spans[i], spans[j]))
                throw UsageError(option, "seed " + std::to_string(*seed) + " is given twice");
    return set;
}

SeedSet SeedSet::Derived(std::uint64_t repetitions, std::uint32_t seed) {
    SeedSet set;
    set.FDerived = true;
    set.FCount = repetitions;
    set.FBaseSeed = seed;
    return set;
}

std::uint32_t SeedSet::At(std::uint64_t index) const {
    if (FDerived) return DerivedSeed(FBaseSeed, index);
    const auto segment = std::upper_bound(FSegments.begin(), FSegments.end(), index,
                                          [](std::uint64_t i, const Segment& s) { return i < s.first; }) - 1;
    return static_cast<std::uint32_t>(segment->start + static_cast<std::int64_t>(index - segment->first) * segment->step);
}

}  // namespace experiments
