// The measures of concentration against their textbook definitions,
// computed independently in long double (the Gini coefficient from all
// pairs, the Theil index with the C library's logarithm), and at the grids
// whose values are known exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Measures.h"
#include "Texts.h"
#include "Random.h"
#include "StateGrid.h"

using namespace experiments;

namespace {

// Lays lists of cell states out as grids, runs MeasureCalculator on them and compares the results
// with ReferenceOf's direct computation, with values known in closed form, or with a fresh
// calculator. The row count is the list's length divided by cols, so the length must be a multiple
// of cols. Some tests reuse one calculator for several grids, which also checks that nothing of an
// earlier grid leaks into the next result.
StateGrid GridOf(const std::vector<double>& states, std::int32_t cols) {
    StateGrid grid(cols, static_cast<std::int32_t>(states.size()) / cols);
    for (std::size_t i = 0; i < states.size(); ++i) grid.SetStateOf(i, states[i]);
    return grid;
}

struct Reference {
    long double maxShare, hhi, gini, theil;
};

// Needs a total above 0, since every share is divided by it. The pair loop takes quadratic time,
// which is fine for a few hundred cells.
Reference ReferenceOf(const std::vector<double>& x) {
    const long double n = static_cast<long double>(x.size());
    long double total = 0, max = 0;
    for (double v : x) total += v, max = std::max<long double>(max, v);
    Reference r{max / total, 0, 0, 0};
    long double pairs = 0;
    for (double a : x) {
        const long double s = a / total;
        r.hhi += s * s;
        // A zero cell adds nothing to the Theil sum, but computing it would give 0 times minus
        // infinity, a NaN that spoils the total.
        if (s > 0) r.theil += s * n * std::log(s * n);
        for (double b : x) pairs += std::fabs(static_cast<long double>(a) - b);
    }
    // The loops meet each pair twice, hence the 2. For {1, 3} the pairs sum to 4 and the mean is
    // 2, so the result is 4 / (2 x 4 x 2) = 0.25.
    r.gini = pairs / (2 * n * n * (total / n));
    r.theil /= n;
    return r;
}

}  // namespace

TEST(Measures, AgreeWithTheirDefinitionsOnDrawnGrids) {
    rtl::RandomGenerator random(5);
    for (int grid = 0; grid < 40; ++grid) {
        SCOPED_TRACE(grid);
        const int cells = 1 + static_cast<int>(random.Next32() % 300);
        std::vector<double> x(static_cast<std::size_t>(cells));
        // Spread over many orders of magnitude, as after steps with alpha > 1.
        const double spread = random.Next() * 40;
        for (double& v : x) v = std::pow(random.Next(), spread) * 1e3;
        if (grid % 5 == 0) x[0] = 0;
        MeasureCalculator calculator(MeasureSet::All());
        const MeasureValues m = calculator.Of(GridOf(x, 1));
        const Reference r = ReferenceOf(x);
        // A few roundings per cell in double: relative errors of some 1e-13.
        EXPECT_NEAR(m[Measure::MaxShare], r.maxShare, 1e-12 * r.maxShare);
        EXPECT_NEAR(m[Measure::Hhi], r.hhi, 1e-12 * r.hhi);
        EXPECT_NEAR(m[Measure::EffectiveCells], 1 / r.hhi, 1e-12 / r.hhi);
        EXPECT_NEAR(m[Measure::Gini], r.gini, 1e-12);
        EXPECT_NEAR(m[Measure::Theil], r.theil, 1e-12 * std::max<long double>(1, r.theil));
        EXPECT_EQ(m[Measure::Min], *std::min_element(x.begin(), x.end()));
        EXPECT_EQ(m[Measure::Max], *std::max_element(x.begin(), x.end()));
    }
}

TEST(Measures, TakeTheirKnownValuesAtEqualAndFullyConcentratedGrids) {
    const int n = 400;
    MeasureCalculator calculator(MeasureSet::All());
    const MeasureValues equal = calculator.Of(GridOf(std::vector<double>(n, 0.75), 20));
    EXPECT_EQ(equal[Measure::Mean], 0.75);
    EXPECT_EQ(equal[Measure::Gini], 0);
    EXPECT_EQ(equal[Measure::Theil], 0);
    EXPECT_DOUBLE_EQ(equal[Measure::Hhi], 1.0 / n);
    EXPECT_DOUBLE_EQ(equal[Measure::EffectiveCells], n);
    EXPECT_DOUBLE_EQ(equal[Measure::MaxShare], 1.0 / n);

    std::vector<double> one(n, 0.0);
    one[123] = 300;
    const MeasureValues all = calculator.Of(GridOf(one, 20));
    EXPECT_EQ(all[Measure::Hhi], 1);
    EXPECT_EQ(all[Measure::MaxShare], 1);
    EXPECT_DOUBLE_EQ(all[Measure::Gini], (n - 1.0) / n);
    EXPECT_DOUBLE_EQ(all[Measure::Theil], std::log(static_cast<double>(n)));
    EXPECT_EQ(all[Measure::RedCells], 1);
    EXPECT_EQ(all[Measure::ZeroCells], n - 1);
}

