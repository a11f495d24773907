#pragma once
// The files of a sweep's folder as files: their names, reading and writing
// them whole, and reading a table a row at a time.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace experiments {

// The files' names. Defined out of line: callers read them as data, rather
// than each building its own copy of the text from instructions' immediates
// (which lintian reads as words cut at odd places).
extern const char* const kStepsFile;
extern const char* const kRunsFile;
extern const char* const kExperimentFile;
extern const char* const kMetadataFile;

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
    // Whether, once Next() has said false, a line without its end was left.
    bool Torn() const { return FTorn; }

private:
    bool WholeLine(std::string& line);

    std::ifstream FIn;
    std::optional<std::string> FHeader;
    std::string FRow;
    std::uint64_t FEnd = 0;
    bool FTorn = false;
};

// The fields of a row (RFC 4180: a quoted field may hold commas and doubled
// quotes); none when a quote is out of place.
std::optional<std::vector<std::string>> CsvFields(const std::string& row);

// Reads a text file whole; throws OutputError.
std::string ReadTextFile(const std::filesystem::path& path);

// "cannot DOING PATH: " and the system's words for errno.
std::string FileProblem(const std::filesystem::path& path, const std::string& doing);

}  // namespace experiments
