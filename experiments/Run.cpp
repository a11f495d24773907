#include "Run.h"

#include "ErrorText.h"
#include "Exceptions.h"
#include "GrowthKernel.h"
#include "GrowthStep.h"
#include "Measures.h"
#include "Random.h"
#include "Tables.h"

#include <array>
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
    // The lambda is compiled once for doubles and once for the counts, so each type gets its own
    // formatting.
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

namespace {

// The measures a run computes: at a recorded step every one of the
// experiment's (one pass), between them only those of the rules, and the
// front end's own where they are wanted.
class RunMeasures {
public:
    RunMeasures(const Experiment& e, const std::function<void()>& pulse, const OwnMeasures& own)
        : FOwn(own), FAll(e.computed, pulse), FRules(RulesOf(e), pulse) {
        for (const ExtraMeasure& m : e.computed.Extras()) FAnyOwn = FAnyOwn || m.kind == ExtraKind::Own;
        for (const StopRule& rule : e.until)
            FRulesOwn = FRulesOwn || (!rule.measure.builtin && e.computed.Extras()[rule.measure.extra].kind == ExtraKind::Own);
    }
    MeasureValues All(const StateGrid& grid) { return Of(FAll, grid, true); }
    MeasureValues Rules(const StateGrid& grid) { return Of(FRules, grid, FRulesOwn); }

private:
    // The rules' measures, with every extra at its place among the full set's.
    static MeasureSet RulesOf(const Experiment& e) {
        MeasureSet ruled;
        bool extras = false;
        for (const StopRule& rule : e.until) {
            if (rule.measure.builtin) ruled = ruled.With(*rule.measure.builtin);
            else extras = true;
        }
        if (extras)
            for (const ExtraMeasure& extra : e.computed.Extras()) ruled = ruled.WithExtra(extra, "--until");
        return ruled;
    }
    MeasureValues Of(MeasureCalculator& calculator, const StateGrid& grid, bool own) {
        MeasureValues values = calculator.Of(grid);
        if (own && FAnyOwn) {
            if (!FOwn) throw std::logic_error("a run of measures of its front end's own without them");
            FOwn(grid, values.extras);
        }
        return values;
    }

    const OwnMeasures& FOwn;
    MeasureCalculator FAll, FRules;
    bool FAnyOwn = false, FRulesOwn = false;
};

// The rows of a run's recorded steps, as text or as numbers, and its grids
// handed to `recorded`.
class StepRecorder {
public:
    StepRecorder(const Experiment& e, const RunParameters& p, StepsAs as, const RecordedGrid& recorded, RunRows& rows)
        : FMeasures(e.measures), FAs(as), FRecorded(recorded), FRows(rows), FPrefix(StepsRowPrefix(e, p)) {
        const GridSize size = e.sizes[p.sizeIndex];
        FNumberPrefix = {static_cast<double>(p.run), e.alphas[p.alphaIndex].Column(), static_cast<double>(size.cols),
                         static_cast<double>(size.rows),
                         p.start ? std::numeric_limits<double>::quiet_NaN() : static_cast<double>(p.seed)};
    }
    void Record(std::int64_t at, const MeasureValues& values, const StateGrid& grid) {
        if (FAs == StepsAs::Numbers) {
            FRows.stepNumbers.insert(FRows.stepNumbers.end(), FNumberPrefix.begin(), FNumberPrefix.end());
            FRows.stepNumbers.push_back(static_cast<double>(at));
            AppendMeasureNumbers(FRows.stepNumbers, FMeasures, values);
        } else {
            FRows.steps += FPrefix;
            FRows.steps += std::to_string(at);
            AppendMeasures(FRows.steps, FMeasures, values);
            FRows.steps += '\n';
        }
        if (FRecorded) FRecorded(at, grid);
    }

private:
    const MeasureSet& FMeasures;
    StepsAs FAs;
    const RecordedGrid& FRecorded;
    RunRows& FRows;
    std::string FPrefix;
    std::array<double, 5> FNumberPrefix{};
};

// runs.csv's row of a run that ended so.
std::string RunRow(const Experiment& e, const RunParameters& p, const RunOutcome& outcome) {
    std::string r = RunsRowPrefix(e, p) + std::to_string(outcome.stepsDone) + "," +
                    (outcome.failed ? "failed" : outcome.stopped ? "stopped" : "completed") + ",";
    if (outcome.failed) {
        r += std::to_string(outcome.errorStep) + ",";
        if (outcome.errorCol) r += std::to_string(*outcome.errorCol) + "," + std::to_string(*outcome.errorRow);
        else r += ",";
        r += "," + outcome.errorKind + ",";
        AppendField(r, outcome.errorMessage);
    } else {
        r += ",,,,";
    }
    return r + "," + outcome.finalDigest + "\n";
}

// One run: its start, its steps and their failure, its records; the
// pulse throws RunStopped when the stop turns true.
class RunExecution {
public:
    RunExecution(const Experiment& e, const RunParameters& p, const std::atomic<bool>* stop, unsigned stepThreads,
                 const OwnMeasures& own, StepRecorder& recorder)
        : FE(e), FP(p), FStepThreads(stepThreads), FPulse([stop] {
              if (stop != nullptr && stop->load(std::memory_order_relaxed)) throw RunStopped{};
          }),
          FMeasures(e, FPulse, own), FRecorder(recorder) {}

