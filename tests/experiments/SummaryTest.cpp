// The summary over seeds: the counts of runs, failed and stopped runs at
// each step, the statistics against hand-computed values, and Student's t
// against values computed to 50 digits with mpmath's incomplete beta.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "StudentT.h"
#include "Summary.h"

using namespace experiments;

TEST(StudentT, TheQuantileOfA95PercentIntervalIsRightToFourteenDigits) {
    // t with P(|T| <= t) = 0.95 for every degree of freedom to 2100 and some
    // beyond, from mpmath (betainc, findroot, 40 digits).
    const struct {
        std::uint64_t df;
        double t;
    } cases[] = {
#include "StudentT95Table.inc"
    };
    int wrong = 0;
    double worst = 0;
    std::uint64_t worstDf = 0;
    for (const auto& c : cases) {
        const double error = std::fabs(StudentT95(c.df) - c.t) / c.t;
        if (error > worst) {
            worst = error;
            worstDf = c.df;
        }
        if (error > 1e-14 && wrong++ < 5) ADD_FAILURE() << "df " << c.df << ": relative error " << error;
    }
    EXPECT_EQ(wrong, 0) << "worst " << worst << " at df " << worstDf;
    std::printf("worst relative error %.2g at df %llu\n", worst, static_cast<unsigned long long>(worstDf));
    EXPECT_TRUE(std::isnan(StudentT95(0)));
}

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The rows of a summary's CSV, split at commas.
std::vector<std::vector<std::string>> Rows(const Summary& summary) {
    std::vector<std::vector<std::string>> rows;
    const std::string csv = summary.Csv();
    std::size_t at = csv.find('\n') + 1;
    while (at < csv.size()) {
        const std::size_t end = csv.find('\n', at);
        std::vector<std::string> fields;
        std::size_t from = at;
        for (std::size_t comma; (comma = csv.find(',', from)) < end; from = comma + 1) fields.push_back(csv.substr(from, comma - from));
        fields.push_back(csv.substr(from, end - from));
        rows.push_back(fields);
        at = end + 1;
    }
    return rows;
}

}  // namespace

