// The headless whole-step kernel against the rule it must reproduce
// (GrowthStep.h, itself checked against the x87 unit and MPFR): every cell
// its fast arithmetic decides must hold the rule's bits, in every variant;
// whole steps must end as the rule's do, failures and their cells included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "ElementaryFunctions.h"
#include "Exceptions.h"
#include "FloatMath.h"
#include "GrowthKernel.h"
#include "GrowthStep.h"
#include "Random.h"
#include "StateGrid.h"

#include "StepArithmeticVariants.h"

namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

using FastCells = void (*)(const double*, std::size_t, const growth::StepConstants&, double*, std::int32_t*, bool*);

struct Variant {
    const char* name;
    FastCells fastCells;
    growth::KernelPath path;
};

std::vector<Variant> Variants() {
    std::vector<Variant> variants{{"baseline", &growth::baseline::StepCellsFast, growth::KernelPath::kBaseline}};
#ifdef GROWTH_KERNEL_X86
    variants.push_back({"avx2", &growth::avx2::StepCellsFast, growth::KernelPath::kAvx2});
    variants.push_back({"avx512", &growth::avx512::StepCellsFast, growth::KernelPath::kAvx512});
#endif
    std::erase_if(variants, [](const Variant& v) { return !growth::KernelPathAvailable(v.path); });
    return variants;
}

// One cell as the rule computes it, or the error it raises.
struct OneCell {
    double state = 0;
    std::int32_t grey = 0;
    std::size_t CellCount() const { return 1; }
    double StateOf(std::size_t) const { return state; }
    void SetStateOf(std::size_t, double s) { state = s; }
    void SetGreyLevelOf(std::size_t, std::int32_t g) { grey = g; }
};

struct RuleResult {
    bool raised;
    double state;
    std::int32_t grey;
};

RuleResult Rule(double state, double mean, double alpha, rtl::Extended greyScale) {
    OneCell cell{state, -7};
    try {
        growth::StepCell(cell, 0, mean, alpha, greyScale);
    } catch (const Exception&) {
        return {true, cell.state, cell.grey};
    }
    return {false, cell.state, cell.grey};
}

// 2^u for u uniform in [low, high).
double LogUniform(std::mt19937_64& random, double low, double high) {
    return std::exp2(std::uniform_real_distribution<double>(low, high)(random));
}

// The cells a step meets: alphas below, at and above 1 (and the tiny, huge
// and negative ones the fast ranges still take), quotients from 2^-60 to
// 2^60 of the mean, some far below (subnormal states), some exactly the mean
// or a power of two times it, zeros.
// Sixteen cells of one step share its mean, alpha and maximum, as the
// cells of a vector do; each has a state of its own.
constexpr std::size_t kGroup = 16;
struct Group {
    double mean, alpha, max;
    double states[kGroup];
};

Group Draw(std::mt19937_64& random) {
    static const double alphas[] = {0.95, 1.05, 1.9, 0.5, 1.5, 2.5, 0.999, 1.001, -0.5, -1.5, 3.7, 0.001, 1e-5, 30.5, 100.25, 1e-100};
    Group g{};
    const std::uint64_t choice = random();
    g.mean = LogUniform(random, -40, 40);
    g.alpha = choice % 4 == 0 ? std::uniform_real_distribution<double>(-3, 3)(random) : alphas[(choice >> 2) % std::size(alphas)];
    double largest = g.mean;
    for (double& state : g.states) {
        const std::uint64_t kind = random();
        switch (kind % 16) {
            case 0: state = 0; break;
            case 1: state = g.mean; break;
            case 2: state = std::ldexp(g.mean, static_cast<int>((kind >> 8) % 121) - 60); break;
            case 3: state = LogUniform(random, -1074, -900); break;
            default: state = g.mean * LogUniform(random, -60, 60); break;
        }
        largest = std::max(largest, state);
    }
    g.max = largest * LogUniform(random, 0, 30);
    return g;
}

long SampleCount() {
    const char* asked = std::getenv("GROWTH_KERNEL_SAMPLES");
    return asked != nullptr ? std::atol(asked) : 1000000;
}

