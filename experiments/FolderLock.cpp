#include "FolderLock.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace experiments {

namespace {

// The holder's process id as the lock file holds it, for the message: the
// digits it begins with, or nothing (a holder between taking the lock and
// writing its id).
std::string HolderOf(const char* text, std::size_t size) {
    std::string digits;
    for (std::size_t i = 0; i < size && i < 20 && text[i] >= '0' && text[i] <= '9'; ++i) digits += text[i];
    return digits;
}

// The holder's id, read(text, size) giving the file's first bytes: a
// holder writes it just after it takes the lock, so an empty file is read
// again for a few milliseconds.
template <class Read>
std::string HolderWhenWritten(Read&& read) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        char text[32] = {};
        const std::string holder = HolderOf(text, read(text, sizeof text));
        if (!holder.empty()) return holder;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {};
}

std::string BusyMessage(const std::filesystem::path& folder, const std::string& holder) {
    return folder.string() + " is being written by " + (holder.empty() ? std::string("another process") : "process " + holder) +
           "; only one command at a time writes a folder (try again when it has ended)";
}

std::string OwnId() {
#ifdef _WIN32
    return std::to_string(GetCurrentProcessId()) + "\n";
#else
    return std::to_string(getpid()) + "\n";
#endif
}

}  // namespace

#ifdef _WIN32

FolderLock::FolderLock(const std::filesystem::path& folder) {
    const std::filesystem::path path = folder / kFile;
    // Opening the entry itself, never what a link at its name points to.
    FHandle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (FHandle == INVALID_HANDLE_VALUE)
        throw OutputError("cannot make " + path.string() + ": the system refused (error " + std::to_string(GetLastError()) + ")");
    if (GetFileType(FHandle) != FILE_TYPE_DISK) {
        CloseHandle(FHandle);
        throw OutputError(path.string() + " is no plain file; remove it");
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(FHandle, &information) &&
        (information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        CloseHandle(FHandle);
        throw OutputError(path.string() + " is no plain file; remove it");
    }
    // A byte far past the id is locked, so that the id stays readable.
    OVERLAPPED at{};
    at.OffsetHigh = 0x40000000;
    if (!LockFileEx(FHandle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const std::string holder = HolderWhenWritten([&](char* text, std::size_t size) {
            OVERLAPPED start{};
            DWORD read = 0;
            return ReadFile(FHandle, text, static_cast<DWORD>(size), &read, &start) ? static_cast<std::size_t>(read) : 0;
        });
        CloseHandle(FHandle);
        throw FolderBusy(BusyMessage(folder, holder));
    }
    const std::string id = OwnId();
    DWORD written = 0;
    SetFilePointer(FHandle, 0, nullptr, FILE_BEGIN);
    SetEndOfFile(FHandle);
    WriteFile(FHandle, id.data(), static_cast<DWORD>(id.size()), &written, nullptr);
}

FolderLock::~FolderLock() { CloseHandle(FHandle); }

#else

FolderLock::FolderLock(const std::filesystem::path& folder) {
    const std::filesystem::path path = folder / kFile;
    // O_NOFOLLOW: a link planted at the name is refused, never followed;
    // O_NONBLOCK: a FIFO there does not wait for a writer.
    FDescriptor = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (FDescriptor < 0) {
        if (errno == ELOOP) throw OutputError(path.string() + " is a symbolic link; remove it");
        throw OutputError(FileProblem(path, "make"));
    }
    struct stat status {};
    if (fstat(FDescriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(FDescriptor);
        throw OutputError(path.string() + " is no plain file; remove it");
    }
    if (flock(FDescriptor, LOCK_EX | LOCK_NB) != 0) {
        const int problem = errno;
        if (problem != EWOULDBLOCK) {
            close(FDescriptor);
            errno = problem;
            throw OutputError(FileProblem(path, "lock"));
        }
        const std::string holder = HolderWhenWritten([&](char* text, std::size_t size) {
            const ssize_t read = pread(FDescriptor, text, size, 0);
            return read > 0 ? static_cast<std::size_t>(read) : 0;
        });
        close(FDescriptor);
        throw FolderBusy(BusyMessage(folder, holder));
    }
    // The id is for messages only: a failure to write it changes nothing.
    const std::string id = OwnId();
    [[maybe_unused]] const bool written =
        ftruncate(FDescriptor, 0) == 0 && pwrite(FDescriptor, id.data(), id.size(), 0) == static_cast<ssize_t>(id.size());
}

FolderLock::~FolderLock() { close(FDescriptor); }

#endif

}  // namespace experiments
