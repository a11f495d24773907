#pragma once
// What a sweep's folder records of itself, and the check of its tables
// against it. metadata.json holds, beside what the front end describes (the
// program, its version, the command line, ...), the fields written here:
//   shard            K/N, the shard the tables hold (1/1 for a whole sweep)
//   runs_total       the runs of the shard
//   runs_done        the runs the tables held at the last checkpoint
//   complete         whether they were all of them
//   tables_version   2: the seed derivation and measure formulas the rows
//                    were made with (1, or no field: those before)
//   seed_derivation  the derivation of repeated seeds (Experiment.h)
//   tables           each table's bytes and SHA-256 at that checkpoint
// A checkpoint is taken at run boundaries, after the tables have reached
// the disk, so the bytes it records are a prefix of the tables ever after.
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "Experiment.h"
#include "Sha256.h"
#include "Sweep.h"

namespace experiments {

// The rows' formats: version 2 since derived seeds never repeat and the
// measures hold their ranges.
inline constexpr int kTablesVersion = 2;

struct TableRecord {
    std::uint64_t bytes = 0;
    std::string sha256;
};

struct SweepRecord {
    Shard shard;
    std::uint64_t runsTotal = 0;
    std::uint64_t runsDone = 0;
    bool complete = false;
    int tablesVersion = 1;
    TableRecord steps, runs;
};

// Sets the record's fields in `metadata`.
void PutRecord(nlohmann::ordered_json& metadata, const SweepRecord& record);
// The record of a folder's metadata.json; none when there is no such file.
// A file that is no JSON object or whose fields are missing or of the
// wrong kind is a UsageError for `option`, saying so in one line.
std::optional<SweepRecord> ReadRecord(const std::filesystem::path& folder, const std::string& option);

// A folder's experiment.json and metadata.json, read and checked: an
// experiment this program wrote, and a record (none when the folder has no
// metadata.json) of this program's tables version. Throws UsageError for
// `option`, one line that says what is wrong.
struct StoredSweep {
    Experiment experiment;
    std::optional<SweepRecord> record;
};
StoredSweep ReadStoredSweep(const std::filesystem::path& folder, const std::string& option);

// What the check of a folder's tables found: the bytes of each that hold its
// runs whole, up to the last run that is (their digests, so that a sweep can
// go on after them), how many runs that is, and whether anything follows
// (a run cut short by a stop or a crash: a torn line, or the rows of the
// next run without its runs.csv row).
struct CheckedTables {
    std::uint64_t runsDone = 0;
    std::uint64_t stepsBytes = 0, runsBytes = 0;
    Sha256 stepsDigest, runsDigest;
    bool tornTail = false;
};

// Checks the tables of `folder` as the tables of `experiment`'s `shard`:
// their headers, every row of runs.csv in the shard's order with the
// experiment's parameters, each run's rows of steps.csv complete up to its
// steps done, each file read to its end, and, when `record` is given, that
// the tables begin with the bytes it records (their digests match). Only a
// torn last run is let through (tornTail); anything else is a UsageError for
// `option` that says in one line what is wrong. Reads the tables once, a
// row at a time, and changes nothing.
CheckedTables CheckTables(const std::filesystem::path& folder, const Experiment& experiment, Shard shard,
                          const std::optional<SweepRecord>& record, const std::string& option);

// A finished or interrupted folder as its readers take it (summarize,
// growth.read, the window's --run), checked as --resume checks it: its
// experiment, its record (a folder without metadata.json is refused: which
// runs its tables hold cannot be told) and its tables. Throws UsageError
// for `option`.
struct CheckedSweep {
    Experiment experiment;
    SweepRecord record;
    CheckedTables tables;
    // The runs of the folder's shard, and of the whole sweep.
    std::uint64_t ShardRuns() const { return record.shard.RunsIn(experiment.RunCount()); }
    // Every run of the shard whole, and nothing after them.
    bool ShardComplete() const { return tables.runsDone == ShardRuns() && !tables.tornTail; }
    // The line a reader says of a folder that holds less than its sweep:
    // part of its shard, or one shard; empty for a whole sweep.
    std::string PartLine(const std::filesystem::path& folder) const;
};
CheckedSweep ReadCheckedSweep(const std::filesystem::path& folder, const std::string& option);

}  // namespace experiments
