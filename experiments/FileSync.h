#pragma once
// Getting files to the disk, where the system differs: a file's data
// synced, a folder's entries synced, a file replaced whole so that it is
// either the old text or the new one after any crash; and files made and
// opened so that nothing is ever written through a symbolic link or other
// entry someone put at a name in the folder.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace experiments {

using FileHandle = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Flushes and syncs an open file; false when the system refuses.
bool SyncFile(std::FILE* file);
// Syncs a folder's entries (a rename in it); nothing on systems without it.
void SyncFolder(const std::filesystem::path& folder);

// A file made by this call at `path`, open for writing: whatever entry has
// that name (a stale temporary, a link) is removed first, never followed,
// and the file is created exclusively. Empty, with errno set, when the
// system refuses.
FileHandle CreateNewFile(const std::filesystem::path& path);
// An existing plain file opened to append after cutting it to `size`; a
// symbolic link at `path` is refused (ELOOP), not followed. Empty, with
// errno set, when the system refuses.
FileHandle OpenToAppend(const std::filesystem::path& path, std::uint64_t size);
// Closes the file, what its buffer holds written or not, and cuts it to
// `size` through the same open file.
void CloseAndCut(FileHandle& file, std::uint64_t size);

// Writes `text` to a new temporary file beside `path` (CreateNewFile),
// syncs it and renames it over `path`, which becomes that file whatever
// entry it was; throws OutputError.
void ReplaceFile(const std::filesystem::path& path, const std::string& text);
// The same without the syncs, for files that are made again when lost (a
// sweep's pictures).
void WriteTextFile(const std::filesystem::path& path, const std::string& text);

}  // namespace experiments
