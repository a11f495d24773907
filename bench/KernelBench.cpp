// The growth step per cell for headless callers: the rule's own per-cell
// computation in the extended format beside the whole-step kernel in each
// variant this processor runs, at alphas that keep the states alive (0.95
// and 1.05), on grids of 20 x 20, 100 x 100 and 1000 x 1000 cells. Each
// iteration starts from the same seeded grid and runs 20 steps (a copy of
// 8 bytes a cell counted in). Compare with bench/kernel.sh, which runs
// NumPy's float64 step beside it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "GrowthKernel.h"
#include "GrowthStep.h"
#include "Random.h"
#include "StateGrid.h"

namespace {

constexpr int kSteps = 20;

StateGrid Seeded(int side) {
    StateGrid grid(side, side);
    rtl::RandomGenerator generator(7);
    growth::SeedStates(grid, [&] { return generator.Next(); }, growth::NoCallback{});
    return grid;
}

double AlphaOf(benchmark::State& state) { return static_cast<double>(state.range(1)) / 100; }

void BM_RuleStep(benchmark::State& state) {
    const StateGrid start = Seeded(static_cast<int>(state.range(0)));
    const double alpha = AlphaOf(state);
    StateGrid grid = start;
    for (auto _ : state) {
        std::copy(start.States().begin(), start.States().end(), grid.States().begin());
        for (int step = 0; step < kSteps; ++step) {
            std::size_t cell = 0;
            growth::GrowthStep(grid, grid.CellCount32(), [alpha] { return alpha; }, growth::NoCallback{}, cell);
        }
        benchmark::DoNotOptimize(grid.States().data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(grid.CellCount()) * kSteps);
}

void KernelStep(benchmark::State& state, growth::KernelPath path, unsigned threads = 1) {
    if (!growth::ForceKernelPath(path)) {
        state.SkipWithError("this processor lacks the variant");
        return;
    }
    const StateGrid start = Seeded(static_cast<int>(state.range(0)));
    const double alpha = AlphaOf(state);
    StateGrid grid = start;
    const growth::KernelCellCounts before = growth::KernelCellCountsSoFar();
    for (auto _ : state) {
        std::copy(start.States().begin(), start.States().end(), grid.States().begin());
        for (int step = 0; step < kSteps; ++step) {
            std::size_t cell = 0;
            growth::StepGrid(grid, [alpha] { return alpha; }, [] {}, cell, nullptr, threads);
        }
        benchmark::DoNotOptimize(grid.States().data());
    }
    const growth::KernelCellCounts after = growth::KernelCellCountsSoFar();
    const double cells = static_cast<double>(after.fast - before.fast + after.rule - before.rule);
    state.counters["rule_share"] = cells > 0 ? static_cast<double>(after.rule - before.rule) / cells : 0;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(grid.CellCount()) * kSteps);
    growth::ForceKernelPath(std::nullopt);
}

void BM_KernelBaseline(benchmark::State& state) { KernelStep(state, growth::KernelPath::kBaseline); }
void BM_KernelAvx2(benchmark::State& state) { KernelStep(state, growth::KernelPath::kAvx2); }
void BM_KernelAvx512(benchmark::State& state) { KernelStep(state, growth::KernelPath::kAvx512); }
// One 1000 x 1000 grid on several threads (the best variant), in real time.
void BM_KernelThreads(benchmark::State& state) {
    KernelStep(state, growth::CurrentKernelPath(), static_cast<unsigned>(state.range(2)));
}

// Grid side and alpha x 100.
#define GROWTH_KERNEL_SIZES                                                                                          \
    ArgsProduct({{20, 100, 1000}, {95, 105}})->Unit(benchmark::kMicrosecond)->MinTime(0.3)
BENCHMARK(BM_RuleStep)->GROWTH_KERNEL_SIZES;
BENCHMARK(BM_KernelBaseline)->GROWTH_KERNEL_SIZES;
BENCHMARK(BM_KernelAvx2)->GROWTH_KERNEL_SIZES;
BENCHMARK(BM_KernelAvx512)->GROWTH_KERNEL_SIZES;
BENCHMARK(BM_KernelThreads)
    ->ArgsProduct({{1000}, {95}, {1, 2, 4, 8}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.3);

}  // namespace

BENCHMARK_MAIN();
