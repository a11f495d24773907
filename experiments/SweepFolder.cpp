#include "SweepFolder.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Sha256.h"
#include "Tables.h"

namespace experiments {

namespace fs = std::filesystem;

namespace {

std::string Problem(const fs::path& path, const std::string& doing) {
    return "cannot " + doing + " " + path.string() + ": " + std::strerror(errno);
}

// The lines of a table that end with a line end, with their byte offsets.
struct CompleteLines {
    std::vector<std::string> lines;
    std::vector<std::uint64_t> ends;  // offset after each line
};

CompleteLines LinesOf(const std::string& text) {
    CompleteLines result;
    std::size_t begin = 0;
    for (std::size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1) {
        result.lines.push_back(text.substr(begin, end - begin));
        result.ends.push_back(end + 1);
    }
    return result;
}

std::optional<std::uint64_t> RunOf(const std::string& line) {
    const std::size_t comma = line.find(',');
    if (comma == 0 || comma == std::string::npos) return std::nullopt;
    std::uint64_t run = 0;
    for (std::size_t i = 0; i < comma; ++i) {
        if (line[i] < '0' || line[i] > '9') return std::nullopt;
        run = run * 10 + static_cast<std::uint64_t>(line[i] - '0');
    }
    return run;
}

}  // namespace

void WriteTextFile(const fs::path& path, const std::string& text) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.string().c_str(), "wb"), std::fclose);
    if (!file) throw OutputError(Problem(path, "write"));
    if (std::fwrite(text.data(), 1, text.size(), file.get()) != text.size() || std::fflush(file.get()) != 0)
        throw OutputError(Problem(path, "write"));
}

std::string ReadTextFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw OutputError(Problem(path, "read"));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

SweepFolder::SweepFolder(fs::path folder, const Experiment& experiment, Shard shard, FolderMode mode)
    : FFolder(std::move(folder)) {
    FSteps.path = FFolder / kSteps;
    FRuns.path = FFolder / kRuns;
    std::error_code error;
    if (!fs::is_directory(FFolder, error)) {
        if (!fs::create_directory(FFolder, error))
            throw OutputError("cannot make the folder " + FFolder.string() + ": " + error.message());
    }
    const bool holdsSweep = fs::exists(FSteps.path) || fs::exists(FRuns.path) || fs::exists(FFolder / kExperiment) ||
                            fs::exists(FFolder / kMetadata);
    if (mode == FolderMode::Fresh && holdsSweep)
        throw UsageError("--out", FFolder.string() + " already holds a sweep (--force replaces it, --resume continues it)");
    if (mode == FolderMode::Resume && holdsSweep) {
        Resume(experiment, shard);
        OpenTable(FSteps, StepsHeader(experiment.measures), true);
        OpenTable(FRuns, RunsHeader(), true);
        return;
    }
    WriteTextFile(FFolder / kExperiment, ExperimentJson(experiment));
    fs::remove(FFolder / kMetadata, error);
    OpenTable(FSteps, StepsHeader(experiment.measures), false);
    OpenTable(FRuns, RunsHeader(), false);
}

SweepFolder::~SweepFolder() = default;

