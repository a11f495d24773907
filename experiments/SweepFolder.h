#pragma once
// The output folder of a sweep: steps.csv and runs.csv, written run by run
// in run order and flushed after each run, experiment.json (the experiment,
// which --experiment reads back) and metadata.json. After every run the
// tables are valid up to that run; a write that fails is cut back to the
// last complete run. A folder can be resumed: its tables are cut to their
// last complete run and the sweep goes on after it.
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
#include "Run.h"
#include "Sha256.h"
#include "Sweep.h"

namespace experiments {

// The output cannot be written (no such folder, a full disk, no right to).
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a table a row at a time, holding no more than the row: its header,
// then every whole row, one that ends with a line end (a last line without
// it, as a write cut short leaves, is no row), with the run it begins with
// and its end's offset in the file.
class TableReader {
public:
    // Throws OutputError when the file cannot be read.
    explicit TableReader(const std::filesystem::path& path);

    // The first line, when the file has a whole one.
    const std::optional<std::string>& Header() const { return FHeader; }
    // To the next whole row; false at the end.
    bool Next();
    const std::string& Row() const { return FRow; }
    // The run number the row begins with, none when it begins with none.
    std::optional<std::uint64_t> Run() const;
    // The offset after the header, or after the row read last.
    std::uint64_t End() const { return FEnd; }

private:
    bool WholeLine(std::string& line);

    std::ifstream FIn;
    std::optional<std::string> FHeader;
    std::string FRow;
    std::uint64_t FEnd = 0;
};

enum class FolderMode { Fresh, Overwrite, Resume };

class SweepFolder {
public:
    // Opens the folder for the experiment's shard, creating the folder (not
    // its parents). Fresh refuses a folder that holds a sweep (UsageError),
    // Overwrite replaces its files, Resume continues it after checking that
    // it is the same experiment and shard. Throws OutputError when the files
    // cannot be made.
    SweepFolder(std::filesystem::path folder, const Experiment& experiment, Shard shard, FolderMode mode);
    ~SweepFolder();

    // The shard's runs already in the tables.
    std::uint64_t RunsDone() const { return FRunsDone; }

    // Appends one run's rows (the next in order) and flushes both tables.
    void Write(const RunRows& rows);

    // Writes metadata.json: the given fields, the runs done and the tables'
    // sizes and SHA-256 digests (kept up to date as the tables are written,
    // so that no table is read again for them).
    void WriteMetadata(nlohmann::ordered_json metadata);

    static constexpr const char* kSteps = "steps.csv";
    static constexpr const char* kRuns = "runs.csv";
    static constexpr const char* kExperiment = "experiment.json";
    static constexpr const char* kMetadata = "metadata.json";

private:
    struct Table {
        std::filesystem::path path;
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file{nullptr, std::fclose};
        std::uint64_t size = 0;  // bytes up to the last complete run
        Sha256 digest;           // of those bytes
    };
    void OpenTable(Table& table, const std::string& header, bool keep);
    void Resume(const Experiment& experiment, Shard shard);

    std::filesystem::path FFolder;
    Table FSteps;
    Table FRuns;
    std::uint64_t FRunsDone = 0;
};

// Writes a text file whole, replacing it; throws OutputError.
void WriteTextFile(const std::filesystem::path& path, const std::string& text);
// Reads a text file whole; throws OutputError.
std::string ReadTextFile(const std::filesystem::path& path);

}  // namespace experiments
