#include "GrowthKernel.h"

#include <atomic>
#include <cmath>

#include "StateGrid.h"

#define GROWTH_STEP_ARITHMETIC_NAMESPACE baseline
#include "StepArithmetic.h"
#undef GROWTH_STEP_ARITHMETIC_NAMESPACE
#ifdef GROWTH_KERNEL_FMA
#define GROWTH_STEP_ARITHMETIC_NAMESPACE fma
#include "StepArithmetic.h"
#undef GROWTH_STEP_ARITHMETIC_NAMESPACE
#endif

namespace growth {

namespace {

struct Variant {
    decltype(&baseline::FirstPass) firstPass;
    decltype(&baseline::SecondPass) secondPass;
};

constexpr Variant kBaselineVariant{&baseline::FirstPass, &baseline::SecondPass};
#ifdef GROWTH_KERNEL_FMA
constexpr Variant kFmaVariant{&fma::FirstPass, &fma::SecondPass};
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

void StepGrid(StateGrid& grid, const std::function<double()>& alphaOfStep, const std::function<void()>& pulse,
              std::size_t& cell, StepMoments* firstPass) {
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
        variant.secondPass(grid.States(), grid.GreyLevels(), k, greyScale, pulse, cell, rule);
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
