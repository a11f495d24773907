#pragma once
// Joins the folders of the shards of one sweep (each run with --shard K/N,
// all N of them, complete) into the folder of the whole sweep: the same
// bytes as the sweep run at once. Reads the shards row by row, so memory
// does not grow with their size.
#include <filesystem>
#include <vector>

#include "SweepFolder.h"

namespace experiments {

// Throws UsageError when the folders are not the complete shards of one
// sweep, OutputError when a file cannot be read or written.
void MergeShards(const std::filesystem::path& out, const std::vector<std::filesystem::path>& shards, FolderMode mode,
                        const nlohmann::ordered_json& metadata);

}  // namespace experiments