    // The steps, then the last step done recorded.
    void Steps(RunOutcome& outcome) {
        FPulse();
        StateGrid grid = Start();
        outcome.stopped = Reached(0, true, grid);
        for (std::int64_t k = 1; k <= FE.steps && !outcome.stopped; ++k) {
            std::size_t cell = growth::kBeforeSecondPass;
            try {
                Step(grid, cell);
            } catch (const Exception& error) {
                Failed(outcome, k, cell, error);
                break;
            }
            outcome.stepsDone = k;
            outcome.stopped = Reached(k, k % FE.every == 0 || k == FE.steps, grid);
        }
        // The last step done is always recorded. When it was not, the failed
        // step has changed part of its grid: the run is repeated up to it.
        if (outcome.failed && outcome.stepsDone % FE.every != 0) Replay(outcome.stepsDone);
        outcome.finalDigest = StatesDigest(grid.States().data(), grid.CellCount());
    }

private:
    // The seeded grid, as the window's seeding pass makes it, or the given one.
    StateGrid Start() {
        if (FP.start) return GivenGrid(FE.starts[*FP.start]);
        const GridSize size = FE.sizes[FP.sizeIndex];
        StateGrid grid(size.cols, size.rows);
        rtl::RandomGenerator generator(FP.seed);
        growth::SeedGrid(grid, generator, FPulse);
        return grid;
    }
    // The alpha a step reads for every cell: the value given once. One that
    // no double holds is stored anew, which raises the window's EOverflow.
    void Step(StateGrid& grid, std::size_t& cell) {
        const AlphaValue& alpha = FE.alphas[FP.alphaIndex];
        growth::StepGrid(
            grid, [&alpha] { return alpha.value ? *alpha.value : rtl::StoreDouble(alpha.read); }, FPulse, cell, nullptr,
            FStepThreads);
    }
    void Failed(RunOutcome& outcome, std::int64_t k, std::size_t cell, const Exception& error) const {
        const auto cols = static_cast<std::size_t>(FE.sizes[FP.sizeIndex].cols);
        outcome.failed = true;
        outcome.errorStep = k;
        if (cell != growth::kBeforeSecondPass) {
            outcome.errorCol = static_cast<std::int32_t>(cell % cols);
            outcome.errorRow = static_cast<std::int32_t>(cell / cols);
        }
        outcome.errorKind = error.ClassName();
        outcome.errorMessage = rtl::ReportText(error.Message());
    }
    // Step `at` done: recorded when due, the rules looked at; whether one
    // of them holds, in which case the step is recorded too.
    bool Reached(std::int64_t at, bool due, const StateGrid& grid) {
        if (!due && FE.until.empty()) return false;
        MeasureValues values = due ? FMeasures.All(grid) : FMeasures.Rules(grid);
        const bool stop = AnyHolds(FE.until, values);
        if (stop && !due) values = FMeasures.All(grid);
        if (due || stop) FRecorder.Record(at, values, grid);
        return stop;
    }
    // The run again up to the last step done, which gives the same bits,
    // rather than every step keeping a copy for a failure.
    void Replay(std::int64_t stepsDone) {
        StateGrid again = Start();
        for (std::int64_t k = 1; k <= stepsDone; ++k) {
            std::size_t cell = growth::kBeforeSecondPass;
            Step(again, cell);
        }
        FRecorder.Record(stepsDone, FMeasures.All(again), again);
    }

    const Experiment& FE;
    const RunParameters& FP;
    unsigned FStepThreads;
    // Looked at before every few tens of thousands of cells of every pass
    // (seeding, both passes of a step, the measures), so that a run of any
    // size ends within a fraction of a second of the stop.
    std::function<void()> FPulse;
    RunMeasures FMeasures;
    StepRecorder& FRecorder;
};

}  // namespace

std::optional<RunRows> ExecuteRun(const Experiment& e, std::uint64_t run, const std::atomic<bool>* stop,
                                  const RecordedGrid& recorded, StepsAs stepsAs, unsigned stepThreads,
                                  const OwnMeasures& ownMeasures) {
    const RunParameters p = RunAt(e, run);
    RunRows rows;
    rows.run = run;
    StepRecorder recorder(e, p, stepsAs, recorded, rows);
    try {
        RunExecution(e, p, stop, stepThreads, ownMeasures, recorder).Steps(rows.outcome);
    } catch (const RunStopped&) {
        return std::nullopt;
    }
    rows.runRow = RunRow(e, p, rows.outcome);
    return rows;
}

}  // namespace experiments
