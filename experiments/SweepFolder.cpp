#include "SweepFolder.h"
#include "ExperimentFile.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "FileSync.h"
#include "FolderSummary.h"
#include "SweepRecord.h"
#include "Tables.h"

namespace experiments {

namespace fs = std::filesystem;

SweepFolder::SweepFolder(fs::path folder, const Experiment& experiment, Shard shard, FolderMode mode,
                         nlohmann::ordered_json description)
    : FFolder(std::move(folder)), FShard(shard), FRunsTotal(shard.RunsIn(experiment.RunCount())),
      FDescription(std::move(description)) {
    FSteps.path = FFolder / kStepsFile;
    FRuns.path = FFolder / kRunsFile;
    std::error_code error;
    if (fs::exists(fs::symlink_status(FFolder, error)) && !fs::is_directory(FFolder, error))
        throw UsageError("--out", FFolder.string() + " is a file, not a folder");
    if (!fs::is_directory(FFolder, error)) {
        const fs::path parent = FFolder.has_parent_path() ? FFolder.parent_path() : fs::path(".");
        if (!fs::is_directory(parent, error))
            throw OutputError("cannot make the folder " + FFolder.string() + ": the folder " + parent.string() +
                              " it goes into does not exist (only the last folder of the path is made)");
        if (!fs::create_directory(FFolder, error))
            throw OutputError("cannot make the folder " + FFolder.string() + ": " + error.message());
    }
    FLock.emplace(FFolder);
    const bool holdsSweep = fs::exists(FSteps.path) || fs::exists(FRuns.path) || fs::exists(FFolder / kExperimentFile) ||
                            fs::exists(FFolder / kMetadataFile);
    if (mode == FolderMode::Fresh && holdsSweep)
        throw UsageError("--out", FFolder.string() + " already holds a sweep (--force replaces it, --resume continues it)");
    if (mode == FolderMode::Resume && holdsSweep && Resume(experiment, shard)) {
        // A complete sweep resumed is left as it is, its metadata too.
        if (FUnchanged) return;
        RemoveOwnSummary(FFolder);
        OpenTable(FSteps, StepsHeader(experiment.measures), true);
        OpenTable(FRuns, RunsHeader(), true);
    } else {
        RemoveOwnSummary(FFolder);
        MakeAnew(experiment);
    }
    Checkpoint();
}

SweepFolder::~SweepFolder() = default;

void SweepFolder::MakeAnew(const Experiment& experiment) {
    // In an order that leaves, after a crash at any point, a folder that
    // --resume either refuses (another experiment's files) or starts anew
    // (the experiment without a run): never the old tables under the new
    // experiment's metadata.
    std::error_code ignored;
    fs::remove(FFolder / kMetadataFile, ignored);
    fs::remove(FSteps.path, ignored);
    fs::remove(FRuns.path, ignored);
    // The grids the runs start from, kept beside the experiment that names
    // them (and an earlier sweep's beyond them removed), so that the folder
    // repeats and resumes its sweep without the files it was given.
    for (std::size_t k = 0; k < experiment.starts.size(); ++k)
        ReplaceFile(FFolder / StartFileName(k), NpyFile(experiment.starts[k]));
    for (std::size_t k = experiment.starts.size(); fs::remove(FFolder / StartFileName(k), ignored); ++k) {
    }
    ReplaceFile(FFolder / kExperimentFile, ExperimentJson(experiment));
    OpenTable(FSteps, StepsHeader(experiment.measures), false);
    OpenTable(FRuns, RunsHeader(), false);
}

bool SweepFolder::Resume(const Experiment& experiment, Shard shard) {
    std::optional<CheckedTables> checked;
    try {
        const StoredSweep stored = ReadStoredSweep(FFolder, "--resume");
        if (const std::string differences = ExperimentDifferences(stored.experiment, experiment); !differences.empty())
            throw UsageError("--resume", FFolder.string() + " holds another experiment (" + differences +
                                             "); --resume alone continues the folder's own");
        if (!stored.record) {
            // No checkpoint yet: a sweep stopped while it made its files.
            // Tables with rows could be another shard's, which nothing tells.
            for (const fs::path& path : {FSteps.path, FRuns.path})
                if (fs::exists(path) && TableReader(path).Next())
                    throw UsageError("--resume", FFolder.string() +
                                                     " holds no metadata.json, so which runs its tables hold cannot be told");
            return false;
        }
        if (!(stored.record->shard == shard))
            throw UsageError("--resume",
                             FFolder.string() + " holds shard " + stored.record->shard.Label() + ", not " + shard.Label());
        checked = CheckTables(FFolder, experiment, shard, stored.record, "--resume");
    } catch (const UsageError& error) {
        throw UsageError(error.Option(), error.Problem() + "; nothing was changed (--force starts the sweep anew)");
    }
    FRunsDone = checked->runsDone;
    FUnchanged = FRunsDone == FRunsTotal && !checked->tornTail;
    FSteps.size = checked->stepsBytes;
    FSteps.digest = checked->stepsDigest;
    FRuns.size = checked->runsBytes;
    FRuns.digest = checked->runsDigest;
    return true;
}

void SweepFolder::OpenTable(Table& table, const std::string& header, bool keep) {
    if (keep) {
        // Cut back to the last whole run: a torn one is made again.
        table.file = OpenToAppend(table.path, table.size);
        if (!table.file) throw OutputError(FileProblem(table.path, "write"));
        return;
    }
    table.file = CreateNewFile(table.path);
    if (!table.file) throw OutputError(FileProblem(table.path, "write"));
    if (std::fwrite(header.data(), 1, header.size(), table.file.get()) != header.size() || std::fflush(table.file.get()) != 0)
        throw OutputError(FileProblem(table.path, "write"));
    table.size = header.size();
    table.digest = Sha256();
    table.digest.Add(header);
}

void SweepFolder::Write(const RunRows& rows) { WriteRuns(rows.steps, rows.runRow, 1); }

void SweepFolder::WriteRuns(const std::string& steps, const std::string& runs, std::uint64_t count) {
    // Each run's runs.csv row begins with its number, as its steps.csv rows
    // do: the rows are cut at the first line of another run.
    std::size_t stepsAt = 0, runsAt = 0;
    while (count > 1) {
        const std::size_t runEnd = runs.find('\n', runsAt);
        const std::size_t comma = runs.find(',', runsAt);
        if (runEnd == std::string::npos || comma == std::string::npos || comma > runEnd) break;
        const std::string_view prefix(runs.data() + runsAt, comma + 1 - runsAt);
        std::size_t stepsEnd = stepsAt;
        while (stepsEnd < steps.size() && std::string_view(steps).substr(stepsEnd, prefix.size()) == prefix) {
            const std::size_t lineEnd = steps.find('\n', stepsEnd);
            stepsEnd = lineEnd == std::string::npos ? steps.size() : lineEnd + 1;
        }
        AppendRuns(steps.substr(stepsAt, stepsEnd - stepsAt), runs.substr(runsAt, runEnd + 1 - runsAt), 1);
        stepsAt = stepsEnd;
        runsAt = runEnd + 1;
        --count;
    }
    AppendRuns(steps.substr(stepsAt), runs.substr(runsAt), count);
}

void SweepFolder::AppendRuns(const std::string& steps, const std::string& runs, std::uint64_t count) {
    auto append = [](Table& table, const std::string& text) {
        return std::fwrite(text.data(), 1, text.size(), table.file.get()) == text.size() && std::fflush(table.file.get()) == 0;
    };
    if (!append(FSteps, steps) || !append(FRuns, runs)) {
        const std::string problem = std::strerror(errno);
        // Back to the last complete run, so that the tables stay valid.
        // Closed first: what their buffers still hold must not follow later.
        for (Table* table : {&FSteps, &FRuns}) CloseAndCut(table->file, table->size);
        throw OutputError("cannot write the tables in " + FFolder.string() + ": " + problem);
    }
    FSteps.size += steps.size();
    FSteps.digest.Add(steps);
    FRuns.size += runs.size();
    FRuns.digest.Add(runs);
    FRunsDone += count;
    if (std::chrono::steady_clock::now() - FLastCheckpoint >= std::chrono::seconds(kCheckpointSeconds)) Checkpoint();
}

void SweepFolder::Checkpoint(const nlohmann::ordered_json& fields) {
    if (FUnchanged) return;
    for (const auto& [key, value] : fields.items()) FDescription[key] = value;
    // A table closed after a failed write has been cut back to its size.
    for (Table* table : {&FSteps, &FRuns})
        if (table->file && !SyncFile(table->file.get()))
            throw OutputError("cannot write the tables in " + FFolder.string() + ": " + std::strerror(errno));
    SweepRecord record;
    record.shard = FShard;
    record.runsTotal = FRunsTotal;
    record.runsDone = FRunsDone;
    record.complete = FRunsDone == FRunsTotal;
    record.tablesVersion = kTablesVersion;
    record.steps = {FSteps.size, Sha256(FSteps.digest).HexDigest()};
    record.runs = {FRuns.size, Sha256(FRuns.digest).HexDigest()};
    nlohmann::ordered_json metadata = FDescription;
    PutRecord(metadata, record);
    ReplaceFile(FFolder / kMetadataFile, metadata.dump(2) + "\n");
    FLastCheckpoint = std::chrono::steady_clock::now();
}

}  // namespace experiments
