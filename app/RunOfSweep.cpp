#include "RunOfSweep.h"

#include <charconv>
#include <filesystem>

#include "Experiment.h"
#include "SweepRecord.h"

StartRun RunOfSweep(const std::string& folder, const std::string& runText) {
    experiments::Experiment experiment;
    try {
        experiment = experiments::ReadStoredSweep(folder, "--run").experiment;
    } catch (const experiments::UsageError& error) {
        throw StartRunError(error.what());
    }
    std::uint64_t run = 0;
    const auto read = std::from_chars(runText.data(), runText.data() + runText.size(), run);
    if (runText.empty() || read.ec != std::errc{} || read.ptr != runText.data() + runText.size() ||
        run >= experiment.RunCount())
        throw StartRunError("--run: '" + runText + "' is not a run of " + folder + ", whose runs are 0 to " +
                            std::to_string(experiment.RunCount() - 1));
    const experiments::RunParameters p = experiments::RunAt(experiment, run);
    StartRun start;
    start.alpha = experiment.alphas[p.alphaIndex].text;
    start.seed = p.seed;
    start.cols = experiment.sizes[p.sizeIndex].cols;
    start.rows = experiment.sizes[p.sizeIndex].rows;
    start.source = "run " + runText + " of " + folder;
    return start;
}
