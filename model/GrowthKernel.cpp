#include "GrowthKernel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>
#include <thread>
#include <vector>

#include "StateGrid.h"
#include "StepArithmeticVariants.h"
#include "UninitializedAllocator.h"

namespace growth {

namespace {

struct Variant {
    decltype(&baseline::FirstPass) firstPass;
    decltype(&baseline::SecondPass) secondPass;
    decltype(&baseline::StepChunk) stepChunk;
    decltype(&baseline::TheilTermsFast) theilTerms;
};

constexpr Variant kBaselineVariant{&baseline::FirstPass, &baseline::SecondPass, &baseline::StepChunk,
                                   &baseline::TheilTermsFast};
#ifdef GROWTH_KERNEL_FMA
constexpr Variant kFmaVariant{&fma::FirstPass, &fma::SecondPass, &fma::StepChunk, &fma::TheilTermsFast};
#endif

bool ProcessorHasFma() {
#ifdef GROWTH_KERNEL_FMA
    return __builtin_cpu_supports("fma") && __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

KernelPath BestPath() { return ProcessorHasFma() ? KernelPath::kFusedMultiplyAdd : KernelPath::kBaseline; }

std::atomic<KernelPath> currentPath{BestPath()};
std::atomic<std::uint64_t> fastCells{0}, ruleCells{0};

const Variant& VariantOf(KernelPath path) {
#ifdef GROWTH_KERNEL_FMA
    if (path == KernelPath::kFusedMultiplyAdd) return kFmaVariant;
#endif
    (void)path;
    return kBaselineVariant;
}

// The second pass on several threads: each steps a chunk of the grid into
// a second pair of arrays (this thread's, kept for the next steps); then the
// cells up to the first one at which the rule raises, if any, are copied
// back, each thread its own chunk, and that cell is stepped again on the
// grid itself, which raises there as the single-threaded pass would, with
// every later cell as it was. This thread steps the first chunk, looking at
// the pulse before every block; a stop ends the others at their next block
// and leaves the grid unchanged.
void ParallelSecondPass(const Variant& variant, StateGrid& grid, const StepConstants& k, rtl::Extended greyScale,
                        unsigned threads, const std::function<void()>& pulse, std::size_t& cell, std::uint64_t& rule) {
    static thread_local std::vector<double, UninitializedAllocator<double>> spareStates;
    static thread_local std::vector<std::int32_t, UninitializedAllocator<std::int32_t>> spareGreys;
    const std::span<double> states = grid.States();
    const std::span<std::int32_t> greys = grid.GreyLevels();
    const std::size_t count = states.size();
    spareStates.resize(count);
    spareGreys.resize(count);
    // This thread's arrays, by name for the workers, which have their own.
    double* const nextStates = spareStates.data();
    std::int32_t* const nextGreys = spareGreys.data();
    // Chunks of whole blocks, so that each looks at the halt as often.
    const std::size_t blocks = (count + kKernelBlock - 1) / kKernelBlock;
    const std::size_t chunk = (blocks + threads - 1) / threads * kKernelBlock;
    const std::size_t chunks = (count + chunk - 1) / chunk;
    std::vector<std::size_t> failedAt(chunks, 0);
    std::vector<std::uint64_t> ruleCellsOf(chunks, 0);
    std::atomic<bool> halt{false};
    auto stepChunk = [&](std::size_t c) {
        const std::size_t first = c * chunk, n = std::min(chunk, count - first);
        failedAt[c] = first + variant.stepChunk(&states[first], &nextStates[first], &nextGreys[first], n, k, greyScale,
                                                halt, ruleCellsOf[c]);
    };
    std::vector<std::thread> workers;
    auto joinAll = [&] {
        for (std::thread& worker : workers) worker.join();
        workers.clear();
    };
    auto inParallel = [&](const std::function<void(std::size_t)>& work, const std::function<void(std::size_t)>& own) {
        try {
            for (std::size_t c = 1; c < chunks; ++c) workers.emplace_back(work, c);
        } catch (const std::system_error&) {
            // Fewer threads than asked for: this one does the rest.
            for (std::size_t c = workers.size() + 1; c < chunks; ++c) work(c);
        }
        try {
            own(0);
        } catch (...) {
            halt = true;
            joinAll();
            throw;
        }
        joinAll();
    };
    inParallel(stepChunk, [&](std::size_t) {
        // The first chunk block by block, with the pulse before each.
        const std::size_t n = std::min(chunk, count);
        std::size_t done = 0;
        failedAt[0] = n;
        while (done < n) {
            cell = done;
            pulse();
            const std::size_t part = std::min(kKernelBlock, n - done);
            const std::size_t failed = variant.stepChunk(&states[done], &nextStates[done], &nextGreys[done], part, k,
                                                         greyScale, halt, ruleCellsOf[0]);
            if (failed < part) {
                failedAt[0] = done + failed;
                break;
            }
            done += part;
        }
    });
    std::size_t firstFailure = count;
    for (std::size_t c = 0; c < chunks; ++c) {
        rule += ruleCellsOf[c];
        if (failedAt[c] < std::min(count, (c + 1) * chunk)) firstFailure = std::min(firstFailure, failedAt[c]);
    }
    auto copyBack = [&](std::size_t c) {
        const std::size_t first = c * chunk, last = std::min({count, first + chunk, firstFailure});
        if (first >= last) return;
        std::copy(&nextStates[first], &nextStates[first] + (last - first), &states[first]);
        std::copy(&nextGreys[first], &nextGreys[first] + (last - first), &greys[first]);
    };
    inParallel(copyBack, copyBack);
    cell = firstFailure;
    if (firstFailure < count) {
        ++rule;
        StepCell(grid, firstFailure, k.mean, k.alpha, greyScale);
    }
}

bool WholeWithin32Bits(double x) { return std::trunc(x) == x && std::fabs(x) <= 2147483647.0; }
bool Within(double x, double low, double high) { return x >= low && x <= high; }

}  // namespace

bool KernelPathAvailable(KernelPath path) { return path == KernelPath::kBaseline || ProcessorHasFma(); }

KernelPath CurrentKernelPath() { return currentPath.load(std::memory_order_relaxed); }

bool ForceKernelPath(std::optional<KernelPath> path) {
    const KernelPath wanted = path.value_or(BestPath());
    if (!KernelPathAvailable(wanted)) return false;
    currentPath.store(wanted, std::memory_order_relaxed);
    return true;
}

KernelCellCounts KernelCellCountsSoFar() {
    return {fastCells.load(std::memory_order_relaxed), ruleCells.load(std::memory_order_relaxed)};
}

void TheilTerms(const double* z, std::size_t count, double mean, double* terms, bool* decided) {
    VariantOf(CurrentKernelPath()).theilTerms(z, count, mean, terms, decided);
}

StepMoments MomentsOfGrid(const StateGrid& grid, const std::function<void()>& pulse) {
    std::uint64_t rule = 0;
    return VariantOf(CurrentKernelPath()).firstPass(grid.States(), grid.CellCount32(), pulse, rule);
}

void StepGrid(StateGrid& grid, const std::function<double()>& alphaOfStep, const std::function<void()>& pulse,
              std::size_t& cell, StepMoments* firstPass, unsigned threads) {
    const Variant& variant = VariantOf(CurrentKernelPath());
    std::uint64_t rule = 0;
    struct Count {
        std::uint64_t& rule;
        std::size_t cells;
        ~Count() {
            ruleCells.fetch_add(rule, std::memory_order_relaxed);
            fastCells.fetch_add(cells - std::min<std::uint64_t>(rule, cells), std::memory_order_relaxed);
        }
    } count{rule, 2 * grid.CellCount()};
    cell = kBeforeSecondPass;
    const StepMoments moments = variant.firstPass(grid.States(), grid.CellCount32(), pulse, rule);
    if (firstPass != nullptr) *firstPass = moments;
    cell = 0;
    const double alpha = alphaOfStep();
    // The ranges in which the fast arithmetic's products and quotients stay
    // exact; outside them (rare: a grid near overflow or underflow, alpha
    // tiny, huge, 0 or whole) the rule computes the whole pass.
    if (Within(moments.mean, 0x1p-300, 0x1p300) && Within(moments.max, 0x1p-300, 0x1p600) &&
        Within(std::fabs(alpha), 0x1p-400, 0x1p400) && !WholeWithin32Bits(alpha)) {
        const rtl::Extended greyScale = GreyScaleOf(moments.max);
        const double greyHigh = greyScale.ToDouble();
        const StepConstants k{moments.mean, alpha, {greyHigh, (greyScale - greyHigh).ToDouble()}};
        // Threads pay from about two blocks each.
        const unsigned useful = static_cast<unsigned>(std::min<std::size_t>(threads, grid.CellCount() / (2 * kKernelBlock)));
        if (useful > 1) ParallelSecondPass(variant, grid, k, greyScale, useful, pulse, cell, rule);
        else variant.secondPass(grid.States(), grid.GreyLevels(), k, greyScale, pulse, cell, rule);
        return;
    }
    rule += grid.CellCount();
    SecondPass(grid, moments, [alpha] { return alpha; },
               [&pulse](std::size_t c) {
                   if ((c & (kKernelBlock - 1)) == 0) pulse();
               },
               cell);
}

}  // namespace growth
