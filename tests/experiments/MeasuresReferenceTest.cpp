// The shares' measures against MPFR at 400 bits, from the grid's doubles
// exactly, near equality above all: there the textbook forms cancel (the
// Theil index came out negative, the HHI below 1/N), while the forms the
// tool uses keep their digits. The argument: every deviation d_i from the
// mean is rounded once (the mean itself is carried to some 2^-100), every
// term of a sum is never negative and rounded a few times, and the sums are
// compensated, so each measure is within some 2^-50 of its value whatever
// the spread; and each stays in its range.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Measures.h"
#include "MpfrExtended.h"
#include "Random.h"
#include "StateGrid.h"

using namespace experiments;
using mpfr_extended::Mpfr;

namespace {

constexpr mpfr_prec_t kBits = 400;

struct Exact {
    double hhi, gini, theil;
};

Exact ExactOf(const std::vector<double>& x) {
    const auto n = static_cast<long>(x.size());
    Mpfr total(kBits), mean(kBits), squares(kBits), pairs(kBits), theil(kBits), t(kBits), u(kBits);
    mpfr_set_zero(*total, 1);
    for (double v : x) mpfr_add_d(*total, *total, v, MPFR_RNDN);
    mpfr_div_si(*mean, *total, n, MPFR_RNDN);
    mpfr_set_zero(*squares, 1);
    mpfr_set_zero(*pairs, 1);
    mpfr_set_zero(*theil, 1);
    for (double a : x) {
        mpfr_set_d(*t, a, MPFR_RNDN);
        mpfr_div(*t, *t, *total, MPFR_RNDN);  // the share
        mpfr_sqr(*u, *t, MPFR_RNDN);
        mpfr_add(*squares, *squares, *u, MPFR_RNDN);
        if (a > 0) {
            mpfr_set_d(*t, a, MPFR_RNDN);
            mpfr_div(*t, *t, *mean, MPFR_RNDN);  // r = x / mean
            mpfr_log(*u, *t, MPFR_RNDN);
            mpfr_mul(*u, *u, *t, MPFR_RNDN);
            mpfr_add(*theil, *theil, *u, MPFR_RNDN);
        }
        for (double b : x) {
            mpfr_set_d(*t, a, MPFR_RNDN);
            mpfr_sub_d(*t, *t, b, MPFR_RNDN);
            mpfr_abs(*t, *t, MPFR_RNDN);
            mpfr_add(*pairs, *pairs, *t, MPFR_RNDN);
        }
    }
    mpfr_div_si(*theil, *theil, n, MPFR_RNDN);
    mpfr_div(*pairs, *pairs, *total, MPFR_RNDN);
    mpfr_div_si(*pairs, *pairs, 2 * n, MPFR_RNDN);
    return {mpfr_get_d(*squares, MPFR_RNDN), mpfr_get_d(*pairs, MPFR_RNDN), mpfr_get_d(*theil, MPFR_RNDN)};
}

StateGrid GridOf(const std::vector<double>& states) {
    StateGrid grid(20, static_cast<std::int32_t>(states.size() / 20));
    for (std::size_t i = 0; i < states.size(); ++i) grid.SetStateOf(i, states[i]);
    return grid;
}

void ExpectInRanges(const MeasureValues& m, double cells) {
    EXPECT_GE(m[Measure::Theil], 0);
    EXPECT_LE(m[Measure::Theil], std::log(cells));
    EXPECT_GE(m[Measure::Hhi], 1 / cells);
    EXPECT_LE(m[Measure::Hhi], 1);
    EXPECT_GE(m[Measure::Gini], 0);
    EXPECT_LE(m[Measure::Gini], (cells - 1) / cells);
    EXPECT_GE(m[Measure::EffectiveCells], 1);
    EXPECT_LE(m[Measure::EffectiveCells], cells);
    EXPECT_GE(m[Measure::MaxShare], 1 / cells);
    EXPECT_LE(m[Measure::MaxShare], 1);
}

double Relative(double computed, double exact) { return std::fabs(computed - exact) / exact; }

}  // namespace

TEST(MeasuresAgainstMpfr, KeepTheirDigitsNearEquality) {
    // States 1 + spread x u, u uniform in [-1, 1), at every magnitude the
    // doubles have, from a spread of 10^-2 down to 10^-12.
    rtl::RandomGenerator random(11);
    for (double spread : {1e-2, 1e-4, 1e-6, 1e-9, 1e-12}) {
        for (double magnitude : {1.0, 3e-300, 7e300, 1e-310}) {
            SCOPED_TRACE(testing::Message() << "spread " << spread << ", magnitude " << magnitude);
            std::vector<double> x(400);
            for (double& v : x) v = (1 + spread * (2 * random.Next() - 1)) * magnitude;
            if (magnitude < 1e-300) {
                // Subnormal states hold fewer digits: measure what they hold.
                for (double& v : x) v = std::nextafter(v, 1.0);
            }
            MeasureCalculator calculator(MeasureSet::All());
            const MeasureValues m = calculator.Of(GridOf(x));
            ExpectInRanges(m, 400);
            const Exact exact = ExactOf(x);
            const double bound = magnitude < 1e-300 ? 1e-9 : 1e-14;
            EXPECT_LT(Relative(m[Measure::Theil], exact.theil), bound) << m[Measure::Theil] << " " << exact.theil;
            EXPECT_LT(Relative(m[Measure::Gini], exact.gini), bound) << m[Measure::Gini] << " " << exact.gini;
            EXPECT_LT(Relative(m[Measure::Hhi], exact.hhi), 1e-15);
        }
    }
}

TEST(MeasuresAgainstMpfr, StayInTheirRangesOnEqualAndConcentratedGrids) {
    // Equal states: exactly 0 and 1/N; one state beside zeros and beside
    // states far below it: the upper ends, never beyond them.
    rtl::RandomGenerator random(3);
    const std::vector<std::vector<double>> grids = {
        std::vector<double>(400, 0.1), std::vector<double>(400, 5e-324), std::vector<double>(400, 1.7e308)};
    for (const auto& x : grids) {
        MeasureCalculator calculator(MeasureSet::All());
        const MeasureValues m = calculator.Of(GridOf(x));
        EXPECT_EQ(m[Measure::Theil], 0);
        EXPECT_EQ(m[Measure::Gini], 0);
        EXPECT_EQ(m[Measure::Hhi], 1.0 / 400);
        EXPECT_EQ(m[Measure::EffectiveCells], 400);
    }
    for (double rest : {0.0, 1e-300, 1e-20}) {
        std::vector<double> x(400, rest);
        x[17] = 1e10;
        MeasureCalculator calculator(MeasureSet::All());
        const MeasureValues m = calculator.Of(GridOf(x));
        ExpectInRanges(m, 400);
        const Exact exact = ExactOf(x);
        EXPECT_LT(Relative(m[Measure::Theil], exact.theil), 1e-14);
        EXPECT_LT(Relative(m[Measure::Gini], exact.gini), 1e-14);
        EXPECT_LT(Relative(m[Measure::Hhi], exact.hhi), 1e-14);
    }
    for (int grid = 0; grid < 30; ++grid) {
        std::vector<double> x(400);
        const double power = 1 + 60 * random.Next();
        for (double& v : x) v = std::pow(random.Next(), power);
        MeasureCalculator calculator(MeasureSet::All());
        ExpectInRanges(calculator.Of(GridOf(x)), 400);
    }
}