TEST(Summary, CountsTheRunsThatEndedBeforeAStepApartAndSummarizesTheOthers) {
    // One alpha and size, four runs recorded at steps 0, 5 and 10: run 0
    // completes, run 1 fails after step 5 (its last row), run 2 is stopped
    // at step 7 (a row between the recorded ones), run 3 completes.
    Summary summary({"hhi"});
    summary.AddRun(0, 1.5, 4, 3, RunEnd::Completed, 10);
    summary.AddRun(1, 1.5, 4, 3, RunEnd::Failed, 5);
    summary.AddRun(2, 1.5, 4, 3, RunEnd::Stopped, 7);
    summary.AddRun(3, 1.5, 4, 3, RunEnd::Completed, 10);
    const double rows[][3] = {{0, 0, 1}, {0, 5, 2}, {0, 10, 3}, {1, 0, 4}, {1, 5, 5},
                              {2, 0, 6}, {2, 5, 7}, {2, 7, 8}, {3, 0, 9}, {3, 5, 10}, {3, 10, 11}};
    for (const auto& r : rows) ASSERT_TRUE(summary.AddStep(static_cast<std::uint64_t>(r[0]), static_cast<std::int64_t>(r[1]), &r[2]));
    EXPECT_FALSE(summary.AddStep(9, 0, &rows[0][2]));  // no such run

    const auto csv = Rows(summary);
    // Step 7 is left out: the runs that passed it have no row there.
    ASSERT_EQ(csv.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(csv[0].begin(), csv[0].begin() + 7),
              (std::vector<std::string>{"1.5", "4", "3", "0", "4", "0", "0"}));
    EXPECT_EQ(std::vector<std::string>(csv[1].begin() + 3, csv[1].begin() + 7), (std::vector<std::string>{"5", "4", "0", "0"}));
    EXPECT_EQ(std::vector<std::string>(csv[2].begin() + 3, csv[2].begin() + 7), (std::vector<std::string>{"10", "2", "1", "1"}));
    // Step 0 holds 1, 4, 6, 9: mean 5, sd sqrt(34/3), median 5, quartiles
    // 3.25 and 6.75 (linear), the interval mean -+ t(3) sd / 2.
    const std::vector<double> numbers = summary.Numbers();
    const std::size_t width = summary.Columns().size();
    ASSERT_EQ(width, 7u + 8u);
    const double sd = std::sqrt(34.0 / 3);
    EXPECT_EQ(numbers[7], 5.0);
    EXPECT_NEAR(numbers[8], sd, 1e-15 * sd);
    EXPECT_NEAR(numbers[9], sd / 2, 1e-15 * sd);
    EXPECT_NEAR(numbers[10], 5 - 3.18244630528370959272 * sd / 2, 1e-14);
    EXPECT_NEAR(numbers[11], 5 + 3.18244630528370959272 * sd / 2, 1e-14);
    EXPECT_EQ(numbers[12], 5.0);
    EXPECT_EQ(numbers[13], 3.25);
    EXPECT_EQ(numbers[14], 6.75);
    // Step 10: the values 3 and 11.
    EXPECT_EQ(numbers[2 * width + 7], 7.0);
    EXPECT_EQ(numbers[2 * width + 12], 7.0);

    // At the last step: runs 0, 2 and 3 (11, 8, 3); the failed one apart.
    Summary last({"hhi"}, SummaryAt{true, std::nullopt});
    for (std::uint64_t run = 0; run < 4; ++run) {
        static const RunEnd ends[] = {RunEnd::Completed, RunEnd::Failed, RunEnd::Stopped, RunEnd::Completed};
        static const std::int64_t lasts[] = {10, 5, 7, 10};
        last.AddRun(run, 1.5, 4, 3, ends[run], lasts[run]);
    }
    for (const auto& r : rows) last.AddStep(static_cast<std::uint64_t>(r[0]), static_cast<std::int64_t>(r[1]), &r[2]);
    const auto lastRows = Rows(last);
    ASSERT_EQ(lastRows.size(), 1u);
    EXPECT_EQ(std::vector<std::string>(lastRows[0].begin() + 3, lastRows[0].begin() + 8),
              (std::vector<std::string>{"last", "3", "1", "1", "7.333333333333333"}));
}

TEST(Summary, AGroupWithoutValuesStillHasItsRowAndNaNsAreLeftOut) {
    Summary summary({"gini", "red_cells"}, SummaryAt{false, 4});
    summary.AddRun(0, 2, 5, 5, RunEnd::Failed, 1);
    summary.AddRun(1, 2, 5, 5, RunEnd::Failed, 2);
    summary.AddRun(2, 0.5, 5, 5, RunEnd::Completed, 4);
    summary.AddRun(3, 0.5, 5, 5, RunEnd::Completed, 4);
    const double a[] = {kNaN, 1}, b[] = {0.25, 1};
    summary.AddStep(2, 4, a);
    summary.AddStep(3, 4, b);
    const auto rows = Rows(summary);
    ASSERT_EQ(rows.size(), 2u);
    // alpha 2: every run failed before step 4; alpha 0.5: gini from one value.
    EXPECT_EQ(std::vector<std::string>(rows[0].begin(), rows[0].begin() + 9),
              (std::vector<std::string>{"2.0", "5", "5", "4", "0", "2", "0", "nan", "nan"}));
    EXPECT_EQ(std::vector<std::string>(rows[1].begin() + 4, rows[1].begin() + 9),
              (std::vector<std::string>{"2", "0", "0", "0.25", "nan"}));
    EXPECT_EQ(rows[1][12], "0.25");  // the median of one value
    EXPECT_EQ(rows[1][15], "1.0");   // red_cells' mean, a real number
    EXPECT_EQ(rows[1][16], "0.0");   // its sd
}
