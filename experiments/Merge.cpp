/*
 * Joins the finished shards of one sweep into a single sweep folder. The metadata and experiment
 * of every shard are checked first, then each shard's two tables are opened, and only then is the
 * output folder set up. Runs are copied in ascending order, each taken from the shard its number
 * falls to, so every table is read once from front to back. The metadata that marks the result
 * complete is written last.
 */
#include "Merge.h"

#include <map>

#include "Tables.h"

namespace experiments {

namespace fs = std::filesystem;

namespace {

// One shard's table, its rows taken one at a time, each a run's.
class ShardRows {
public:
    ShardRows(const fs::path& path, const std::string& header) : FPath(path), FTable(path) {
        // A table without a header counts as an empty one and is refused here too.
        if (FTable.Header().value_or("") + "\n" != header)
            throw UsageError("merge", path.string() + " does not have the sweep's columns");
        // Loads the first row, so Run and Take have one at hand from the start.
        Advance();
    }
    // The run of the row at hand, none at the end.
    std::optional<std::uint64_t> Run() const { return FMore ? FTable.Run() : std::nullopt; }
    std::string Take() {
        std::string row = FTable.Row() + "\n";
        Advance();
        return row;
    }

private:
    // Refusing rows without a run number here means that an empty Run() can only be the end of the
    // table.
    void Advance() {
        FMore = FTable.Next();
        if (FMore && !FTable.Run()) throw UsageError("merge", FPath.string() + " holds a row that is not a run's");
    }
    fs::path FPath;
    TableReader FTable;
    bool FMore = false;
};

}  // namespace

void MergeShards(const fs::path& out, const std::vector<fs::path>& shards, FolderMode mode,
                        const nlohmann::ordered_json& metadata) {
    if (shards.empty()) throw UsageError("merge", "name the shards' folders");
    std::optional<Experiment> experiment;
    std::string experimentText;
    std::uint64_t count = 0;
    std::map<std::uint64_t, fs::path> byIndex;
    for (const fs::path& shard : shards) {
        const fs::path metaPath = shard / SweepFolder::kMetadata;
        if (!fs::exists(metaPath)) throw UsageError("merge", shard.string() + " holds no finished sweep (no metadata.json)");
        // With exceptions off, bad JSON yields a discarded value, which the is_object test then
        // refuses.
        const auto meta = nlohmann::json::parse(ReadTextFile(metaPath), nullptr, false);
        if (!meta.is_object() || !meta.contains("shard") || !meta["shard"].is_string())
            throw UsageError("merge", metaPath.string() + " is not a sweep's metadata");
        if (meta.value("complete", false) != true)
            throw UsageError("merge", shard.string() + " is not complete (--resume finishes it)");
        const std::string text = ReadTextFile(shard / SweepFolder::kExperiment);
        const Experiment e = ReadExperimentJson(text, (shard / SweepFolder::kExperiment).string());
        if (!experiment) {
            experiment = e;
            // Shards are compared by the text written back from the parsed experiment, so
            // differences in JSON layout alone do not matter.
            experimentText = ExperimentJson(e);
        } else if (ExperimentJson(e) != experimentText) {
            throw UsageError("merge", shard.string() + " holds another experiment than " + shards[0].string());
        }
        const std::string label = meta["shard"].get<std::string>();
        const std::size_t slash = label.find('/');
        // Labels count from 1, the map from 0: "2/3" is stored under index 1 with n = 3.
        const std::uint64_t k = std::stoull(label.substr(0, slash)), n = std::stoull(label.substr(slash + 1));
        if (count == 0) count = n;
        if (n != count) throw UsageError("merge", shard.string() + " is shard " + label + " of another split");
        if (!byIndex.emplace(k - 1, shard).second) throw UsageError("merge", "shard " + label + " is given twice");
    }
    if (byIndex.size() != count)
        throw UsageError("merge", "the sweep has " + std::to_string(count) + " shards, " + std::to_string(byIndex.size()) +
                                      " given");

    const std::string stepsHeader = StepsHeader(experiment->measures);
    std::vector<ShardRows> steps, runs;
    steps.reserve(count);
    runs.reserve(count);
    // The map goes by ascending index, so with labels 1/n to n/n the readers of shard k land at
    // position k - 1.
    for (const auto& [index, folder] : byIndex) {
        steps.emplace_back(folder / SweepFolder::kSteps, stepsHeader);
        runs.emplace_back(folder / SweepFolder::kRuns, RunsHeader());
    }
    SweepFolder whole(out, *experiment, Shard{}, mode);
    const std::uint64_t total = experiment->RunCount();
    for (std::uint64_t run = 0; run < total; ++run) {
        // Runs are dealt out in turn: with 3 shards, run 7 comes from index 1, the shard labelled
        // 2/3.
        const std::size_t from = static_cast<std::size_t>(run % count);
        RunRows rows;
        rows.run = run;
        while (steps[from].Run() == run) rows.steps += steps[from].Take();
        // A run may have no step rows, but its own row must be the next one in the runs table.
        if (runs[from].Run() != run) throw UsageError("merge", "run " + std::to_string(run) + " is missing from its shard");
        rows.runRow = runs[from].Take();
        whole.Write(rows);
    }
    // Starts from the caller's metadata; the keys set below replace its values of the same name.
    nlohmann::ordered_json meta = metadata;
    meta["shard"] = "1/1";
    meta["runs_total"] = total;
    meta["complete"] = true;
    std::vector<std::string> from;
    for (const auto& [index, folder] : byIndex) from.push_back(folder.string());
    meta["merged_from"] = from;
    whole.WriteMetadata(meta);
}

}  // namespace experiments
