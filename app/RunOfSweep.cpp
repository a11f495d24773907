#include "RunOfSweep.h"

#include <filesystem>

#include "Experiment.h"
#include "SweepRecord.h"
#include "TableFiles.h"

namespace {

// The runs a folder's tables hold, for the message: its shard's first
// runsDone runs.
std::string RunsHeld(const experiments::Shard& shard, std::uint64_t runsDone) {
    if (runsDone == 0) return "whose tables hold no run";
    const std::string last = std::to_string(shard.Run(runsDone - 1));
    if (shard.count == 1) return "whose tables hold the runs 0 to " + last;
    return "whose tables hold every " + std::to_string(shard.count) + "th run from " + std::to_string(shard.index) +
           " to " + last + " (shard " + shard.Label() + ")";
}

}  // namespace

StartRun RunOfSweep(const std::string& folder, const std::string& runText) {
    // The folder checked as --resume checks it: the same experiment as its
    // tables, every row whole, the bytes its metadata records; the run one
    // of those the tables hold.
    experiments::Experiment experiment;
    experiments::Shard shard;
    std::uint64_t runsDone = 0;
    try {
        const experiments::CheckedSweep sweep = experiments::ReadCheckedSweep(folder, "--run");
        experiment = sweep.experiment;
        shard = sweep.record.shard;
        runsDone = sweep.tables.runsDone;
    } catch (const experiments::UsageError& error) {
        throw StartRunError(error.what());
    } catch (const experiments::OutputError& error) {
        throw StartRunError(std::string("--run: ") + error.what());
    }
    const std::uint64_t run = experiments::ReadWhole(runText).value_or(UINT64_MAX);
    const bool held = run >= shard.index && (run - shard.index) % shard.count == 0 &&
                      (run - shard.index) / shard.count < runsDone;
    if (!held)
        throw StartRunError("--run: '" + runText + "' is not a run of " + folder + ", " + RunsHeld(shard, runsDone));
    const experiments::RunParameters p = experiments::RunAt(experiment, run);
    // The window seeds its grid from a seed; a given grid is not one.
    if (p.start)
        throw StartRunError("--run: run " + runText + " of " + folder +
                            " starts from given states, and the window starts only from a seed (growth.run in Python "
                            "repeats it)");
    StartRun start;
    start.alpha = experiment.alphas[p.alphaIndex].text;
    start.seed = p.seed;
    start.cols = experiment.sizes[p.sizeIndex].cols;
    start.rows = experiment.sizes[p.sizeIndex].rows;
    start.source = "run " + runText + " of " + folder;
    return start;
}
