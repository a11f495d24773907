/*
 * Joins the finished shards of one sweep into a single folder, with the rows in ascending run
 * order. Each shard is first checked on its own and against the others. The output folder is
 * opened only once all of them pass, so a refused shard leaves it untouched. The merge then goes
 * through the run numbers, taking each run's rows from the one reader that holds them, so rows are
 * streamed rather than whole tables loaded.
 */
#include "Merge.h"
#include "ExperimentFile.h"

#include <map>

#include "SweepRecord.h"
#include "Tables.h"

namespace experiments {

namespace fs = std::filesystem;

namespace {

// One shard's table, its rows taken one at a time, each a run's; the shard
// has been checked before.
class ShardRows {
public:
    // Reads one row ahead, so that Run() can tell whose row comes next before it is taken.
    explicit ShardRows(const fs::path& path) : FTable(path) { FMore = FTable.Next(); }
    // The run of the row at hand, none at the end.
    std::optional<std::uint64_t> Run() const { return FMore ? FTable.Run() : std::nullopt; }
    // The text is copied before Next() moves the reader on. There must be a row at hand: nothing
    // here checks FMore.
    std::string Take() {
        std::string row = FTable.Row() + "\n";
        FMore = FTable.Next();
        return row;
    }

private:
    TableReader FTable;
    bool FMore = false;
};

// The error_code overload makes a path that cannot be compared, such as an output folder not yet
// created, count as different instead of throwing.
bool SameFolder(const fs::path& a, const fs::path& b) {
    std::error_code error;
    return fs::equivalent(a, b, error) && !error;
}

// The whole sweep's rows, run by run, each from its shard.
void MergeInto(SweepFolder& whole, std::vector<ShardRows>& steps, std::vector<ShardRows>& runs, std::uint64_t total,
               std::size_t count) {
    for (std::uint64_t run = 0; run < total; ++run) {
        // Runs are dealt to the shards in turn, so the readers must stand in ascending shard
        // index: with 3 shards, run 7 comes from position 1, run 8 from position 2 and run 9 from
        // position 0 again.
        const std::size_t at = static_cast<std::size_t>(run % count);
        RunRows rows;
        rows.run = run;
        while (steps[at].Run() == run) rows.steps += steps[at].Take();
        rows.runRow = runs[at].Take();
        whole.Write(rows);
    }
    whole.Checkpoint();
}

}  // namespace

void MergeShards(const fs::path& out, const std::vector<fs::path>& shards, FolderMode mode,
                 const nlohmann::ordered_json& metadata) {
    if (shards.empty()) throw UsageError("merge", "name the shards' folders");
    const std::string advice = "; nothing was written (run that shard again, or --resume it)";
    std::optional<Experiment> experiment;
    std::string experimentText;
    std::uint64_t count = 0;
    std::map<std::uint64_t, fs::path> byIndex;
    for (const fs::path& shard : shards) {
        if (SameFolder(out, shard))
            throw UsageError("--out", out.string() + " is one of the shards: the merged sweep goes to a folder of its own");
        const StoredSweep stored = ReadStoredSweep(shard, "merge");
        const auto& record = stored.record;
        if (!record) throw UsageError("merge", shard.string() + " holds no finished sweep (no metadata.json)");
        if (!record->complete) throw UsageError("merge", shard.string() + " is not complete (--resume finishes it)");
        const Experiment& e = stored.experiment;
        if (!experiment) {
            experiment = e;
            // The first shard's experiment, as JSON text, is what every later one must equal.
            experimentText = ExperimentJson(e);
        } else if (ExperimentJson(e) != experimentText) {
            throw UsageError("merge", shard.string() + " holds another experiment than " + shards[0].string() + " (" +
                                          ExperimentDifferences(*experiment, e, "in " + shards[0].string(),
                                                                "in " + shard.string()) + ")");
        }
        if (count == 0) count = record->shard.count;
        if (record->shard.count != count)
            throw UsageError("merge", shard.string() + " is shard " + record->shard.Label() + " of another split");
        // emplace leaves an existing entry alone and reports false, which is how a repeated index
        // shows.
        if (!byIndex.emplace(record->shard.index, shard).second)
            throw UsageError("merge", "shard " + record->shard.Label() + " is given twice");
        // Every run whole, every byte the one its checkpoint recorded, to
        // the end of both files.
        try {
            const CheckedTables checked = CheckTables(shard, e, record->shard, record, "merge");
            if (checked.tornTail || checked.runsDone != record->runsTotal || checked.runsBytes != record->runs.bytes ||
                checked.stepsBytes != record->steps.bytes)
                throw UsageError("merge", shard.string() + ": its tables go on after what metadata.json records as complete");
        } catch (const UsageError& error) {
            // Failures from CheckTables and from the test above both pass through here, so each
            // gets the advice once.
            throw UsageError("merge", error.Problem() + advice);
        }
    }
    // Repeated indices are already refused, so a smaller number means a shard is absent: 3 folders
    // of a split into 4 stop here.
    if (byIndex.size() != count)
        throw UsageError("merge", "the sweep has " + std::to_string(count) + " shards, " + std::to_string(byIndex.size()) +
                                      " given");

    std::vector<ShardRows> steps, runs;
    steps.reserve(count);
    runs.reserve(count);
    // The map iterates by ascending index, whatever order the folders were given in, which gives
    // MergeInto the positions it relies on.
    for (const auto& [index, folder] : byIndex) {
        steps.emplace_back(folder / kStepsFile);
        runs.emplace_back(folder / kRunsFile);
    }
    nlohmann::ordered_json description = metadata;
    std::vector<std::string> from;
    for (const auto& [index, folder] : byIndex) from.push_back(folder.string());
    description["merged_from"] = from;
    // merge has no --resume: a folder that holds a sweep is replaced with
    // --force or not at all.
    try {
        SweepFolder whole(out, *experiment, Shard{}, mode, description);
        MergeInto(whole, steps, runs, experiment->RunCount(), count);
    } catch (const UsageError& error) {
        // The case is recognised by the message's wording, so this text must match the one
        // SweepFolder throws; other usage errors go on unchanged.
        if (error.Problem().find("already holds a sweep") == std::string::npos) throw;
        throw UsageError("--out", out.string() + " already holds a sweep (merge --force replaces it)");
    }
}

}  // namespace experiments
