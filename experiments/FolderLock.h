#pragma once
// One writer at a time in a folder: every command that writes into an
// output folder first takes the folder's lock, a file writer.lock in it
// held open with an exclusive lock of the system's (flock, LockFileEx),
// which the system releases when the holder ends, however it ends. The
// file stays; it holds the process id of its last holder, for the message
// a second writer gets. Readers take no lock.
#include <filesystem>
#include <string>

#include "TableFiles.h"

namespace experiments {

// Another process holds the folder's lock.
class FolderBusy : public OutputError {
public:
    using OutputError::OutputError;
};

class FolderLock {
public:
    static inline const char* const kFile = "writer.lock";

    // Takes the lock of `folder`, which exists, or throws FolderBusy naming
    // the holder's process id; OutputError when the lock file cannot be
    // made or is no plain file (a symbolic link is never followed).
    explicit FolderLock(const std::filesystem::path& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
#ifdef _WIN32
    void* FHandle;
#else
    int FDescriptor;
#endif
};

}  // namespace experiments
