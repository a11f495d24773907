#include "TableFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

namespace experiments {

namespace fs = std::filesystem;

const char* const kStepsFile = "steps.csv";
const char* const kRunsFile = "runs.csv";
const char* const kExperimentFile = "experiment.json";
const char* const kMetadataFile = "metadata.json";

std::string FileProblem(const fs::path& path, const std::string& doing) {
    return "cannot " + doing + " " + path.string() + ": " + std::strerror(errno);
}

namespace {

// A FIFO or a device at a table's or a record's name would make a reader
// wait for ever, or read without end: only plain files are read.
void RequirePlainFile(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (!error && fs::exists(status) && !fs::is_regular_file(status))
        throw OutputError("cannot read " + path.string() + ": it is no plain file");
}

}  // namespace

std::string ReadTextFile(const fs::path& path) {
    RequirePlainFile(path);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw OutputError(FileProblem(path, "read"));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TableReader::TableReader(const fs::path& path) : FIn((RequirePlainFile(path), path), std::ios::binary) {
    if (!FIn) throw OutputError(FileProblem(path, "read"));
    std::string first;
    if (WholeLine(first)) FHeader = std::move(first);
}

bool TableReader::WholeLine(std::string& line) {
    // getline stops at the end of the file as at a line end: only a line
    // after which the file goes on ended with one.
    if (!std::getline(FIn, line)) return false;
    if (FIn.eof()) {
        FTorn = !line.empty();
        return false;
    }
    FEnd += line.size() + 1;
    return true;
}

bool TableReader::Next() { return FHeader && WholeLine(FRow); }

std::optional<std::uint64_t> TableReader::Run() const {
    std::uint64_t run = 0;
    std::size_t i = 0;
    for (; i < FRow.size() && FRow[i] >= '0' && FRow[i] <= '9'; ++i) run = run * 10 + static_cast<std::uint64_t>(FRow[i] - '0');
    if (i == 0 || i >= FRow.size() || FRow[i] != ',') return std::nullopt;
    return run;
}

std::optional<std::vector<std::string>> CsvFields(const std::string& row) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const char c = row[i];
        if (quoted) {
            if (c != '"') fields.back() += c;
            else if (i + 1 < row.size() && row[i + 1] == '"') fields.back() += row[++i];
            else quoted = false;
        } else if (c == ',') {
            fields.emplace_back();
        } else if (c == '"' && fields.back().empty()) {
            quoted = true;
        } else {
            fields.back() += c;
        }
    }
    if (quoted) return std::nullopt;
    return fields;
}

}  // namespace experiments
