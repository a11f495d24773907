#include "GrowthKernel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "ParallelFirstPass.h"
#include "ProcessorFeatures.h"
#include "Random.h"
#include "StateGrid.h"
#include "ThreadTeam.h"
#include "StepArithmeticVariants.h"
#include "UninitializedAllocator.h"

namespace growth {

namespace {

struct Variant {
    decltype(&baseline::FirstPass) firstPass;
    decltype(&baseline::SecondPass) secondPass;
    decltype(&baseline::StepChunk) stepChunk;
    decltype(&baseline::TheilTermsFast) theilTerms;
    FirstPassParts firstPassParts;
};

constexpr Variant kBaselineVariant{&baseline::FirstPass, &baseline::SecondPass, &baseline::StepChunk,
                                   &baseline::TheilTermsFast, {&baseline::SumFrom, &baseline::RunGrowth}};
#ifdef GROWTH_KERNEL_X86
constexpr Variant kAvx2Variant{&avx2::FirstPass, &avx2::SecondPass, &avx2::StepChunk, &avx2::TheilTermsFast,
                               {&avx2::SumFrom, &avx2::RunGrowth}};
constexpr Variant kAvx512Variant{&avx512::FirstPass, &avx512::SecondPass, &avx512::StepChunk, &avx512::TheilTermsFast,
                                 {&avx512::SumFrom, &avx512::RunGrowth}};
#endif

const Variant& VariantOf(KernelPath path) {
#ifdef GROWTH_KERNEL_X86
    if (path == KernelPath::kAvx512) return kAvx512Variant;
    if (path == KernelPath::kAvx2) return kAvx2Variant;
#endif
    (void)path;
    return kBaselineVariant;
}

bool InBuild(KernelPath path) {
    const std::vector<KernelPath> paths = KernelPathsOfBuild();
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// The widest variant this processor runs.
KernelPath WidestPath() {
    KernelPath widest = KernelPath::kBaseline;
    for (const KernelPath path : KernelPathsOfBuild())
        if (KernelPathAvailable(path)) widest = path;
    return widest;
}

std::optional<KernelPath> PathNamed(const std::string& name) {
    for (const KernelPath path : {KernelPath::kBaseline, KernelPath::kAvx2, KernelPath::kAvx512})
        if (name == KernelPathName(path)) return path;
    return std::nullopt;
}

std::string SettingText() {
    const char* setting = std::getenv("GROWTH_KERNEL");
    return setting != nullptr ? setting : "";
}

// The variant of the first use: GROWTH_KERNEL's when this processor runs it.
KernelPath FirstChoice() {
    const std::optional<KernelPath> named = PathNamed(SettingText());
    return named && KernelPathAvailable(*named) ? *named : WidestPath();
}

std::atomic<int> forcedPath{-1};
std::atomic<std::uint64_t> fastCells{0}, ruleCells{0};

// The second pass's chunks: one a thread, of whole batches of cells, each
// into a second pair of arrays, with the first cell at which the rule
// raises in each (or the chunk's end) and the cells each left to the rule.
struct SecondPassChunks {
    SecondPassChunks(std::size_t cells, unsigned threads)
        : count(cells), size(((cells + threads - 1) / threads + kChunkGrain - 1) / kChunkGrain * kChunkGrain),
          chunks((cells + size - 1) / size), failedAt(chunks, 0), ruleCells(chunks, 0) {}
    std::size_t First(std::size_t c) const { return c * size; }
    std::size_t End(std::size_t c) const { return std::min(count, (c + 1) * size); }
    // The first cell at which a chunk's rule raised, or count.
    std::size_t FirstFailure() const {
        std::size_t first = count;
        for (std::size_t c = 0; c < chunks; ++c)
            if (failedAt[c] < End(c)) first = std::min(first, failedAt[c]);
        return first;
    }

    static constexpr std::size_t kChunkGrain = 256;
    std::size_t count, size, chunks;
    std::vector<std::size_t> failedAt;
    std::vector<std::uint64_t> ruleCells;
};

// The first chunk on this thread, block by block with the pulse before
// each: a stop ends it there.
void StepFirstChunk(const Variant& variant, SecondPassChunks& plan, const double* states, double* nextStates,
                    std::int32_t* nextGreys, const StepConstants& k, rtl::Extended greyScale, const std::atomic<bool>& halt,
                    const std::function<void()>& pulse, std::size_t& cell) {
    const std::size_t n = plan.End(0);
    std::size_t done = 0;
    plan.failedAt[0] = n;
    while (done < n) {
        cell = done;
        pulse();
        const std::size_t part = std::min(kKernelBlock, n - done);
        const std::size_t failed = variant.stepChunk(&states[done], &nextStates[done], &nextGreys[done], part, k, greyScale,
                                                     halt, plan.ruleCells[0]);
        if (failed < part) {
            plan.failedAt[0] = done + failed;
            return;
        }
        done += part;
    }
}

// The second pass on several threads: each steps a chunk of the grid into
// a second pair of arrays (this thread's, kept for the next steps); then
// from the first cell at which the rule raises, if any, the old cells are
// copied over, the grid takes the arrays, and that cell is stepped again on
// the grid itself, which raises there as the single-threaded pass would,
// with every later cell as it was. This thread steps the first chunk; a
// stop or a failure there ends the others at their next block, and a stop
// leaves the grid unchanged.
void ParallelSecondPass(const Variant& variant, StateGrid& grid, const StepConstants& k, rtl::Extended greyScale,
                        unsigned threads, const std::function<void()>& pulse, std::size_t& cell, std::uint64_t& rule) {
    static thread_local StateGrid::StateArray spareStates;
    static thread_local StateGrid::GreyLevelArray spareGreys;
    const std::span<double> states = grid.States();
    const std::span<std::int32_t> greys = grid.GreyLevels();
    const std::size_t count = states.size();
    spareStates.resize(count);
    spareGreys.resize(count);
    // This thread's arrays, by name for the workers, which have their own.
    double* const nextStates = spareStates.data();
    std::int32_t* const nextGreys = spareGreys.data();
    SecondPassChunks plan(count, threads);
    std::atomic<bool> halt{false};
    ThreadTeam::OfThisThread().Run(plan.chunks, [&](std::size_t c) {
        if (c != 0) {
            const std::size_t first = plan.First(c);
            plan.failedAt[c] = first + variant.stepChunk(&states[first], &nextStates[first], &nextGreys[first],
                                                         plan.End(c) - first, k, greyScale, halt, plan.ruleCells[c]);
            return;
        }
        try {
            StepFirstChunk(variant, plan, states.data(), nextStates, nextGreys, k, greyScale, halt, pulse, cell);
        } catch (...) {
            halt = true;
            throw;
        }
    });
    for (const std::uint64_t cells : plan.ruleCells) rule += cells;
    const std::size_t firstFailure = plan.FirstFailure();
    // From a failure on, the old cells.
    if (firstFailure < count) {
        std::copy(&states[firstFailure], &states[0] + count, &nextStates[firstFailure]);
        std::copy(&greys[firstFailure], &greys[0] + count, &nextGreys[firstFailure]);
    }
    grid.ExchangeCells(spareStates, spareGreys);
    cell = firstFailure;
    if (firstFailure < count) {
        ++rule;
        StepCell(grid, firstFailure, k.mean, k.alpha, greyScale);
    }
}

bool WholeWithin32Bits(double x) { return std::trunc(x) == x && std::fabs(x) <= 2147483647.0; }
bool Within(double x, double low, double high) { return x >= low && x <= high; }

}  // namespace

const char* KernelPathName(KernelPath path) {
    switch (path) {
        case KernelPath::kAvx2: return "avx2";
        case KernelPath::kAvx512: return "avx512";
        case KernelPath::kBaseline: break;
    }
    return "baseline";
}

std::vector<KernelPath> KernelPathsOfBuild() {
#ifdef GROWTH_KERNEL_X86
    return {KernelPath::kBaseline, KernelPath::kAvx2, KernelPath::kAvx512};
#else
    return {KernelPath::kBaseline};
#endif
}

bool KernelPathAvailable(KernelPath path) {
    if (!InBuild(path)) return false;
    const ProcessorFeatures& features = ProcessorFeaturesOnce();
    switch (path) {
        case KernelPath::kAvx2: return features.avx2;
        case KernelPath::kAvx512: return features.avx512;
        case KernelPath::kBaseline: break;
    }
    return true;
}

KernelPath CurrentKernelPath() {
    const int forced = forcedPath.load(std::memory_order_relaxed);
    if (forced >= 0) return static_cast<KernelPath>(forced);
    static const KernelPath chosen = FirstChoice();
    return chosen;
}

bool ForceKernelPath(std::optional<KernelPath> path) {
    if (path && !KernelPathAvailable(*path)) return false;
    forcedPath.store(path ? static_cast<int>(*path) : -1, std::memory_order_relaxed);
    return true;
}

std::optional<std::string> KernelSettingProblem() {
    const std::string setting = SettingText();
    const std::optional<KernelPath> named = PathNamed(setting);
    if (setting.empty() || (named && KernelPathAvailable(*named))) return std::nullopt;
    auto list = [](bool onlyRun) {
        std::string names;
        for (const KernelPath path : KernelPathsOfBuild())
            if (!onlyRun || KernelPathAvailable(path)) names += (names.empty() ? "" : ", ") + std::string(KernelPathName(path));
        return names;
    };
    const std::string head = "GROWTH_KERNEL=" + setting;
    if (!named) return head + " names no kernel (this build has " + list(false) + ")";
    if (!InBuild(*named)) return head + ": this build has no such kernel (it has " + list(false) + ")";
    return head + ": this processor lacks " + setting + " (it runs " + list(true) + ")";
}

std::int32_t GreyLevelOfRandom(std::uint32_t k) {
    const std::uint64_t x = 255 * static_cast<std::uint64_t>(k);
    const std::uint64_t whole = x >> 32, fraction = x & 0xFFFFFFFFu;
    const bool up = fraction > 0x80000000u || (fraction == 0x80000000u && (whole & 1) != 0);
    return static_cast<std::int32_t>(whole + (up ? 1 : 0));
}

void SeedGrid(StateGrid& grid, rtl::RandomGenerator& generator, const std::function<void()>& pulse) {
    const std::span<double> states = grid.States();
    const std::span<std::int32_t> greys = grid.GreyLevels();
    for (std::size_t start = 0; start < states.size(); start += kKernelBlock) {
        pulse();
        const std::size_t end = std::min(states.size(), start + kKernelBlock);
        for (std::size_t cell = start; cell < end; ++cell) {
            const std::uint32_t k = generator.Next32();
            states[cell] = static_cast<double>(k) * 0x1p-32;
            greys[cell] = GreyLevelOfRandom(k);
        }
    }
}

KernelCellCounts KernelCellCountsSoFar() {
    return {fastCells.load(std::memory_order_relaxed), ruleCells.load(std::memory_order_relaxed)};
}

void TheilTerms(const double* z, std::size_t count, double mean, double* terms, bool* decided) {
    VariantOf(CurrentKernelPath()).theilTerms(z, count, mean, terms, decided);
}

// Threads pay from about half a block each: a helper of the team wakes in
// some microseconds, a tenth of the time its share takes.
unsigned UsefulThreads(unsigned threads, std::size_t cells) {
    return static_cast<unsigned>(std::min<std::size_t>(threads, cells / (kKernelBlock / 2)));
}

StepMoments FirstPassOn(const Variant& variant, const StateGrid& grid, unsigned threads, const std::function<void()>& pulse,
                        std::uint64_t& rule) {
    if (threads > 1) return ParallelFirstPass(grid.States(), grid.CellCount32(), threads, pulse, variant.firstPassParts, rule);
    return variant.firstPass(grid.States(), grid.CellCount32(), pulse, rule);
}

StepMoments MomentsOfGrid(const StateGrid& grid, const std::function<void()>& pulse, unsigned threads) {
    std::uint64_t rule = 0;
    return FirstPassOn(VariantOf(CurrentKernelPath()), grid, UsefulThreads(threads, grid.CellCount()), pulse, rule);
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
    const unsigned useful = UsefulThreads(threads, grid.CellCount());
    const StepMoments moments = FirstPassOn(variant, grid, useful, pulse, rule);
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