// Ten shards of the samples, so that the test command runs them side by
// side: 10^7 cells in all by default.
class KernelCells : public testing::TestWithParam<int> {};

TEST_P(KernelCells, EveryCellTheFastArithmeticDecidesHoldsTheRulesBits) {
    for (const Variant& variant : Variants()) {
        SCOPED_TRACE(variant.name);
        std::mt19937_64 random(0x5EED0000u + static_cast<unsigned>(GetParam()));
        long declined = 0, typicalDeclined = 0, typical = 0, wrong = 0;
        const long count = SampleCount();
        for (long n = 0; n < count; n += static_cast<long>(kGroup)) {
            const Group g = Draw(random);
            const rtl::Extended greyScale = growth::GreyScaleOf(g.max);
            const double greyHigh = greyScale.ToDouble();
            const growth::StepConstants k{g.mean, g.alpha, {greyHigh, (greyScale - greyHigh).ToDouble()}};
            double next[kGroup];
            std::int32_t greys[kGroup];
            bool decidedCells[kGroup];
            variant.fastCells(g.states, kGroup, k, next, greys, decidedCells);
            for (std::size_t i = 0; i < kGroup; ++i) {
                const double state = next[i];
                const std::int32_t grey = greys[i];
                const bool decided = decidedCells[i];
                const RuleResult rule = Rule(g.states[i], g.mean, g.alpha, greyScale);
                // Typical: alpha near 1, the quotient within 2^20 of 1, a grey
                // level below 2^30 (cells that far above the maximum are rare).
                const bool isTypical = g.alpha > 0.5 && g.alpha < 2.5 && g.states[i] >= g.mean * 0x1p-20 &&
                                       g.states[i] <= g.mean * 0x1p20 && !rule.raised && rule.state * greyHigh < 0x1p30;
                typical += isTypical;
                if (!decided) {
                    ++declined;
                    typicalDeclined += isTypical;
                    continue;
                }
                if (rule.raised || !SameBits(rule.state, state) || rule.grey != grey) {
                    if (wrong++ < 5)
                        ADD_FAILURE() << std::hexfloat << "state " << g.states[i] << " mean " << g.mean << " alpha " << g.alpha << " max "
                                      << g.max << ": fast " << state << " grey " << grey << ", rule "
                                      << (rule.raised ? "raises" : "") << rule.state << " grey " << rule.grey;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        // The fast arithmetic must carry the step: the typical cells almost
        // never reach the rule.
        EXPECT_LT(static_cast<double>(typicalDeclined), 1e-4 * static_cast<double>(typical) + 1) << typicalDeclined << " of " << typical;
        std::printf("%s: %ld of %ld cells left to the rule (%ld of %ld typical ones)\n", variant.name, declined, count,
                    typicalDeclined, typical);
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, KernelCells, testing::Range(0, 10));

// Whole steps through the kernel and through the rule, from the same grid:
// the same states, grey levels and means after every step, the same
// failure at the same cell with the same cells changed before it.
struct Outcome {
    std::string error;
    std::size_t cell = growth::kBeforeSecondPass;
};

Outcome RuleStep(StateGrid& grid, double alpha) {
    Outcome outcome;
    try {
        growth::GrowthStep(grid, grid.CellCount32(), [alpha] { return alpha; }, growth::NoCallback{}, outcome.cell);
    } catch (const Exception& error) {
        outcome.error = error.ClassName();
    }
    return outcome;
}

Outcome KernelStep(StateGrid& grid, double alpha) {
    Outcome outcome;
    try {
        growth::StepGrid(grid, [alpha] { return alpha; }, [] {}, outcome.cell);
    } catch (const Exception& error) {
        outcome.error = error.ClassName();
    }
    return outcome;
}

void ExpectSameGrids(const StateGrid& rule, const StateGrid& kernel) {
    int shown = 0;
    for (std::size_t c = 0; c < rule.CellCount() && shown < 3; ++c) {
        if (!SameBits(rule.StateOf(c), kernel.StateOf(c)) || rule.GreyLevelOf(c) != kernel.GreyLevelOf(c)) {
            ++shown;
            ADD_FAILURE() << std::hexfloat << "cell " << c << ": rule " << rule.StateOf(c) << " grey " << rule.GreyLevelOf(c)
                          << ", kernel " << kernel.StateOf(c) << " grey " << kernel.GreyLevelOf(c);
        }
    }
}

TEST(GrowthKernel, WholeStepsEndAsTheRulesDoFromOrdinaryAndExtremeGrids) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double alphas[] = {0.95, 1.05, 1.9, 0.5, -0.5, 1, 2, 0, -1, 1e-300, 1e300, 30.5, 100.5, 0.001, 2147483648.0};
    // Cells placed among random ones: zeros, the smallest subnormal, tiny,
    // huge, non-finite and negative states.
    const double specials[] = {0, 4.9e-324, 1e-310, 0x1p-1000, 1e-200, 1, 0.5, 1e300, 1.7e308, kInf, kNaN, -1, -0.0, 0x1p-600};
    std::mt19937_64 random(42);
    for (const growth::KernelPath path : growth::KernelPathsOfBuild()) {
        if (!growth::ForceKernelPath(path)) continue;
        for (const double alpha : alphas) {
            for (int layout = 0; layout < 24; ++layout) {
                SCOPED_TRACE(std::to_string(alpha) + ", layout " + std::to_string(layout) +
                             ", " + growth::KernelPathName(path));
                const int side = 1 + layout % 7 * 3;
                StateGrid rule(side, side + layout % 2);
                for (std::size_t c = 0; c < rule.CellCount(); ++c) rule.SetStateOf(c, std::uniform_real_distribution<double>()(random));
                if (layout >= 8) rule.SetStateOf(random() % rule.CellCount(), specials[(layout - 8) % std::size(specials)]);
                if (layout == 23)
                    for (std::size_t c = 0; c < rule.CellCount(); ++c) rule.SetStateOf(c, 0);
                StateGrid kernel = rule;
                for (int step = 0; step < 8; ++step) {
                    const Outcome expected = RuleStep(rule, alpha), actual = KernelStep(kernel, alpha);
                    ASSERT_EQ(actual.error, expected.error) << "step " << step;
                    ASSERT_EQ(actual.cell, expected.cell) << "step " << step;
                    ExpectSameGrids(rule, kernel);
                    if (!expected.error.empty()) break;
                }
            }
        }
    }
    growth::ForceKernelPath(std::nullopt);
}

TEST(GrowthKernel, ALargeGridsPulseIsLookedAtInBothPassesAndEndsTheStep) {
    StateGrid grid(1000, 200);
    for (std::size_t c = 0; c < grid.CellCount(); ++c) grid.SetStateOf(c, 0.25 + static_cast<double>(c % 97) / 97);
    int pulses = 0;
    std::size_t cell = 0;
    growth::StepGrid(grid, [] { return 1.5; }, [&] { ++pulses; }, cell);
    EXPECT_EQ(cell, grid.CellCount());
    EXPECT_EQ(pulses, 2 * 4) << "four blocks of 65536 cells in each pass";
    struct Stop {};
    int seen = 0;
    EXPECT_THROW(growth::StepGrid(grid, [] { return 1.5; },
                                  [&] {
                                      if (++seen == 6) throw Stop{};
                                  },
                                  cell),
                 Stop);
    EXPECT_EQ(cell, 1 * growth::kKernelBlock) << "stopped before the second pass's second block";
}

TEST(GrowthKernel, AnAlphaThatRaisesFailsAtTheFirstCellAfterTheFirstPass) {
    StateGrid grid(4, 4);
    for (std::size_t c = 0; c < grid.CellCount(); ++c) grid.SetStateOf(c, 0.5);
    std::size_t cell = 99;
    growth::StepMoments moments;
    EXPECT_THROW(growth::StepGrid(grid, []() -> double { throw EOverflow(); }, [] {}, cell, &moments), EOverflow);
    EXPECT_EQ(cell, 0u);
    EXPECT_EQ(moments.mean, 0.5);
    EXPECT_EQ(moments.max, 0.5);
}

}  // namespace

namespace {

// A large grid's second pass on several threads against the same on one:
// the same bits, and a failure in a later chunk raised at the same cell
// with every cell after it unchanged.
TEST(GrowthKernel, ALargeGridOnSeveralThreadsStepsAsOnOne) {
    struct Case {
        const char* name;
        double alpha;
        std::size_t badCell;  // where a cell that raises is put, or none
        double badState;
    } cases[] = {
        {"alpha 0.95", 0.95, 0, 0.5},
        {"alpha 1.9", 1.9, 0, 0.5},
        {"ln 0 at a cell of the third chunk", -0.5, 400000, 0},
        {"ln 0 at the first cell of a block", -0.5, 3 * growth::kKernelBlock, 0},
        {"ln 0 in the first chunk, which this thread steps", -0.5, 1000, 0},
        {"a mean beyond the fast range: the rule alone", 1.9, 1000, 1e300},
    };
    std::mt19937_64 random(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StateGrid one(1000, 700);
        for (std::size_t cell = 0; cell < one.CellCount(); ++cell) one.SetStateOf(cell, std::uniform_real_distribution<double>()(random));
        if (c.badCell != 0) one.SetStateOf(c.badCell, c.badState);
        StateGrid several = one;
        for (int step = 0; step < 3; ++step) {
            std::size_t cellOne = 0, cellSeveral = 0;
            std::string errorOne, errorSeveral;
            try {
                growth::StepGrid(one, [&] { return c.alpha; }, [] {}, cellOne);
            } catch (const Exception& error) {
                errorOne = error.ClassName();
            }
            try {
                growth::StepGrid(several, [&] { return c.alpha; }, [] {}, cellSeveral, nullptr, 5);
            } catch (const Exception& error) {
                errorSeveral = error.ClassName();
            }
            ASSERT_EQ(errorSeveral, errorOne);
            ASSERT_EQ(cellSeveral, cellOne);
            ExpectSameGrids(one, several);
            if (!errorOne.empty()) break;
        }
    }
}

TEST(GrowthKernel, AStopDuringAThreadedPassLeavesTheGridAsItWas) {
    StateGrid grid(1000, 700);
    for (std::size_t c = 0; c < grid.CellCount(); ++c) grid.SetStateOf(c, 0.25 + static_cast<double>(c % 89) / 89);
    const StateGrid before = grid;
    struct Stop {};
    int pulses = 0;
    std::size_t cell = 0;
    const std::size_t firstPassBlocks = (grid.CellCount() + growth::kKernelBlock - 1) / growth::kKernelBlock;
    EXPECT_THROW(growth::StepGrid(grid, [] { return 1.5; },
                                  [&] {
                                      if (++pulses == static_cast<int>(firstPassBlocks) + 2) throw Stop{};
                                  },
                                  cell, nullptr, 4),
                 Stop);
    ExpectSameGrids(before, grid);
}

}  // namespace

namespace {

// Theil's terms beyond the measures' series against their computation in
// the extended format: the same bits wherever the kernel decides, and it
// decides nearly everywhere.
TEST(GrowthKernel, TheilTermsHaveTheExtendedFormatsBits) {
    for (const growth::KernelPath path : growth::KernelPathsOfBuild()) {
        if (!growth::ForceKernelPath(path)) continue;
        SCOPED_TRACE(growth::KernelPathName(path));
        std::mt19937_64 random(77);
        long decidedCount = 0, counted = 0, wrong = 0;
        constexpr std::size_t kCells = 64;
        for (int round = 0; round < 4000; ++round) {
            const double mean = LogUniform(random, -30, 0);
            double z[kCells], terms[kCells];
            bool decided[kCells];
            for (double& value : z) {
                value = mean * LogUniform(random, -40, 25);
                if (random() % 8 == 0) value = mean * std::uniform_real_distribution<double>(0.5, 2)(random);
                if (random() % 64 == 0) value = 0;
            }
            growth::TheilTerms(z, kCells, mean, terms, decided);
            for (std::size_t i = 0; i < kCells; ++i) {
                const rtl::Extended r = rtl::Extended(z[i]) / rtl::Extended(mean);
                if (!(r < rtl::Extended(15) / 16 || r > rtl::Extended(17) / 16) || z[i] == 0) continue;
                const double expected = std::max(0.0, (r * rtl::ExtendedLn(r) - (r - rtl::Extended(1))).ToDouble());
                ++counted;
                if (!decided[i]) continue;
                ++decidedCount;
                if (!SameBits(terms[i], expected) && wrong++ < 5)
                    ADD_FAILURE() << std::hexfloat << "z " << z[i] << " mean " << mean << ": " << terms[i] << ", not " << expected;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(static_cast<double>(decidedCount), 0.999 * static_cast<double>(counted));
    }
    growth::ForceKernelPath(std::nullopt);
}

}  // namespace

namespace {

// The dispatcher's choice: with GROWTH_KERNEL unset, the widest variant this
// processor runs; a variant it lacks cannot be forced. Variants the
// processor lacks are tested on one that has them, and said so here.
TEST(GrowthKernel, TheWidestVariantThisProcessorRunsIsChosenAndNoOtherCanBeForced) {
    if (std::getenv("GROWTH_KERNEL") != nullptr) GTEST_SKIP() << "GROWTH_KERNEL is set: the choice is the setting's";
    growth::KernelPath widest = growth::KernelPath::kBaseline;
    std::string lacking;
    for (const growth::KernelPath path : growth::KernelPathsOfBuild()) {
        if (growth::KernelPathAvailable(path)) {
            widest = path;
            continue;
        }
        lacking += std::string(lacking.empty() ? "" : ", ") + growth::KernelPathName(path);
        EXPECT_FALSE(growth::ForceKernelPath(path)) << growth::KernelPathName(path);
    }
    EXPECT_EQ(growth::KernelPathName(growth::CurrentKernelPath()), std::string(growth::KernelPathName(widest)));
    EXPECT_FALSE(growth::KernelSettingProblem().has_value());
    if (!lacking.empty()) GTEST_SKIP() << "this processor lacks " << lacking << ": those variants are not tested here";
}

}  // namespace

namespace {

// Headless seeding against the rule's: the same states and grey levels,
// the grey level of every kind of state (the one tie, 0.5, goes to 128).
TEST(GrowthKernel, SeedingGivesTheRulesStatesAndGreyLevels) {
    auto ruleGrey = [](std::uint32_t k) { return growth::GreyLevelOf(rtl::Mul(255, static_cast<double>(k) * 0x1p-32)); };
    std::vector<std::uint32_t> ks{0, 1, 0x80000000u, 0x7FFFFFFFu, 0x80000001u, 0xFFFFFFFFu, 0xFFFFFFFEu};
    // The states whose 255 k / 2^32 lies within 2^-32 of a half.
    for (std::uint64_t whole = 0; whole < 255; ++whole) {
        const std::uint64_t half = (2 * whole + 1) << 31;
        for (const std::uint64_t x : {half / 255, half / 255 + 1}) ks.push_back(static_cast<std::uint32_t>(x));
    }
    std::mt19937 random(3);
    for (int n = 0; n < 1000000; ++n) ks.push_back(static_cast<std::uint32_t>(random()));
    int wrong = 0;
    for (const std::uint32_t k : ks)
        if (growth::GreyLevelOfRandom(k) != ruleGrey(k) && wrong++ < 5)
            ADD_FAILURE() << "k " << k << ": " << growth::GreyLevelOfRandom(k) << ", not " << ruleGrey(k);
    EXPECT_EQ(growth::GreyLevelOfRandom(0x80000000u), 128);
    for (const auto& [cols, rows, seed] : {std::tuple{20, 20, 7u}, std::tuple{1, 1, 0u}, std::tuple{700, 300, 4000000000u}}) {
        StateGrid rule(cols, rows), kernel(cols, rows);
        rtl::RandomGenerator ruleGenerator(seed), kernelGenerator(seed);
        growth::SeedStates(rule, [&] { return ruleGenerator.Next(); }, growth::NoCallback{});
        int pulses = 0;
        growth::SeedGrid(kernel, kernelGenerator, [&] { ++pulses; });
        ExpectSameGrids(rule, kernel);
        EXPECT_EQ(static_cast<std::size_t>(pulses), (rule.CellCount() + growth::kKernelBlock - 1) / growth::kKernelBlock);
    }
}

}  // namespace

namespace {

// The first pass composed from runs of cells, on one thread and shared
// among several, against the rule's pass cell by cell: the same sum,
// maximum and mean, bit for bit, or the same error,
// on grids whose running sum crosses many powers of two, meets ties of both
// roundings, or holds states the composition cannot take.
TEST(GrowthKernel, TheFirstPassComposedFromRunsHasTheRulesSumMaximumAndMean) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // A cell count that no vector width or group divides.
    constexpr std::size_t kColumns = 601, kRows = 699, kCells = kColumns * kRows;
    struct Case {
        const char* name;
        double (*state)(std::size_t cell, std::mt19937_64& random);
    } cases[] = {
        {"uniform", [](std::size_t, std::mt19937_64& r) { return std::uniform_real_distribution<double>()(r); }},
        {"growing over 2^40", [](std::size_t c, std::mt19937_64&) { return std::exp2(static_cast<double>(c) / 10500.0); }},
        {"ones", [](std::size_t, std::mt19937_64&) { return 1.0; }},
        // The sum near 10^6 (binade 2^19, u = 2^-33, w = 2^-44), then states
        // at half a double's place and half an extended place, and others.
        {"ties of both roundings",
         [](std::size_t c, std::mt19937_64& r) {
             if (c < 1000) return 1000.0;
             const double kinds[] = {0x1p-34, 0x3p-34, 0x1p-45, 0x3p-45, 0x1p-33, 0x1.8p-30, 0.0, -0.0};
             return kinds[r() % 8];
         }},
        {"zeros and subnormals",
         [](std::size_t c, std::mt19937_64& r) { return c % 3 == 0 ? 0.0 : std::ldexp(static_cast<double>(r() % 1000), -1074); }},
        {"a NaN in a later chunk",
         [](std::size_t c, std::mt19937_64& r) { return c == 300001 ? std::nan("") : std::uniform_real_distribution<double>()(r); }},
        {"a negative state",
         [](std::size_t c, std::mt19937_64& r) { return c == 200000 ? -5.0 : std::uniform_real_distribution<double>()(r); }},
        {"an infinite state", [](std::size_t c, std::mt19937_64&) { return c == 250000 ? kInf : 0.25; }},
        {"a sum that overflows", [](std::size_t c, std::mt19937_64&) { return c < 300000 ? 1.0 : 1e305; }},
        {"huge states", [](std::size_t, std::mt19937_64& r) { return std::ldexp(1.0 + static_cast<double>(r() % 7), 990); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StateGrid grid(kColumns, kRows);
        std::mt19937_64 random(9);
        for (std::size_t cell = 0; cell < kCells; ++cell) grid.SetStateOf(cell, c.state(cell, random));
        std::string ruleError;
        growth::StepMoments rule;
        try {
            rule = growth::MomentsOf(grid, grid.CellCount32());
        } catch (const Exception& error) {
            ruleError = error.ClassName();
        }
        for (const growth::KernelPath path : growth::KernelPathsOfBuild()) {
            if (!growth::ForceKernelPath(path)) continue;
            for (const unsigned threads : {1u, 3u, 16u}) {
                SCOPED_TRACE(std::string(growth::KernelPathName(path)) + ", " + std::to_string(threads) + " threads");
                std::string error;
                growth::StepMoments kernel;
                try {
                    kernel = growth::MomentsOfGrid(grid, [] {}, threads);
                } catch (const Exception& raised) {
                    error = raised.ClassName();
                }
                ASSERT_EQ(error, ruleError);
                if (!error.empty()) continue;
                EXPECT_TRUE(SameBits(kernel.sum, rule.sum)) << std::hexfloat << kernel.sum << " " << rule.sum;
                EXPECT_TRUE(SameBits(kernel.max, rule.max)) << std::hexfloat << kernel.max << " " << rule.max;
                EXPECT_TRUE(SameBits(kernel.mean, rule.mean)) << std::hexfloat << kernel.mean << " " << rule.mean;
            }
        }
    }
    growth::ForceKernelPath(std::nullopt);
}

}  // namespace