TEST(Measures, AreUndefinedForAGridOfZerosAndInfiniteMeanWhenTheSumOverflows) {
    MeasureCalculator calculator(MeasureSet::All());
    const MeasureValues zeros = calculator.Of(GridOf(std::vector<double>(6, 0.0), 3));
    EXPECT_EQ(zeros[Measure::Mean], 0);
    EXPECT_TRUE(std::isnan(zeros[Measure::Hhi]) && std::isnan(zeros[Measure::Gini]) && std::isnan(zeros[Measure::Theil]) && std::isnan(zeros[Measure::MaxShare]));
    EXPECT_EQ(zeros[Measure::ZeroCells], 6);

    const double huge = std::numeric_limits<double>::max();
    const MeasureValues big = calculator.Of(GridOf({huge, huge, huge, 0}, 2));
    EXPECT_EQ(big[Measure::Mean], std::numeric_limits<double>::infinity());
    EXPECT_DOUBLE_EQ(big[Measure::MaxShare], 1.0 / 3);  // the shares stay finite
    EXPECT_DOUBLE_EQ(big[Measure::Hhi], 1.0 / 3);
}

TEST(Measures, TheGiniCoefficientFollowsTheOrderWhenItChanges) {
    // The calculator keeps the last order: reversed (a negative alpha) and
    // reshuffled grids must give what a fresh calculator gives.
    MeasureCalculator kept(MeasureSet::All());
    const std::vector<std::vector<double>> grids = {
        {1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1}, {3, 1, 6, 2, 5, 4}, {3, 1, 6, 2, 5, 4}, {1, 1, 1, 9, 1, 1}};
    for (const auto& x : grids) {
        MeasureCalculator fresh(MeasureSet::All());
        EXPECT_EQ(kept.Of(GridOf(x, 3))[Measure::Gini], fresh.Of(GridOf(x, 3))[Measure::Gini]);
        EXPECT_NEAR(kept.Of(GridOf(x, 3))[Measure::Gini], ReferenceOf(x).gini, 1e-15);
    }
}

// The measures with a parameter on grids whose values are counted by hand:
// the cells a percentage or a fraction takes, the boundaries of their
// ranges, and grids that hold no shares.
TEST(Measures, WithAParameterTakeTheCellsTheirDecimalNamesAndNoneOfAGridWithoutShares) {
    const std::vector<double> ten = {5, 1, 9, 3, 7, 2, 8, 4, 10, 6};  // sum 55
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<double> states;
        const char* measure;
        double expected;
    } cases[] = {
        {ten, "top_share:10", 10.0 / 55},      // one cell
        {ten, "top_share:10.5", 19.0 / 55},    // ceil(1.05) = 2 cells
        {ten, "top_share:20", 19.0 / 55},      // exactly 2
        {ten, "top_share:0.001", 10.0 / 55},   // at least one
        {ten, "top_share:100", 1},
        {ten, "top_share:50", 40.0 / 55},
        {ten, "quantile:0", 1},                // the least
        {ten, "quantile:0.1", 1},              // ceil(1) = the first
        {ten, "quantile:0.1000000000000001", 2},  // just above a tenth: the second
        {ten, "quantile:0.5", 5},
        {ten, "quantile:0.99", 10},
        {ten, "quantile:1", 10},
        {ten, "above:5", 5},
        {ten, "above:4.999", 6},
        {ten, "above:-1e-400", 10},           // -0: every cell
        {ten, "above:10", 0},
        {{0, 0, 0, 0}, "top_share:50", nan},  // no total
        {{0, 0, 0, 0}, "quantile:0.5", 0},
        {{1, -1, 2, 3}, "top_share:50", nan},  // a negative state: no shares
        {{1, -1, 2, 3}, "quantile:0.5", nan},
        {{1, -1, 2, 3}, "above:0", 3},
        {{1, nan, 2, 3}, "quantile:0.5", nan},
        {{1, nan, 2, 3}, "above:0", 3},
        {{1e308, 1e308, 1e308, 1e308}, "top_share:50", 0.5},  // no overflow in the total
        {{4.9e-324, 4.9e-324, 9.9e-324, 4.9e-324}, "top_share:25", 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.measure);
        const MeasureSet set = MeasureSet::Parse({c.measure}, "--measures");
        ASSERT_EQ(set.Extras().size(), 1u);
        EXPECT_EQ(set.Names(), std::vector<std::string_view>{c.measure});
        MeasureCalculator calculator(set);
        const double got = calculator.Of(GridOf(c.states, 2)).extras.at(0);
        if (std::isnan(c.expected)) EXPECT_TRUE(std::isnan(got)) << got;
        else EXPECT_EQ(got, c.expected);
    }
    // The same measure twice by two texts, and texts that name none.
    for (const char* bad : {"top_share:0", "top_share:100.0001", "top_share:-1", "quantile:1.0000001", "quantile:x",
                            "above:nan", "above:inf", "share:10", "top_share:"})
        EXPECT_THROW(MeasureSet::Parse({bad}, "--measures"), UsageError) << bad;
    EXPECT_THROW(MeasureSet::Parse({"top_share:10", "top_share:10.00"}, "--measures"), UsageError);
    EXPECT_THROW(MeasureSet::Parse({"above:1.5", "above:15e-1"}, "--measures"), UsageError);
}
