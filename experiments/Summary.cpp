#include "Summary.h"

#include "ExactArithmetic.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <set>

#include "StudentT.h"
#include "Tables.h"

namespace experiments {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The compensated sum of the values, in their order.
double SumOf(const std::vector<double>& values) {
    CompensatedSum sum;
    for (double v : values) sum.Add(v);
    return sum.Value();
}

// NumPy's linear quantile of sorted values: the virtual index (n - 1) p
// and its lerp, which takes the upper neighbour's side from the middle on.
double Quantile(const std::vector<double>& sorted, double p) {
    const double h = static_cast<double>(sorted.size() - 1) * p;
    const double below = std::floor(h);
    const auto lo = static_cast<std::size_t>(below);
    const std::size_t hi = std::min(lo + 1, sorted.size() - 1);
    const double t = h - below, a = sorted[lo], b = sorted[hi];
    const double difference = b - a;
    return t >= 0.5 ? b - difference * (1 - t) : a + difference * t;
}

// mean, sd, se, ci95_low, ci95_high, median, q1, q3 of the values that are
// no NaN.
std::vector<double> Statistics(const std::vector<double>& given) {
    std::vector<double> values;
    values.reserve(given.size());
    for (double v : given)
        if (!std::isnan(v)) values.push_back(v);
    const std::size_t n = values.size();
    if (n == 0) return std::vector<double>(8, kNaN);
    const double count = static_cast<double>(n);
    const double mean = SumOf(values) / count;
    double sd = kNaN, se = kNaN, low = kNaN, high = kNaN;
    if (n >= 2) {
        std::vector<double> squares;
        squares.reserve(n);
        for (double v : values) squares.push_back((v - mean) * (v - mean));
        sd = std::sqrt(SumOf(squares) / (count - 1));
        se = sd / std::sqrt(count);
        const double half = StudentT95(n - 1) * se;
        low = mean - half;
        high = mean + half;
    }
    std::sort(values.begin(), values.end());
    return {mean, sd, se, low, high, Quantile(values, 0.5), Quantile(values, 0.25), Quantile(values, 0.75)};
}

// The shortest text that reads back as the value, with ".0" after a whole
// number, so that a reader takes every such column as real numbers (pandas
// would read a column of whole values as integers).
void AppendReal(std::string& out, double value) {
    const std::size_t begin = out.size();
    AppendNumber(out, value);
    if (out.find_first_of(".eni", begin) == std::string::npos) out += ".0";
}

}  // namespace

RunEnd RunEndOf(const std::string& outcome) {
    if (outcome == "failed") return RunEnd::Failed;
    if (outcome == "stopped") return RunEnd::Stopped;
    return RunEnd::Completed;
}

const std::vector<std::string>& Summary::StatisticNames() {
    static const std::vector<std::string> names = {"mean", "sd", "se", "ci95_low", "ci95_high", "median", "q1", "q3"};
    return names;
}

Summary::Summary(std::vector<std::string> measures, SummaryAt at) : FMeasures(std::move(measures)), FAt(at) {}

void Summary::AddRun(std::uint64_t run, double alpha, std::int32_t cols, std::int32_t rows, RunEnd end, std::int64_t lastStep) {
    const auto key = std::make_tuple(std::bit_cast<std::uint64_t>(alpha), cols, rows);
    auto found = FGroupOf.find(key);
    if (found == FGroupOf.end()) {
        found = FGroupOf.emplace(key, FGroups.size()).first;
        Group group;
        group.alpha = alpha;
        group.cols = cols;
        group.rows = rows;
        FGroups.push_back(std::move(group));
    }
    Group& group = FGroups[found->second];
    ++group.runs;
    if (end == RunEnd::Failed) group.failedAt.push_back(lastStep);
    if (end == RunEnd::Stopped) group.stoppedAt.push_back(lastStep);
    FRuns[run] = {found->second, end, lastStep};
}

bool Summary::Wanted(const RunInfo& run, std::int64_t step) const {
    if (FAt.last) return run.end != RunEnd::Failed && step == run.lastStep;
    return !FAt.step || step == *FAt.step;
}

