#pragma once
// Getting files to the disk, where the system differs: a file's data
// synced, a folder's entries synced, and a file replaced whole so that it
// is either the old text or the new one after any crash.
#include <cstdio>
#include <filesystem>
#include <string>

namespace experiments {

// Flushes and syncs an open file; false when the system refuses.
bool SyncFile(std::FILE* file);
// Syncs a folder's entries (a rename in it); nothing on systems without it.
void SyncFolder(const std::filesystem::path& folder);
// Writes `text` to a temporary file beside `path`, syncs it and renames it
// over `path`; throws OutputError.
void ReplaceFile(const std::filesystem::path& path, const std::string& text);

}  // namespace experiments
