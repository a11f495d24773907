/*
 * Keeps a sweep's folder such that its tables can be continued after any complete run. The
 * constructor either starts the files anew or lets Resume find how much of the tables still
 * counts, and OpenTable then cuts them to that size and opens them for appending. Each table
 * carries its size and a running digest, which move on only when a run's rows are in both tables.
 * Write relies on these sizes to undo a failed write, and WriteMetadata reports them without
 * reading the tables again.
 */
#include "SweepFolder.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Tables.h"

namespace experiments {

namespace fs = std::filesystem;

namespace {

// Reads errno, so it has to be called before anything else can change it.
std::string Problem(const fs::path& path, const std::string& doing) {
    return "cannot " + doing + " " + path.string() + ": " + std::strerror(errno);
}

}  // namespace

void WriteTextFile(const fs::path& path, const std::string& text) {
    // Binary mode keeps line ends as they are on Windows, so sizes and digests match the text in
    // memory. The pointer closes the file on the throwing paths too.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.string().c_str(), "wb"), std::fclose);
    if (!file) throw OutputError(Problem(path, "write"));
    // The flush brings out errors such as a full disk here; the result of the closing fclose is
    // not looked at.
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

TableReader::TableReader(const fs::path& path) : FIn(path, std::ios::binary) {
    if (!FIn) throw OutputError(Problem(path, "read"));
    std::string first;
    // Without a whole first line the header stays empty, and Next then gives no rows.
    if (WholeLine(first)) FHeader = std::move(first);
}

bool TableReader::WholeLine(std::string& line) {
    // getline stops at the end of the file as at a line end: only a line
    // after which the file goes on ended with one.
    if (!std::getline(FIn, line) || FIn.eof()) return false;
    // The 1 is the line end that getline took off: "ab" and its line end move the offset by 3.
    FEnd += line.size() + 1;
    return true;
}

bool TableReader::Next() { return FHeader && WholeLine(FRow); }

// The digits must be followed by a comma: "12,0.5" gives 12, while "12" and ",5" give none.
std::optional<std::uint64_t> TableReader::Run() const {
    std::uint64_t run = 0;
    std::size_t i = 0;
    for (; i < FRow.size() && FRow[i] >= '0' && FRow[i] <= '9'; ++i) run = run * 10 + static_cast<std::uint64_t>(FRow[i] - '0');
    if (i == 0 || i >= FRow.size() || FRow[i] != ',') return std::nullopt;
    return run;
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
    // One of the four files is enough to count as a sweep, so that a folder left half made is not
    // overwritten unasked.
    const bool holdsSweep = fs::exists(FSteps.path) || fs::exists(FRuns.path) || fs::exists(FFolder / kExperiment) ||
                            fs::exists(FFolder / kMetadata);
    if (mode == FolderMode::Fresh && holdsSweep)
        throw UsageError("--out", FFolder.string() + " already holds a sweep (--force replaces it, --resume continues it)");
    if (mode == FolderMode::Resume && holdsSweep) {
        // Resume comes first, because it sets the sizes to which OpenTable cuts the files. A
        // folder without a sweep skips this branch and is started like a fresh one.
        Resume(experiment, shard);
        OpenTable(FSteps, StepsHeader(experiment.measures), true);
        OpenTable(FRuns, RunsHeader(), true);
        return;
    }
    WriteTextFile(FFolder / kExperiment, ExperimentJson(experiment));
    // The old metadata would describe tables that are about to be emptied. The error is ignored,
    // as there may be no such file.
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
    // Both sides are written out by the same function, so spacing in the stored file makes no
    // difference.
    if (ExperimentJson(before) != ExperimentJson(experiment))
        throw UsageError("--resume", FFolder.string() + " holds another experiment (see its experiment.json)");
    if (fs::exists(FFolder / kMetadata)) {
        // With these arguments a text that is no JSON gives a value that is not an object instead
        // of an exception, and the shard check is passed over.
        const auto metadata = nlohmann::json::parse(ReadTextFile(FFolder / kMetadata), nullptr, false);
        // The index counts from 0 but the label from 1: shard 0 of 4 is "1/4".
        const std::string wanted = std::to_string(shard.index + 1) + "/" + std::to_string(shard.count);
        if (metadata.is_object() && metadata.contains("shard") && metadata["shard"] != wanted)
            throw UsageError("--resume", FFolder.string() + " holds shard " + metadata["shard"].dump() + ", not " + wanted);
    }
    // What each table keeps: its header and the rows `keep` accepts, up to
    // the first it refuses; they go into its digest. A table without a whole
    // line keeps nothing and is made anew.
    auto keepRows = [&](Table& table, const std::string& header, auto&& keep) {
        // Returning here leaves the size 0, which tells OpenTable to make the table anew.
        if (!fs::exists(table.path)) return;
        TableReader reader(table.path);
        if (!reader.Header()) return;
        if (*reader.Header() + "\n" != header)
            throw UsageError("--resume", FFolder.string() + "'s tables do not have this experiment's columns");
        table.digest.Add(header);
        table.size = reader.End();
        while (reader.Next() && keep(reader.Run())) {
            table.digest.Add(reader.Row());
            table.digest.Add("\n");
            // Taken only after `keep` has accepted the row: the reader's offset is already past a
            // refused row, while the size must stay before it.
            table.size = reader.End();
        }
    };
    // runs.csv decides: the runs it holds whole, in the shard's order; then
    // steps.csv keeps the rows of those runs.
    std::uint64_t done = 0;
    // For index 1 of 4 the runs must be 1, 5, 9 and so on. If the table holds 1, 5, 13, two runs
    // count and the rest is cut.
    keepRows(FRuns, RunsHeader(), [&](std::optional<std::uint64_t> run) {
        if (run != shard.Run(done)) return false;
        ++done;
        return true;
    });
    // Must come after runs.csv has been counted. With runs 1 and 5 done, rows up to run 5 stay and
    // those of run 9 go. When done is 0, the check also keeps done - 1 from wrapping round.
    keepRows(FSteps, StepsHeader(experiment.measures),
             [&](std::optional<std::uint64_t> run) { return run && done > 0 && *run <= shard.Run(done - 1); });
    FRunsDone = done;
}

void SweepFolder::OpenTable(Table& table, const std::string& header, bool keep) {
    std::error_code error;
    if (keep && fs::exists(table.path) && table.size > 0) {
        // Cut before opening, so that appended rows follow directly on the last complete run. The
        // digest already covers just these bytes.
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
    // Starts over, so that the digest covers nothing but the header just written.
    table.digest = Sha256();
    table.digest.Add(header);
}

// Needs rows made with StepsAs::Text, since the number form is not looked at here.
void SweepFolder::Write(const RunRows& rows) {
    auto append = [](Table& table, const std::string& text) {
        return std::fwrite(text.data(), 1, text.size(), table.file.get()) == text.size() && std::fflush(table.file.get()) == 0;
    };
    // The steps go first, because a run counts as done by its row in runs.csv. If the program ends
    // between the two writes, Resume cuts the surplus steps.
    if (!append(FSteps, rows.steps) || !append(FRuns, rows.runRow)) {
        // Saved now, since closing and cutting the files may change errno.
        const std::string problem = std::strerror(errno);
        // Back to the last complete run, so that the tables stay valid.
        for (Table* table : {&FSteps, &FRuns}) {
            // Closed before the cut, so that bytes still buffered cannot land after it. Both files
            // stay closed, so no further Write may follow the exception.
            table->file.reset();
            std::error_code ignored;
            fs::resize_file(table->path, table->size, ignored);
        }
        throw OutputError("cannot write the tables in " + FFolder.string() + ": " + problem);
    }
    // Reached only when both writes succeeded; until then the sizes mark where to cut back.
    FSteps.size += rows.steps.size();
    FSteps.digest.Add(rows.steps);
    FRuns.size += rows.runRow.size();
    FRuns.digest.Add(rows.runRow);
    ++FRunsDone;
}

void SweepFolder::WriteMetadata(nlohmann::ordered_json metadata) {
    metadata["runs_done"] = FRunsDone;
    nlohmann::ordered_json tables;
    // HexDigest uses up its object, so a copy is finished and the table's own digest can take
    // further runs.
    for (const Table* table : {&FSteps, &FRuns})
        tables[table->path.filename().string()] = {{"bytes", table->size}, {"sha256", Sha256(table->digest).HexDigest()}};
    metadata["tables"] = tables;
    WriteTextFile(FFolder / kMetadata, metadata.dump(2) + "\n");
}

}  // namespace experiments
