// The tool's shares against the closed form of the model, computed by MPFR.
// Since ln x_i' - ln x_j' = alpha (ln x_i - ln x_j) for every pair of cells,
// after t steps s_i(t) = x_i(0)^(alpha^t) / sum_j x_j(0)^(alpha^t): the mean
// of each step is a factor common to every cell, and cancels.
//
// The error bound, argued from the step's roundings: the mean's rounding is
// common to every cell and cancels in the shares too. Per cell and step, the
// quotient rounds once in extended (2^-64), ln q and exp are correctly rounded
// in extended, and the product alpha ln q rounds once (so the power is within
// 2^-64 + 2^-63 |alpha ln q| of the exact one, relatively), and the store to
// double rounds once (2^-53): a relative error d below 2^-53 + 2^-62 (1 +
// |alpha| L), L bounding |ln q|. An error of a state is raised to the power
// alpha by the next step, so after t steps a state is off by at most
// d (1 + |alpha| + ... + |alpha|^(t-1)) relatively, to first order, and a
// share, the quotient of a state by the sum, by twice that.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "Experiment.h"
#include "MpfrExtended.h"
#include "Run.h"

using namespace experiments;
using mpfr_extended::Mpfr;

namespace {

// The states the tool records at each step of one run.
std::map<std::int64_t, std::vector<double>> RecordedStates(const std::string& alpha, std::uint32_t seed, int steps) {
    ExperimentTexts texts;
    texts.alpha = {alpha};
    texts.size = {"20x20"};
    texts.seeds = {std::to_string(seed)};
    texts.steps = std::to_string(steps);
    const Experiment e = MakeExperiment(texts);
    std::map<std::int64_t, std::vector<double>> states;
    const auto rows = ExecuteRun(e, 0, nullptr, [&](std::int64_t step, const StateGrid& grid) { states[step].assign(grid.States().begin(), grid.States().end()); });
    EXPECT_EQ(rows->outcome.failed, false) << rows->outcome.errorKind;
    return states;
}

}  // namespace

TEST(ClosedForm, TheSharesAfterTStepsAreTheStartsPoweredByAlphaToTheT) {
    const char* alphas[] = {"0.5", "0.9", "1", "1.1", "1.5", "2", "-0.5", "-1.2"};
    int compared = 0;
    for (const char* alphaText : alphas) {
        for (std::uint32_t seed : {1u, 2024u}) {
            SCOPED_TRACE(testing::Message() << "alpha " << alphaText << " seed " << seed);
            const double alpha = *ReadAlpha(alphaText, "alpha").value;
            const auto recorded = RecordedStates(alphaText, seed, 8);
            const std::vector<double>& start = recorded.at(0);
            double accumulated = 0;  // a state's relative error bound after t steps
            for (int t = 1; t <= 8; ++t) {
                // The exact shares: exp(alpha^t ln x_i(0)), normalised, at 300 bits.
                Mpfr power(300), exponent(300), total(300);
                mpfr_set_d(*exponent, alpha, MPFR_RNDN);
                mpfr_pow_ui(*exponent, *exponent, static_cast<unsigned long>(t), MPFR_RNDN);
                mpfr_set_zero(*total, 1);
                std::vector<std::unique_ptr<Mpfr>> powers;
                for (double x0 : start) {
                    auto p = std::make_unique<Mpfr>(300);
                    mpfr_set_d(**p, x0, MPFR_RNDN);
                    mpfr_log(**p, **p, MPFR_RNDN);
                    mpfr_mul(**p, **p, *exponent, MPFR_RNDN);
                    mpfr_exp(**p, **p, MPFR_RNDN);
                    mpfr_add(*total, *total, **p, MPFR_RNDN);
                    powers.push_back(std::move(p));
                }
                // Far into the subnormals a share is no longer relative to
                // its state: such steps are left out.
                const std::vector<double>& now = recorded.at(t);
                long double sumNow = 0;
                double smallest = 1;
                for (double x : now) sumNow += x, smallest = std::min(smallest, x);
                if (smallest < 1e-290) break;
                double largestLnQ = 0;
                const auto& before = recorded.at(t - 1);
                long double meanBefore = 0;
                for (double x : before) meanBefore += x;
                meanBefore /= static_cast<long double>(before.size());
                for (double x : before) largestLnQ = std::max(largestLnQ, static_cast<double>(std::fabs(std::log(x / meanBefore))));
                const double perStep = std::ldexp(1.0, -53) + std::ldexp(1.0, -62) * (1 + std::fabs(alpha) * (largestLnQ + 1));
                accumulated = std::fabs(alpha) * accumulated + perStep;
                // Twice a state's bound for a share, a little for second-order
                // terms, and the long double sum of this comparison.
                const double bound = 2.01 * accumulated + std::ldexp(static_cast<double>(now.size()), -63);
                double worst = 0;
                for (std::size_t i = 0; i < now.size(); ++i) {
                    mpfr_div(*power, **powers[i], *total, MPFR_RNDN);
                    const long double exact = mpfr_get_ld(*power, MPFR_RNDN);
                    const long double tool = now[i] / sumNow;
                    worst = std::max(worst, static_cast<double>(std::fabs(tool / exact - 1)));
                }
                EXPECT_LE(worst, bound) << "step " << t;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 80);
}
