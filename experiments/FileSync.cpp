/*
 * Writes whole files through a temporary that is renamed over the target, and opens, closes and
 * cuts files that grow by appending. The functions that return a FileHandle signal failure by an
 * empty one, and the writers of whole texts throw OutputError.
 */
#include "FileSync.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "TableFiles.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace experiments {

namespace fs = std::filesystem;

// The flush must come first: the system can only sync bytes that have left the stdio buffer.
bool SyncFile(std::FILE* file) {
    if (std::fflush(file) != 0) return false;
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

// A rename is recorded in the folder, which syncing the file does not cover. Failures are passed
// over.
void SyncFolder(const fs::path& folder) {
#ifndef _WIN32
    const int descriptor = open(folder.string().c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0) return;
    fsync(descriptor);
    close(descriptor);
#else
    (void)folder;
#endif
}

FileHandle CreateNewFile(const fs::path& path) {
    FileHandle file(nullptr, std::fclose);
    std::error_code error;
    // remove() takes the entry itself away, a link and not its target.
    fs::remove(path, error);
    // A path that did not exist is no error here.
    if (error) {
        errno = error.value();
        return file;
    }
#ifdef _WIN32
    const int descriptor = _wopen(path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (descriptor < 0) return file;
    file.reset(_fdopen(descriptor, "wb"));
    if (!file) _close(descriptor);
#else
    // O_EXCL: an entry that appeared since is refused, a link included.
    const int descriptor = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0) return file;
    // From here the FILE owns the descriptor and closes it; only a failed fdopen leaves that to
    // us.
    file.reset(fdopen(descriptor, "wb"));
    if (!file) close(descriptor);
#endif
    return file;
}

// Opens an existing file and cuts it to size first: with size 100, a file of 130 bytes loses its
// last 30.
FileHandle OpenToAppend(const fs::path& path, std::uint64_t size) {
    FileHandle file(nullptr, std::fclose);
#ifdef _WIN32
    std::error_code error;
    if (fs::is_symlink(path, error)) {
        errno = ELOOP;
        return file;
    }
    const int descriptor = _wopen(path.c_str(), _O_WRONLY | _O_APPEND | _O_BINARY);
    if (descriptor < 0) return file;
    if (_chsize_s(descriptor, static_cast<long long>(size)) != 0) {
        _close(descriptor);
        return file;
    }
    file.reset(_fdopen(descriptor, "ab"));
    if (!file) _close(descriptor);
#else
    // O_NONBLOCK keeps the open from waiting on a pipe without a reader.
    const int descriptor = open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return file;
    if (ftruncate(descriptor, static_cast<off_t>(size)) != 0) {
        // close() may overwrite errno.
        const int problem = errno;
        close(descriptor);
        errno = problem;
        return file;
    }
    file.reset(fdopen(descriptor, "ab"));
    if (!file) close(descriptor);
#endif
    return file;
}

void CloseAndCut(FileHandle& file, std::uint64_t size) {
    if (!file) return;
#ifdef _WIN32
    const int descriptor = _dup(_fileno(file.get()));
    file.reset();
    if (descriptor < 0) return;
    _chsize_s(descriptor, static_cast<long long>(size));
    _close(descriptor);
#else
    // Closing flushes buffered bytes into the file, so the cut must follow it, through a second
    // descriptor that outlives the handle.
    const int descriptor = dup(fileno(file.get()));
    file.reset();
    if (descriptor < 0) return;
    [[maybe_unused]] const int cut = ftruncate(descriptor, static_cast<off_t>(size));
    close(descriptor);
#endif
}

namespace {

void WriteThroughTemporary(const fs::path& path, const std::string& text, bool sync) {
    fs::path temporary = path;
    // In the target's own folder, so the rename stays within one file system.
    temporary += ".new";
    {
        FileHandle file = CreateNewFile(temporary);
        if (!file || std::fwrite(text.data(), 1, text.size(), file.get()) != text.size() ||
            (sync ? !SyncFile(file.get()) : std::fflush(file.get()) != 0)) {
            // Read before closing and removing, which may change errno.
            const std::string problem = std::strerror(errno);
            // Ours only if it was made: a refused creation leaves the entry.
            const bool made = static_cast<bool>(file);
            file.reset();
            std::error_code ignored;
            if (made) fs::remove(temporary, ignored);
            throw OutputError("cannot write " + path.string() + ": " + problem);
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) throw OutputError("cannot write " + path.string() + ": " + error.message());
    // A bare file name has an empty parent, meaning the current folder.
    if (sync) SyncFolder(path.parent_path().empty() ? fs::path(".") : path.parent_path());
}

}  // namespace

void ReplaceFile(const fs::path& path, const std::string& text) { WriteThroughTemporary(path, text, true); }

// Flushes without syncing: quicker, but a power failure may lose the text.
void WriteTextFile(const fs::path& path, const std::string& text) { WriteThroughTemporary(path, text, false); }

}  // namespace experiments
