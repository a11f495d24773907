#pragma once
// One run of an experiment: the grid seeded from the run's seed as the
// window's seeding pass does it (the generator seeded with the seed, the
// cells in pass order), then up to `steps` growth steps with the run's alpha,
// the measures recorded at step 0, at every `every`-th step and at the last
// step done. A run ends at its first failed step, or at the first step
// (step 0 included) where one of its stopping rules holds; either is part of
// its result.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Experiment.h"
#include "StateGrid.h"

namespace experiments {

struct RunOutcome {
    std::int64_t stepsDone = 0;
    bool failed = false;
    bool stopped = false;  // a stopping rule held at step stepsDone
    std::int64_t errorStep = 0;
    std::optional<std::int32_t> errorCol, errorRow;  // none when the step failed before its second pass
    std::string errorKind;                           // EOverflow, EInvalidOp, ...
    std::string errorMessage;                        // the German text the window's report shows
    std::string finalDigest;                         // of the states as the run left them
};

// What a run adds to the two tables, in their formats (Tables.h). With
// StepsAs::Numbers, the steps table's rows come as numbers instead of text:
// the same columns row after row (whole numbers as doubles, exact up to
// 2^53), the values the text would stand for.
struct RunRows {
    std::uint64_t run = 0;
    std::string steps;
    std::vector<double> stepNumbers;
    std::string runRow;
    RunOutcome outcome;
};

enum class StepsAs { Text, Numbers };

// Called with every recorded step's grid, for pictures.
using RecordedGrid = std::function<void(std::int64_t step, const StateGrid& grid)>;
// Computes the front end's own measures of a grid into their places among
// the extras (those of kind Own, in the experiment's computed measures);
// what it throws ends the run and is thrown again.
using OwnMeasures = std::function<void(const StateGrid& grid, std::vector<double>& extras)>;

// What every row of a run begins with in steps.csv (run,alpha,cols,rows,seed,)
// and in runs.csv (run,alpha_text,alpha,cols,rows,seed,).
std::string StepsRowPrefix(const Experiment& experiment, std::uint64_t run);
std::string RunsRowPrefix(const Experiment& experiment, std::uint64_t run);
// The steps a run that made `stepsDone` steps has rows for: 0, every
// `every`-th, and the last one done.
std::vector<std::int64_t> RecordedSteps(const Experiment& experiment, std::int64_t stepsDone);

// The grid of a given start: its states, and as grey levels 255 x state
// rounded, as the seeding pass gives them; 0 where that is no 64-bit whole
// number (a NaN, an infinity, a state beyond 2^63 / 255), which no seeded
// grid holds.
StateGrid GivenGrid(const StartGrid& start);

// Runs one run; none when `stop` became true before it was done. A large
// grid's steps may use up to stepThreads threads (the same bits).
std::optional<RunRows> ExecuteRun(const Experiment& experiment, std::uint64_t run,
                                  const std::atomic<bool>* stop = nullptr, const RecordedGrid& recorded = {},
                                  StepsAs stepsAs = StepsAs::Text, unsigned stepThreads = 1,
                                  const OwnMeasures& ownMeasures = {});

}  // namespace experiments
