#include "Run.h"

#include "ErrorText.h"
#include "Exceptions.h"
#include "GrowthKernel.h"
#include "GrowthStep.h"
#include "Measures.h"
#include "Random.h"
#include "Tables.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <limits>
#include <type_traits>

namespace experiments {

namespace {

// Hands the chosen measures to `put` in the order of their columns: a double,
// or a count as a whole number.
template <class Put>
void ForEachMeasure(const MeasureSet& chosen, const MeasureValues& v, Put put) {
    for (std::size_t i = 0; i < kMeasureCount; ++i) {
        const auto measure = static_cast<Measure>(i);
        if (!chosen.Has(measure)) continue;
        if (kMeasures[i].whole) put(static_cast<std::uint64_t>(v[measure]));
        else put(v[measure]);
    }
    // The chosen extras are the first of the computed ones.
    for (std::size_t k = 0; k < chosen.Extras().size(); ++k) {
        if (chosen.Extras()[k].Whole()) put(static_cast<std::uint64_t>(v.extras[k]));
        else put(v.extras[k]);
    }
}

void AppendMeasures(std::string& row, const MeasureSet& chosen, const MeasureValues& v) {
    ForEachMeasure(chosen, v, [&row](auto value) {
        row += ',';
        if constexpr (std::is_integral_v<decltype(value)>) row += std::to_string(value);
        else AppendNumber(row, value);
    });
}

void AppendMeasureNumbers(std::vector<double>& numbers, const MeasureSet& chosen, const MeasureValues& v) {
    ForEachMeasure(chosen, v, [&numbers](auto value) { numbers.push_back(static_cast<double>(value)); });
}

// Thrown from a run's pulse when the stop has turned true.
struct RunStopped {};

// run, then alpha, cols, rows and the seed column with `between` after the run.
std::string RowPrefix(const Experiment& e, const RunParameters& p, const std::string& between, const std::string& seed) {
    const GridSize size = e.sizes[p.sizeIndex];
    std::string prefix = std::to_string(p.run) + "," + between;
    AppendNumber(prefix, e.alphas[p.alphaIndex].Column());
    return prefix + "," + std::to_string(size.cols) + "," + std::to_string(size.rows) + "," + seed + ",";
}

// A run from a given grid has no seed: steps.csv leaves the column empty,
// runs.csv names the grid by its digest.
std::string StepsRowPrefix(const Experiment& e, const RunParameters& p) {
    return RowPrefix(e, p, "", p.start ? "" : std::to_string(p.seed));
}

std::string RunsRowPrefix(const Experiment& e, const RunParameters& p) {
    std::string text;
    AppendField(text, e.alphas[p.alphaIndex].text);
    return RowPrefix(e, p, text + ",", p.start ? "sha256:" + e.starts[*p.start].digest : std::to_string(p.seed));
}

}  // namespace

StateGrid GivenGrid(const StartGrid& start) {
    StateGrid grid(start.cols, start.rows);
    const std::vector<double>& states = *start.states;
    for (std::size_t cell = 0; cell < states.size(); ++cell) {
        grid.SetStateOf(cell, states[cell]);
        std::int32_t level = 0;
        try {
            level = growth::GreyLevelOf(rtl::Mul(255, states[cell]));
        } catch (const Exception&) {
        }
        grid.SetGreyLevelOf(cell, level);
    }
    return grid;
}

std::string StepsRowPrefix(const Experiment& e, std::uint64_t run) { return StepsRowPrefix(e, RunAt(e, run)); }
std::string RunsRowPrefix(const Experiment& e, std::uint64_t run) { return RunsRowPrefix(e, RunAt(e, run)); }

std::vector<std::int64_t> RecordedSteps(const Experiment& e, std::int64_t stepsDone) {
    std::vector<std::int64_t> steps;
    for (std::int64_t k = 0; k <= stepsDone; k += e.every) steps.push_back(k);
    if (steps.back() != stepsDone) steps.push_back(stepsDone);
    return steps;
}

std::optional<RunRows> ExecuteRun(const Experiment& e, std::uint64_t run, const std::atomic<bool>* stop,
                                  const RecordedGrid& recorded, StepsAs stepsAs, unsigned stepThreads,
                                  const OwnMeasures& ownMeasures) {
    const RunParameters p = RunAt(e, run);
    const AlphaValue& alpha = e.alphas[p.alphaIndex];
    const GridSize size = e.sizes[p.sizeIndex];

    RunRows rows;
    rows.run = run;
    const std::string prefix = StepsRowPrefix(e, p);
    const double seedNumber = p.start ? std::numeric_limits<double>::quiet_NaN() : static_cast<double>(p.seed);
    const double numberPrefix[] = {static_cast<double>(run), alpha.Column(), static_cast<double>(size.cols),
                                   static_cast<double>(size.rows), seedNumber};

    // The stop is looked at before every few tens of thousands of cells of
    // every pass (seeding, both passes of a step, the measures), so that a
    // run of any size ends within a fraction of a second of it.
    auto pulse = [stop] {
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) throw RunStopped{};
    };
    auto seeded = [&] {
        if (p.start) return GivenGrid(e.starts[*p.start]);
        StateGrid grid(size.cols, size.rows);
        rtl::RandomGenerator generator(p.seed);
        growth::SeedGrid(grid, generator, pulse);
        return grid;
    };
    // The alpha a step reads for every cell: the value given once. One that
    // no double holds is stored anew, which raises the window's EOverflow.
    auto alphaForCell = [&alpha] { return alpha.value ? *alpha.value : rtl::StoreDouble(alpha.read); };
    auto step = [&](StateGrid& grid, std::size_t& cell) {
        growth::StepGrid(grid, alphaForCell, pulse, cell, nullptr, stepThreads);
    };

