/*
 * Turns a sweep folder's checked tables into one summary text and ties the file that holds it to
 * metadata.json. SummarizeFolder only reads: it feeds a Summary the finished runs first, then the
 * step rows within the checked bytes. WriteSummary stores the text with its SHA-256, and
 * RemoveOwnSummary deletes the file only while that digest still matches.
 */
#include "FolderSummary.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>

#include "FileSync.h"
#include "Sha256.h"
#include "SweepRecord.h"
#include "TableFiles.h"

namespace experiments {

namespace {

// The numbers of a steps.csv row, which CheckTables has found well formed.
std::vector<double> Numbers(const std::string& row) {
    std::vector<double> numbers;
    const char* at = row.data();
    const char* const end = row.data() + row.size();
    while (at < end) {
        double value = 0;
        const auto read = std::from_chars(at, end, value);
        // A field that gives no double becomes NaN instead of being dropped, so later columns keep
        // their index: "1,,3" yields 1, NaN, 3.
        numbers.push_back(read.ec == std::errc{} ? value : std::numeric_limits<double>::quiet_NaN());
        at = std::find(read.ptr, end, ',');
        if (at == end) break;
        ++at;
    }
    return numbers;
}

}  // namespace

FolderSummary SummarizeFolder(const std::filesystem::path& folder, SummaryAt at, const std::string& option) {
    const CheckedSweep sweep = ReadCheckedSweep(folder, option);
    const Experiment& e = sweep.experiment;
    const CheckedTables& checked = sweep.tables;
    if (at.step) {
        const std::vector<std::int64_t> recorded = RecordedSteps(e, e.steps);
        if (std::find(recorded.begin(), recorded.end(), *at.step) == recorded.end())
            throw UsageError(option, "step " + std::to_string(*at.step) + " is not one the sweep records (0 to " +
                                         std::to_string(e.steps) + ", every " + std::to_string(e.every) + ")");
    }
    std::vector<std::string> measures;
    for (std::string_view name : e.measures.Names()) measures.emplace_back(name);
    Summary summary(measures, at);

    TableReader runs(folder / kRunsFile);
    // The count is tested before Next, so rows after the last finished run are not even read.
    for (std::uint64_t k = 0; k < checked.runsDone && runs.Next(); ++k) {
        const auto fields = *CsvFields(runs.Row());
        double alpha = 0;
        std::from_chars(fields[2].data(), fields[2].data() + fields[2].size(), alpha);
        summary.AddRun(std::stoull(fields[0]), alpha, std::stoi(fields[3]), std::stoi(fields[4]), RunEndOf(fields[7]),
                       std::stoll(fields[6]));
    }
    TableReader steps(folder / kStepsFile);
    // Rows that end beyond the checked bytes belong to no finished check and are left out.
    while (steps.Next() && steps.End() <= checked.stepsBytes) {
        const std::vector<double> row = Numbers(steps.Row());
        // The measures start at column 6 and are passed as a pointer into this row, which lives
        // for one iteration only.
        summary.AddStep(static_cast<std::uint64_t>(row[0]), static_cast<std::int64_t>(row[5]), row.data() + 6);
    }
    return {summary.Csv(), checked.runsDone, sweep.ShardRuns(), sweep.PartLine(folder)};
}

void WriteSummary(const std::filesystem::path& folder, const std::string& csv) {
    // The summary goes first: after a crash before the second replacement, the old record's digest
    // does not fit a changed text, so RemoveOwnSummary leaves that file alone.
    ReplaceFile(folder / kSummaryFile, csv);
    const std::filesystem::path metadataPath = folder / kMetadataFile;
    nlohmann::ordered_json metadata = nlohmann::ordered_json::parse(ReadTextFile(metadataPath));
    metadata["summary"] = {{"file", kSummaryFile}, {"sha256", Sha256::HexDigestOf(csv)}, {"tables", metadata["tables"]}};
    ReplaceFile(metadataPath, metadata.dump(2) + "\n");
}

bool RemoveOwnSummary(const std::filesystem::path& folder) {
    std::error_code error;
    const std::filesystem::path path = folder / kSummaryFile;
    // symlink_status looks at the entry itself, so a symbolic link counts as no regular file and
    // stays.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error)) ||
        !std::filesystem::exists(folder / kMetadataFile, error))
        return false;
    try {
        // With exceptions off, malformed JSON gives a discarded value, which fails is_object.
        const auto metadata = nlohmann::json::parse(ReadTextFile(folder / kMetadataFile), nullptr, false);
        if (!metadata.is_object() || !metadata.contains("summary") || !metadata["summary"].is_object() ||
            !metadata["summary"].contains("sha256") || metadata["summary"]["sha256"] != Sha256::HexDigestOf(ReadTextFile(path)))
            return false;
    } catch (const OutputError&) {
        return false;
    }
    return std::filesystem::remove(path, error);
}

}  // namespace experiments