void SweepFolder::Resume(const Experiment& experiment, Shard shard) {
    const std::string given = ReadTextFile(FFolder / kExperiment);
    Experiment before;
    try {
        before = ReadExperimentJson(given, (FFolder / kExperiment).string());
    } catch (const UsageError&) {
        throw UsageError("--resume", (FFolder / kExperiment).string() + " is not an experiment this program wrote");
    }
    if (ExperimentJson(before) != ExperimentJson(experiment))
        throw UsageError("--resume", FFolder.string() + " holds another experiment (see its experiment.json)");
    if (fs::exists(FFolder / kMetadata)) {
        const auto metadata = nlohmann::json::parse(ReadTextFile(FFolder / kMetadata), nullptr, false);
        const std::string wanted = std::to_string(shard.index + 1) + "/" + std::to_string(shard.count);
        if (metadata.is_object() && metadata.contains("shard") && metadata["shard"] != wanted)
            throw UsageError("--resume", FFolder.string() + " holds shard " + metadata["shard"].dump() + ", not " + wanted);
    }
    const std::string runsHeader = RunsHeader(), stepsHeader = StepsHeader(experiment.measures);
    const std::string runs = fs::exists(FRuns.path) ? ReadTextFile(FRuns.path) : std::string();
    const std::string steps = fs::exists(FSteps.path) ? ReadTextFile(FSteps.path) : std::string();
    const CompleteLines runLines = LinesOf(runs), stepLines = LinesOf(steps);
    auto headerOk = [](const CompleteLines& lines, const std::string& header) {
        return lines.lines.empty() || lines.lines[0] + "\n" == header;
    };
    if (!headerOk(runLines, runsHeader) || !headerOk(stepLines, stepsHeader))
        throw UsageError("--resume", FFolder.string() + "'s tables do not have this experiment's columns");
    // runs.csv decides: the runs it holds whole, in the shard's order.
    std::uint64_t done = 0;
    FRuns.size = runLines.lines.empty() ? 0 : runLines.ends[0];
    for (std::size_t i = 1; i < runLines.lines.size(); ++i) {
        if (RunOf(runLines.lines[i]) != shard.Run(done)) break;
        ++done;
        FRuns.size = runLines.ends[i];
    }
    FSteps.size = stepLines.lines.empty() ? 0 : stepLines.ends[0];
    for (std::size_t i = 1; i < stepLines.lines.size(); ++i) {
        const auto run = RunOf(stepLines.lines[i]);
        if (!run || done == 0 || *run > shard.Run(done - 1)) break;
        FSteps.size = stepLines.ends[i];
    }
    FRunsDone = done;
}

void SweepFolder::OpenTable(Table& table, const std::string& header, bool keep) {
    std::error_code error;
    if (keep && fs::exists(table.path) && table.size > 0) {
        fs::resize_file(table.path, table.size, error);
        if (error) throw OutputError("cannot cut " + table.path.string() + " back: " + error.message());
        table.file.reset(std::fopen(table.path.string().c_str(), "ab"));
        if (!table.file) throw OutputError(Problem(table.path, "write"));
        return;
    }
    table.file.reset(std::fopen(table.path.string().c_str(), "wb"));
    if (!table.file) throw OutputError(Problem(table.path, "write"));
    if (std::fwrite(header.data(), 1, header.size(), table.file.get()) != header.size() || std::fflush(table.file.get()) != 0)
        throw OutputError(Problem(table.path, "write"));
    table.size = header.size();
}

void SweepFolder::Write(const RunRows& rows) {
    auto append = [](Table& table, const std::string& text) {
        return std::fwrite(text.data(), 1, text.size(), table.file.get()) == text.size() && std::fflush(table.file.get()) == 0;
    };
    if (!append(FSteps, rows.steps) || !append(FRuns, rows.runRow)) {
        const std::string problem = std::strerror(errno);
        // Back to the last complete run, so that the tables stay valid.
        for (Table* table : {&FSteps, &FRuns}) {
            table->file.reset();
            std::error_code ignored;
            fs::resize_file(table->path, table->size, ignored);
        }
        throw OutputError("cannot write the tables in " + FFolder.string() + ": " + problem);
    }
    FSteps.size += rows.steps.size();
    FRuns.size += rows.runRow.size();
    ++FRunsDone;
}

void SweepFolder::WriteMetadata(nlohmann::ordered_json metadata) {
    metadata["runs_done"] = FRunsDone;
    nlohmann::ordered_json tables;
    for (const Table* table : {&FSteps, &FRuns}) {
        std::string digest;
        try {
            digest = Sha256OfFile(table->path.string());
        } catch (const std::runtime_error& error) {
            throw OutputError(error.what());
        }
        tables[table->path.filename().string()] = {{"bytes", table->size}, {"sha256", digest}};
    }
    metadata["tables"] = tables;
    WriteTextFile(FFolder / kMetadata, metadata.dump(2) + "\n");
}

}  // namespace experiments