    // Recorded steps compute the recorded measures and the rules' (one
    // pass); the steps between compute only the rules' measures.
    // The rules' calculator has the extras at the same places as the full one.
    MeasureSet ruled;
    bool rulesOwn = false, rulesExtra = false;
    for (const StopRule& rule : e.until) {
        if (rule.measure.builtin) ruled = ruled.With(*rule.measure.builtin);
        else rulesExtra = true;
        rulesOwn = rulesOwn || (!rule.measure.builtin && e.computed.Extras()[rule.measure.extra].kind == ExtraKind::Own);
    }
    if (rulesExtra)
        for (const ExtraMeasure& extra : e.computed.Extras()) ruled = ruled.WithExtra(extra, "--until");
    MeasureCalculator calculator(e.computed, pulse);
    MeasureCalculator ruleCalculator(ruled, pulse);
    // The front end's own measures, into the extras the calculator leaves them.
    const bool anyOwn = std::any_of(e.computed.Extras().begin(), e.computed.Extras().end(),
                                    [](const ExtraMeasure& m) { return m.kind == ExtraKind::Own; });
    auto measured = [&](MeasureCalculator& from, const StateGrid& grid, bool own) {
        MeasureValues values = from.Of(grid);
        if (own && anyOwn) {
            if (!ownMeasures) throw std::logic_error("a run of measures of its front end's own without them");
            ownMeasures(grid, values.extras);
        }
        return values;
    };
    auto record = [&](std::int64_t at, const MeasureValues& values, const StateGrid& grid) {
        if (stepsAs == StepsAs::Numbers) {
            rows.stepNumbers.insert(rows.stepNumbers.end(), std::begin(numberPrefix), std::end(numberPrefix));
            rows.stepNumbers.push_back(static_cast<double>(at));
            AppendMeasureNumbers(rows.stepNumbers, e.measures, values);
        } else {
            rows.steps += prefix;
            rows.steps += std::to_string(at);
            AppendMeasures(rows.steps, e.measures, values);
            rows.steps += '\n';
        }
        if (recorded) recorded(at, grid);
    };
    // Step `at` done: recorded when due, the rules looked at; whether one
    // of them holds, in which case the step is recorded too.
    auto reached = [&](std::int64_t at, bool due, const StateGrid& grid) {
        if (!due && e.until.empty()) return false;
        MeasureValues values = due ? measured(calculator, grid, true) : measured(ruleCalculator, grid, rulesOwn);
        const bool stop = AnyHolds(e.until, values);
        if (stop && !due) values = measured(calculator, grid, true);
        if (due || stop) record(at, values, grid);
        return stop;
    };
    // The steps, then the last step done recorded; throws RunStopped.
    auto steps = [&]() {
        StateGrid grid = seeded();
        RunOutcome& outcome = rows.outcome;
        outcome.stopped = reached(0, true, grid);
        for (std::int64_t k = 1; k <= e.steps && !outcome.stopped; ++k) {
            std::size_t cell = growth::kBeforeSecondPass;
            try {
                step(grid, cell);
            } catch (const Exception& error) {
                outcome.failed = true;
                outcome.errorStep = k;
                if (cell != growth::kBeforeSecondPass) {
                    outcome.errorCol = static_cast<std::int32_t>(cell % static_cast<std::size_t>(size.cols));
                    outcome.errorRow = static_cast<std::int32_t>(cell / static_cast<std::size_t>(size.cols));
                }
                outcome.errorKind = error.ClassName();
                outcome.errorMessage = rtl::ReportText(error.Message());
                break;
            }
            outcome.stepsDone = k;
            outcome.stopped = reached(k, k % e.every == 0 || k == e.steps, grid);
        }
        // The last step done is always recorded. When it was not, the failed
        // step has changed part of its grid: the run is repeated up to it,
        // which gives the same bits, rather than every step keeping a copy
        // for this case.
        if (outcome.failed && outcome.stepsDone % e.every != 0) {
            StateGrid again = seeded();
            for (std::int64_t k = 1; k <= outcome.stepsDone; ++k) {
                std::size_t cell = growth::kBeforeSecondPass;
                step(again, cell);
            }
            record(outcome.stepsDone, measured(calculator, again, true), again);
        }
        outcome.finalDigest = StatesDigest(grid.States().data(), grid.CellCount());
    };
    try {
        pulse();
        steps();
    } catch (const RunStopped&) {
        return std::nullopt;
    }
    const RunOutcome& outcome = rows.outcome;

    std::string& r = rows.runRow;
    r = RunsRowPrefix(e, p) + std::to_string(outcome.stepsDone) + "," + (outcome.failed ? "failed" : outcome.stopped ? "stopped" : "completed") + ",";
    if (outcome.failed) {
        r += std::to_string(outcome.errorStep) + ",";
        if (outcome.errorCol) r += std::to_string(*outcome.errorCol) + "," + std::to_string(*outcome.errorRow);
        else r += ",";
        r += "," + outcome.errorKind + ",";
        AppendField(r, outcome.errorMessage);
    } else {
        r += ",,,,";
    }
    r += "," + outcome.finalDigest + "\n";
    return rows;
}

}  // namespace experiments
