#include "ParallelFirstPass.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ThreadTeam.h"

namespace growth {

namespace {

// Cells a chunk: small enough that the few chunks summed again in order
// (the first, where the sum grows from 0, and those where it passes a power
// of two) cost little, large enough that composing them does.
constexpr std::size_t kChunkCells = 4096;

struct Chunk {
    double roughSum = 0;  // the states' sum in any order, to guess the binade
    double max = 0;       // the largest state, strictly greater replacing, from 0
    bool ordinary = true;  // every state finite and not negative
    int binade = 0;       // E: the running sum is taken to stay in [2^E, 2^(E+1))
    bool composable = false;
    std::uint64_t growth[2] = {0, 0};  // D(0), D(1): N's growth from an even and an odd N
};

// work(first, end) over items [0, count) split into `threads` ranges, on
// this thread's team.
void OnThreads(unsigned threads, std::size_t count, const std::function<void(std::size_t, std::size_t)>& work) {
    const std::size_t per = (count + threads - 1) / threads;
    ThreadTeam::OfThisThread().Run((count + per - 1) / per, [&](std::size_t part) {
        work(part * per, std::min(count, (part + 1) * per));
    });
}

void Survey(const double* states, std::size_t count, Chunk& chunk) {
    // Eight partial sums: an estimate, whose order does not matter.
    double partial[8] = {};
    double max = 0;
    bool ordinary = true;
    for (std::size_t i = 0; i < count; ++i) {
        const double x = states[i];
        partial[i % 8] += x;
        if (x > max) max = x;
        ordinary &= x >= 0 && x <= 0x1.fffffffffffffp1023;
    }
    chunk.roughSum = ((partial[0] + partial[1]) + (partial[2] + partial[3])) + ((partial[4] + partial[5]) + (partial[6] + partial[7]));
    chunk.max = max;
    chunk.ordinary = ordinary;
}

// D(0) and D(1) of a chunk whose running sum stays in [2^E, 2^(E+1));
// false for a state at or above 2^(E+1), which takes the sum out of it.
bool GrowthOf(const double* states, std::size_t count, int binade, std::uint64_t growth[2]) {
    const int gridExponent = binade - 63;  // w
    std::uint64_t total[2] = {0, 0};
    unsigned parity[2] = {0, 1};
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t bits = rtl::BitCast<std::uint64_t>(states[i]);
        const int field = static_cast<int>((bits >> 52) & 0x7FF);  // -0 too is a 0
        const std::uint64_t significand = (bits & 0x000FFFFFFFFFFFFFu) | (field != 0 ? std::uint64_t{1} << 52 : 0);
        const int shift = (field != 0 ? field - 1075 : -1074) - gridExponent;
        // A state of 2^E or more takes any sum of the binade out of it.
        if (field - 1023 >= binade) return false;
        // G: x / w to the nearest integer, ties to even (below 2^63, as x
        // is below 2^E; 0 where x < w / 2).
        std::uint64_t g = 0;
        if (shift >= 0) {
            g = significand << shift;
        } else if (shift > -54) {
            const int s = -shift;
            g = significand >> s;
            const std::uint64_t rest = significand & ((std::uint64_t{1} << s) - 1), half = std::uint64_t{1} << (s - 1);
            g += (rest > half || (rest == half && (g & 1) != 0)) ? 1 : 0;
        }
        const std::uint64_t q = g >> 11, r = g & 2047;
        const std::uint64_t up = r > 1024 ? 1 : 0;
        const bool tie = r == 1024;
        for (int start = 0; start < 2; ++start) {
            const std::uint64_t d = q + up + (tie && ((parity[start] + q) & 1) != 0 ? 1 : 0);
            total[start] += d;
            parity[start] = static_cast<unsigned>((parity[start] + d) & 1);
        }
    }
    growth[0] = total[0];
    growth[1] = total[1];
    return true;
}

}  // namespace

StepMoments ParallelFirstPass(std::span<const double> states, std::int32_t cellCount, unsigned threads,
                              const std::function<void()>& pulse, SumFromFunction sumFrom, std::uint64_t& ruleCells) {
    const std::size_t count = states.size();
    const std::size_t chunks = (count + kChunkCells - 1) / kChunkCells;
    std::vector<Chunk> of(chunks);
    auto cellsOf = [&](std::size_t c) { return std::min(kChunkCells, count - c * kChunkCells); };
    pulse();
    OnThreads(threads, chunks, [&](std::size_t first, std::size_t end) {
        for (std::size_t c = first; c < end; ++c) Survey(&states[c * kChunkCells], cellsOf(c), of[c]);
    });
    // Each chunk's binade, guessed from the rough sums before it: the
    // composition below checks the guess against the exact sum.
    double before = 0;
    for (Chunk& chunk : of) {
        int exponent = 0;
        std::frexp(before, &exponent);
        chunk.binade = exponent - 1;
        chunk.composable = chunk.ordinary && before > 0 && chunk.binade >= -1000 && chunk.binade <= 1000;
        before += chunk.roughSum;
    }
    pulse();
    OnThreads(threads, chunks, [&](std::size_t first, std::size_t end) {
        for (std::size_t c = first; c < end; ++c)
            if (of[c].composable) of[c].composable = GrowthOf(&states[c * kChunkCells], cellsOf(c), of[c].binade, of[c].growth);
    });
    StepMoments m;
    for (std::size_t c = 0; c < chunks; ++c) {
        if (c % 16 == 0) pulse();
        const Chunk& chunk = of[c];
        bool composed = false;
        if (chunk.composable && m.sum >= std::ldexp(1.0, chunk.binade) && m.sum < std::ldexp(1.0, chunk.binade + 1)) {
            const int unitExponent = chunk.binade - 52;  // u
            const auto n = static_cast<std::uint64_t>(std::ldexp(m.sum, -unitExponent));
            const std::uint64_t end = n + chunk.growth[n & 1];
            if (end < (std::uint64_t{1} << 53)) {
                m.sum = std::ldexp(static_cast<double>(end), unitExponent);
                if (chunk.max > m.max) m.max = chunk.max;
                composed = true;
            }
        }
        if (!composed) m = sumFrom(m, &states[c * kChunkCells], cellsOf(c), ruleCells);
    }
    m.mean = MeanOf(m.sum, cellCount);
    return m;
}

}  // namespace growth
