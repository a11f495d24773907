#pragma once
// The summary of a growth-batch output folder: its tables checked as
// --resume checks them, its whole runs summarized (Summary.h).
#include <filesystem>
#include <string>

#include "Summary.h"

namespace experiments {

struct FolderSummary {
    std::string csv;
    std::uint64_t runsSummarized = 0, runsTotal = 0;  // of the folder's shard
    std::string partLine;  // what the folder holds when it is less than its sweep
};

// Throws UsageError for `option` when the folder is damaged or no sweep (a
// folder without metadata.json among them),
// or when `at` names a step the experiment does not record.
FolderSummary SummarizeFolder(const std::filesystem::path& folder, SummaryAt at, const std::string& option);

// The summary's file in a folder, and the record metadata.json keeps of
// it: its SHA-256 and the tables' it was made from, so that a command that
// changes the tables knows the summary for its own (and removes it) and a
// summary.csv someone else put there is kept.
inline const char* const kSummaryFile = "summary.csv";
// Writes summary.csv and its record (the folder's lock held).
void WriteSummary(const std::filesystem::path& folder, const std::string& csv);
// Removes summary.csv where it is the one the record names, unchanged;
// whether it did.
bool RemoveOwnSummary(const std::filesystem::path& folder);

}  // namespace experiments
