#pragma once
// An experiment: the alpha values, grid sizes and seeds to combine, how many
// steps each run takes, which steps are recorded and which measures. Its
// runs come in one fixed order, alpha outermost, then size, then seed:
//   run = (alpha index x sizes + size index) x seeds + seed index.
// Everything is read from texts (the command line, or an experiment file in
// JSON) and written back as the same texts, so that a file written beside
// the results repeats the experiment.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Extended.h"
#include "Measures.h"
#include "Points.h"
#include "Seeds.h"
#include "StartStates.h"
#include "StopRule.h"
#include "Texts.h"

namespace experiments {

// One alpha value: its text, what the window's text rule reads it as (the
// point as the separator), and the double that is, when a double holds it.
struct AlphaValue {
    std::string text;
    rtl::Extended read;
    std::optional<double> value;  // none when the value lies beyond the largest double

    // The value as the runs take it and the tables write it: the double,
    // or an infinity of its sign beyond the doubles (such runs end with
    // EOverflow). Two alphas of one Column() give the same runs.
    double Column() const;
};

struct GridSize {
    std::int32_t cols = 20;
    std::int32_t rows = 20;
};

// A point of an experiment given by points: its alpha and size (indices
// into the experiment's lists) and where its seeds come from.
struct Point {
    std::size_t alphaIndex = 0, sizeIndex = 0;
    std::optional<std::uint32_t> seed;  // its own seed: one run
    std::uint64_t runs = 1;             // its runs: 1, its repetitions, or the experiment's seeds
};

// Where the seeds of points come from: each row's own, each row's number of
// repetitions derived from the experiment's --seed, or the experiment's seeds.
enum class PointSeeds { OwnSeed, Repetitions, ExperimentSeeds };

struct Experiment {
    std::vector<std::string> alphaItems;
    std::vector<AlphaValue> alphas;
    std::vector<std::string> sizeItems;
    std::vector<GridSize> sizes;
    SeedSet seeds;
    std::int64_t steps = 100;
    std::int64_t every = 1;
    std::vector<std::string> measureItems;
    MeasureSet measures = MeasureSet::All();
    // The recorded measures and those the rules look at besides: the
    // recorded extras first, in their order, then the rules' own.
    MeasureSet computed = MeasureSet::All();
    // A run ends at the first step (0 included) where any of these holds.
    std::vector<StopRule> until;
    // With points, the runs are theirs, in their order (alphas and sizes
    // then hold each distinct value once, in the order of first use).
    std::vector<PointTexts> pointItems;
    std::vector<Point> points;
    std::vector<std::uint64_t> pointEnds;  // the runs up to and with each point
    PointSeeds pointSeeds = PointSeeds::ExperimentSeeds;
    std::uint32_t pointBaseSeed = 0;  // of PointSeeds::Repetitions
    // Grids to start from instead of seeded ones: then each takes the place
    // of a size (sizes[k] is start k's), and there is no seed.
    std::vector<StartGrid> starts;

    std::uint64_t RunCount() const;
};

// The texts of an experiment, as the command line or a file gives them: the
// items of each list (a value or a range each); empty ones take the
// defaults (alpha 1.9, size 20x20, seed 0, 100 steps, every step, every
// measure).
struct ExperimentTexts {
    std::vector<std::string> alpha;
    std::vector<std::string> size;
    std::vector<std::string> seeds;
    std::optional<std::string> repetitions;
    std::optional<std::string> seed;
    std::optional<std::string> steps;
    std::optional<std::string> every;
    std::vector<std::string> measures;
    // The names of measures a front end computes itself (Python's
    // functions), recorded after the others.
    std::vector<std::string> ownMeasures;
    std::vector<std::string> until;
    std::optional<std::vector<PointTexts>> points;
    std::vector<StartGrid> starts;  // already read: from files, or arrays
};

// Reads and checks every text; throws UsageError naming the option.
Experiment MakeExperiment(const ExperimentTexts& texts);

// The parts of a run, from its index in the run order.
struct RunParameters {
    std::uint64_t run = 0;
    std::size_t alphaIndex = 0;
    std::size_t sizeIndex = 0;
    std::uint32_t seed = 0;
    std::optional<std::size_t> start;  // the run's start, when the experiment gives them (no seed then)
};
RunParameters RunAt(const Experiment& experiment, std::uint64_t run);

// Reads the alpha values of a list of values and decimal ranges
// (start:stop:step, inclusive, formed in decimal).
std::vector<AlphaValue> ReadAlphaList(const std::vector<std::string>& items, const std::string& option);
AlphaValue ReadAlpha(const std::string& text, const std::string& option);

}  // namespace experiments