bool Summary::AddStep(std::uint64_t run, std::int64_t step, const double* values) {
    const auto found = FRuns.find(run);
    if (found == FRuns.end()) return false;
    if (!Wanted(found->second, step)) return true;
    Group& group = FGroups[found->second.group];
    const std::int64_t at = FAt.last ? 0 : step;
    auto& columns = group.values[at];
    columns.resize(FMeasures.size());
    for (std::size_t m = 0; m < FMeasures.size(); ++m) columns[m].push_back(values[m]);
    ++group.runsAt[at];
    return true;
}

template <class Emit>
void Summary::EachRow(Emit&& emit) const {
    // The failed and stopped runs of a group that ended before `step`, and
    // whether every run that got that far has its row there.
    auto counts = [&](const Group& group, std::int64_t step, std::uint64_t& failed, std::uint64_t& stopped) {
        failed = stopped = 0;
        if (FAt.last) {
            failed = group.failedAt.size();
            stopped = group.stoppedAt.size();
            return true;
        }
        for (std::int64_t last : group.failedAt) failed += last < step;
        for (std::int64_t last : group.stoppedAt) stopped += last < step;
        const auto found = group.runsAt.find(step);
        return (found == group.runsAt.end() ? 0 : found->second) + failed + stopped == group.runs;
    };
    // The steps: the one chosen, or each step that some group has whole.
    std::set<std::int64_t> steps;
    if (FAt.last) steps.insert(0);
    else if (FAt.step) steps.insert(*FAt.step);
    else
        for (const Group& group : FGroups)
            for (const auto& entry : group.runsAt) {
                std::uint64_t failed = 0, stopped = 0;
                if (counts(group, entry.first, failed, stopped)) steps.insert(entry.first);
            }
    const std::vector<std::vector<double>> none(FMeasures.size());
    for (const Group& group : FGroups) {
        for (const std::int64_t step : steps) {
            std::uint64_t failed = 0, stopped = 0;
            // A group all of whose runs ended before the step still has its
            // row: no values, and why.
            if (!counts(group, step, failed, stopped)) continue;
            const auto values = group.values.find(step);
            const auto& columns = values == group.values.end() ? none : values->second;
            const auto runs = group.runsAt.find(step);
            std::vector<double> row = {group.alpha,
                                       static_cast<double>(group.cols),
                                       static_cast<double>(group.rows),
                                       FAt.last ? kNaN : static_cast<double>(step),
                                       static_cast<double>(runs == group.runsAt.end() ? 0 : runs->second),
                                       static_cast<double>(failed),
                                       static_cast<double>(stopped)};
            for (const std::vector<double>& measure : columns)
                for (double statistic : Statistics(measure)) row.push_back(statistic);
            emit(row);
        }
    }
}

std::vector<std::string> Summary::Columns() const {
    std::vector<std::string> columns = {"alpha", "cols", "rows", "step", "runs", "failed", "stopped"};
    for (const std::string& measure : FMeasures)
        for (const std::string& statistic : StatisticNames()) columns.push_back(measure + "_" + statistic);
    return columns;
}

std::vector<double> Summary::Numbers() const {
    std::vector<double> numbers;
    EachRow([&](const std::vector<double>& row) { numbers.insert(numbers.end(), row.begin(), row.end()); });
    return numbers;
}

std::string Summary::Csv() const {
    std::string text;
    for (const std::string& column : Columns()) {
        if (!text.empty()) text += ',';
        text += column;
    }
    text += '\n';
    EachRow([&](const std::vector<double>& row) {
        for (std::size_t k = 0; k < row.size(); ++k) {
            if (k != 0) text += ',';
            // The whole-number columns as integers; the step "last" by name.
            if (k == 3 && FAt.last) text += "last";
            else if (k >= 1 && k <= 6) text += std::to_string(static_cast<std::int64_t>(row[k]));
            else AppendReal(text, row[k]);
        }
        text += '\n';
    });
    return text;
}

}  // namespace experiments
