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

}  // namespace experiments
