#pragma once
// The summary of a sweep over its seeds: for every alpha, grid size and
// recorded step, how many runs have values there and, for each measure,
// their mean, standard deviation, standard error, a 95 % interval of the
// mean (Student's t), median and quartiles. Runs that failed or that a
// stopping rule ended before a step are counted apart, never as values at
// a step they did not reach.
//
// Which rows there are. Without a step chosen: every step at which every
// run of its alpha and size that got that far has a row (so a row's runs,
// failed and stopped add up to the runs of its alpha and size; a step that
// only some runs recorded, the last of a stopped run between the recorded
// ones, is left out). At one step: that step only. At "last": one row per
// alpha and size, each completed or stopped run at its last step; the
// failed runs are counted apart; `stopped` counts the stopped ones among
// the values.
//
// NaN values (the shares of a grid of zeros) are left out of a measure's
// statistics, as pandas leaves them out; with fewer than two values the
// spread and the interval are NaN. Quantiles interpolate linearly between
// the sorted values (NumPy's and pandas' default). Everything is computed in
// plain double arithmetic in a fixed order, so the summary is the same
// bytes on every build. Its CSV writes each real number as the shortest text
// that reads back as the same double, a whole one with ".0".
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace experiments {

enum class RunEnd { Completed, Stopped, Failed };
// The end of a run by its outcome in runs.csv (completed, stopped, failed).
RunEnd RunEndOf(const std::string& outcome);

// Which steps a summary takes.
struct SummaryAt {
    bool last = false;                 // each run's last step
    std::optional<std::int64_t> step;  // that step only
};

class Summary {
public:
    explicit Summary(std::vector<std::string> measures, SummaryAt at = {});

    // Every run first, in run order, then its rows in any order.
    void AddRun(std::uint64_t run, double alpha, std::int32_t cols, std::int32_t rows, RunEnd end, std::int64_t lastStep);
    // One row of steps.csv: its run, step and the measures' values, in the
    // order of the names given. False when the run was not added.
    bool AddStep(std::uint64_t run, std::int64_t step, const double* values);

    // The summary as CSV, header first.
    std::string Csv() const;
    // Its column names, and its rows as numbers (the step column NaN at
    // "last"), row after row.
    std::vector<std::string> Columns() const;
    std::vector<double> Numbers() const;

    // The statistics of each measure, in their columns' order.
    static const std::vector<std::string>& StatisticNames();

private:
    struct Group {
        double alpha;
        std::int32_t cols, rows;
        std::uint64_t runs = 0;
        // Last steps of the failed and stopped runs, to count them at a step.
        std::vector<std::int64_t> failedAt, stoppedAt;
        // Step -> the runs' values there, measure by measure.
        std::map<std::int64_t, std::vector<std::vector<double>>> values;
        std::map<std::int64_t, std::uint64_t> runsAt;
    };
    struct RunInfo {
        std::size_t group;
        RunEnd end;
        std::int64_t lastStep;
    };
    bool Wanted(const RunInfo& run, std::int64_t step) const;
    template <class Emit>
    void EachRow(Emit&& emit) const;

    std::vector<std::string> FMeasures;
    SummaryAt FAt;
    std::vector<Group> FGroups;
    std::map<std::tuple<std::uint64_t, std::int32_t, std::int32_t>, std::size_t> FGroupOf;  // alpha bits, cols, rows
    std::map<std::uint64_t, RunInfo> FRuns;
};

}  // namespace experiments
