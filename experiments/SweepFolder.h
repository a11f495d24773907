#pragma once
// The output folder of a sweep: steps.csv and runs.csv, written run by run
// in run order and flushed after each run, experiment.json (the experiment,
// which --experiment reads back) and metadata.json, which records the
// tables as they were at the last checkpoint (SweepRecord.h). After every
// run the tables are valid up to that run; a write that fails is cut back
// to the last complete run. A folder can be resumed: once checked, its
// tables are cut to their last complete run and the sweep goes on after it.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "Experiment.h"
#include "FileSync.h"
#include "FolderLock.h"
#include "TableFiles.h"
#include "Run.h"
#include "Sha256.h"
#include "Sweep.h"

namespace experiments {

enum class FolderMode { Fresh, Overwrite, Resume };

class SweepFolder {
public:
    // Opens the folder for the experiment's shard, creating the folder (not
    // its parents) and taking its lock (FolderLock.h: FolderBusy while
    // another process writes it) before anything in it is read or written,
    // and takes a first checkpoint with `description`, the
    // front end's fields of metadata.json. Fresh refuses a folder that holds
    // a sweep (UsageError), Overwrite replaces its files, Resume continues
    // it: after checking that it is the same experiment and shard, that its
    // tables are the ones its checkpoint recorded, and that every run in
    // them is whole, it cuts off a torn last run; any other damage is a
    // UsageError and changes nothing; a complete one is left as it is (no
    // checkpoint is taken). Every mode that changes the tables removes the
    // summary.csv summarize made of them (FolderSummary.h), and no other
    // file. Throws OutputError when the files cannot be made.
    SweepFolder(std::filesystem::path folder, const Experiment& experiment, Shard shard, FolderMode mode,
                nlohmann::ordered_json description);
    ~SweepFolder();

    // The shard's runs already in the tables.
    std::uint64_t RunsDone() const { return FRunsDone; }

    // Appends one run's rows (the next in order) and flushes both tables; a
    // checkpoint follows when the last one is a few seconds old.
    void Write(const RunRows& rows);
    // The same for `count` consecutive runs at once, their rows as the
    // tables hold them (a chunk a cluster's worker ran), appended run by
    // run, so that a process killed on the way leaves one run torn at most,
    // as resume expects.
    void WriteRuns(const std::string& steps, const std::string& runs, std::uint64_t count);

    // A checkpoint: both tables synced to the disk, then metadata.json
    // replaced through a temporary file (so that it is whole after any
    // crash) by the description with `fields` added (they stay for the next
    // checkpoints), the runs done and complete, and the tables' sizes and
    // SHA-256 digests (kept up to date as the tables are written, so that no
    // table is read again for them).
    void Checkpoint(const nlohmann::ordered_json& fields = nlohmann::ordered_json::object());

    // The longest a checkpoint waits while runs are written.
    static constexpr int kCheckpointSeconds = 2;

private:
    // Appends the rows of `count` runs to the tables at once.
    void AppendRuns(const std::string& steps, const std::string& runs, std::uint64_t count);

    struct Table {
        std::filesystem::path path;
        FileHandle file{nullptr, std::fclose};
        std::uint64_t size = 0;  // bytes up to the last complete run
        Sha256 digest;           // of those bytes
    };
    void OpenTable(Table& table, const std::string& header, bool keep);
    // Whether the folder's tables are kept; false when they are to be made anew.
    bool Resume(const Experiment& experiment, Shard shard);
    void MakeAnew(const Experiment& experiment);

    std::filesystem::path FFolder;
    std::optional<FolderLock> FLock;  // held for the folder's life
    Shard FShard;
    std::uint64_t FRunsTotal = 0;
    nlohmann::ordered_json FDescription;
    Table FSteps;
    Table FRuns;
    std::uint64_t FRunsDone = 0;
    // A complete sweep resumed: nothing to write, no checkpoint taken.
    bool FUnchanged = false;
    std::chrono::steady_clock::time_point FLastCheckpoint;
};

}  // namespace experiments
