#pragma once
// The growth step for headless callers (the batch tool, the Python module,
// the benchmarks): one alpha for the whole step, the grid's states and grey
// levels as flat arrays, the same bits and the same failures as the rule
// of GrowthStep.h, at a fraction of its cost. The step's arithmetic runs on
// hardware doubles (StepArithmetic.h) and leaves to the rule every cell
// whose result its error bounds do not prove, and every step whose mean,
// maximum or alpha lies outside its ranges.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class StateGrid;
namespace rtl {
class RandomGenerator;
}

namespace growth {

// The passes look at the caller's pulse before every this many cells, so
// that a long pass can be ended by throwing from it.
inline constexpr std::size_t kKernelBlock = 65536;

// The arithmetic's variants, all giving the same bits: the build's baseline
// (Dekker's exact products on x86-64's SSE2, the fused multiply-add on
// ARM64), and on x86-64 AVX2 with the fused multiply-add, four cells a
// register, and AVX-512, eight.
enum class KernelPath { kBaseline, kAvx2, kAvx512 };

// Its name, as GROWTH_KERNEL, --version and metadata.json give it:
// "baseline", "avx2", "avx512".
const char* KernelPathName(KernelPath path);
// The variants this build has, and whether this processor and its system
// run one.
std::vector<KernelPath> KernelPathsOfBuild();
bool KernelPathAvailable(KernelPath path);

// The variant in use: chosen at the first call, as the environment variable
// GROWTH_KERNEL names it, or else the widest this processor runs; forced by
// the tests and benchmarks (false for a variant the processor lacks, which
// is not taken; no path restores the first choice).
KernelPath CurrentKernelPath();
bool ForceKernelPath(std::optional<KernelPath> path);

// What is wrong with GROWTH_KERNEL, in one sentence that names it and the
// variants this processor runs, or nothing when it is unset, empty or names
// a variant this processor runs. The front ends refuse to start on such a
// setting (the variant then in use is the widest this processor runs).
std::optional<std::string> KernelSettingProblem();

// One step: every state becomes (state / mean) ^ alpha, with alphaOfStep()
// read once, where the second pass begins (it may throw there, at cell 0,
// as a per-cell alpha would). `cell` tells where the second pass got to, as
// GrowthStep's does; the cells before a failure hold their new values.
// The first pass's sum, maximum and mean go to *moments when it is given,
// before the second pass begins. With threads > 1 a large grid's passes
// are split across that many threads (the first pass's sum, rounded cell
// after cell, composed exactly from its chunks: ParallelFirstPass.h), with
// the same bits and the same failures; it takes 12 more bytes a cell, on
// this thread, for the steps that follow.
struct StepMoments;
void StepGrid(StateGrid& grid, const std::function<double()>& alphaOfStep, const std::function<void()>& pulse,
              std::size_t& cell, StepMoments* moments = nullptr, unsigned threads = 1);

// Seeds every cell of the grid as SeedStates (GrowthStep.h) seeds it from
// generator.Next(): the same states and grey levels, the grey level in
// integers instead of the extended format (GreyLevelOfRandom); pulse()
// before every kKernelBlock cells.
void SeedGrid(StateGrid& grid, rtl::RandomGenerator& generator, const std::function<void()>& pulse);

// The grey level SeedCell gives the state k / 2^32: 255 k / 2^32 rounded
// to the nearest integer, ties to even. 255 k < 2^40 is exact in the
// extended format, so the rule's product is exact and its rounding is this.
std::int32_t GreyLevelOfRandom(std::uint32_t k);

// A step's first pass alone (the running sum rounded as the step rounds it,
// the largest state, the mean), for the measures of a grid; the same
// values, and the same errors, as the rule's MomentsOf, on any number of
// threads (a large grid's pass is shared among them, as StepGrid's is).
StepMoments MomentsOfGrid(const StateGrid& grid, const std::function<void()>& pulse, unsigned threads = 1);

// Theil's terms r ln r - (r - 1), r := z[i] / mean, with the bits of the
// measures' extended-format computation (r, ln r, r ln r, r - 1 and the
// difference each rounded to that format, then to a double), for r outside
// [15/16, 17/16]: decided[i] says whether terms[i] holds it.
void TheilTerms(const double* z, std::size_t count, double mean, double* terms, bool* decided);

// How many cells so far the fast arithmetic left to the rule, and how many
// it decided, over all steps of all threads: for the tests and benchmarks.
struct KernelCellCounts {
    std::uint64_t fast = 0, rule = 0;
};
KernelCellCounts KernelCellCountsSoFar();

}  // namespace growth
