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

// The states' sum in any order, to guess the binade: eight partial sums.
double RoughSum(const double* states, std::size_t count) {
    double partial[8] = {};
    for (std::size_t i = 0; i < count; ++i) partial[i % 8] += states[i];
    return ((partial[0] + partial[1]) + (partial[2] + partial[3])) + ((partial[4] + partial[5]) + (partial[6] + partial[7]));
}

}  // namespace

StepMoments ParallelFirstPass(std::span<const double> states, std::int32_t cellCount, unsigned threads,
                              const std::function<void()>& pulse, const FirstPassParts& passes, std::uint64_t& ruleCells) {
    const std::size_t count = states.size();
    const std::size_t chunks = (count + kChunkCells - 1) / kChunkCells;
    std::vector<Chunk> of(chunks);
    auto cellsOf = [&](std::size_t c) { return std::min(kChunkCells, count - c * kChunkCells); };
    pulse();
    OnThreads(threads, chunks, [&](std::size_t first, std::size_t end) {
        for (std::size_t c = first; c < end; ++c) of[c].roughSum = RoughSum(&states[c * kChunkCells], cellsOf(c));
    });
    // Each chunk's binade, guessed from the rough sums before it: the
    // composition below checks the guess against the exact sum.
    double before = 0;
    for (Chunk& chunk : of) {
        int exponent = 0;
        std::frexp(before, &exponent);
        chunk.binade = exponent - 1;
        chunk.composable = before > 0 && chunk.binade >= -900 && chunk.binade <= 900;
        before += chunk.roughSum;
    }
    pulse();
    OnThreads(threads, chunks, [&](std::size_t first, std::size_t end) {
        for (std::size_t c = first; c < end; ++c)
            if (of[c].composable)
                of[c].composable = passes.runGrowth(&states[c * kChunkCells], cellsOf(c), of[c].binade, of[c].growth, of[c].max);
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
        if (!composed) m = passes.sumFrom(m, &states[c * kChunkCells], cellsOf(c), ruleCells);
    }
    m.mean = MeanOf(m.sum, cellCount);
    return m;
}

}  // namespace growth
