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

// The integer nearest y, ties to even, and y less it, for 0 <= y < 2^51:
// 1.5 x 2^52 has a last place of 1, so adding it rounds y to a whole number.
constexpr double kShifter = 6755399441055744.0;
inline std::int64_t Nearest(double y, double& rest) {
    const double shifted = y + kShifter;
    rest = y - (shifted - kShifter);
    return rtl::BitCast<std::int64_t>(shifted) - rtl::BitCast<std::int64_t>(kShifter);
}

// A cell's growth of N on the grid u = 2^(E-52), y = x / u. With n = RNE(y)
// and f = y - n in [-1/2, 1/2], G = 2^11 n + RNE(2^11 f) exactly (2^11 n is
// even, so G's tie goes as its second part's), and that part is +-2^10
// exactly where 2^11 |f| >= 2^10 - 1/2: a tie of the double's rounding,
// with q = n, or n - 1 for a negative f. Elsewhere the cell adds n.
constexpr double kTieFrom = 0.5 - 0x1p-12;
inline std::uint64_t GrowthAtTie(std::int64_t n, double f, std::uint64_t parity) {
    const auto q = static_cast<std::uint64_t>(f > 0 ? n : n - 1);
    return q + ((parity + q) & 1);
}

// D(0) and D(1) of a chunk whose running sum stays in [2^E, 2^(E+1)),
// |E| <= 900; false for a state of 2^(E-1) or more (y of 2^51 or more),
// which a chunk far enough into the grid hardly meets. Ties are rare: a
// first pass adds the cells' n and looks for them, a second follows the
// parities through the chunk only where it has one.
bool GrowthOf(const double* states, std::size_t count, int binade, std::uint64_t growth[2]) {
    const double limit = std::ldexp(1.0, binade - 1);
    // x / u exactly: a product with a power of two (where it falls below
    // 2^-1022 and rounds, n is 0 and f no tie either way).
    const double toUnits = std::ldexp(1.0, 52 - binade);
    std::uint64_t total = 0;
    bool inside = true, ties = false;
    for (std::size_t i = 0; i < count; ++i) {
        const double x = states[i];
        inside &= x < limit;
        double f = 0;
        total += static_cast<std::uint64_t>(Nearest(x < limit ? x * toUnits : 0, f));
        ties |= std::fabs(f) >= kTieFrom;
    }
    if (!inside) return false;
    growth[0] = growth[1] = total;
    if (!ties) return true;
    for (int start = 0; start < 2; ++start) {
        std::uint64_t sum = 0, parity = static_cast<std::uint64_t>(start);
        for (std::size_t i = 0; i < count; ++i) {
            double f = 0;
            const std::int64_t n = Nearest(states[i] * toUnits, f);
            const std::uint64_t d = std::fabs(f) >= kTieFrom ? GrowthAtTie(n, f, parity) : static_cast<std::uint64_t>(n);
            sum += d;
            parity = (parity + d) & 1;
        }
        growth[start] = sum;
    }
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
        chunk.composable = chunk.ordinary && before > 0 && chunk.binade >= -900 && chunk.binade <= 900;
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
