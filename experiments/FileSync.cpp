#include "FileSync.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "TableFiles.h"

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace experiments {

bool SyncFile(std::FILE* file) {
    if (std::fflush(file) != 0) return false;
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

void SyncFolder(const std::filesystem::path& folder) {
#ifndef _WIN32
    const int descriptor = open(folder.string().c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0) return;
    fsync(descriptor);
    close(descriptor);
#else
    (void)folder;
#endif
}

void ReplaceFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::path temporary = path;
    temporary += ".new";
    {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(temporary.string().c_str(), "wb"), std::fclose);
        if (!file || std::fwrite(text.data(), 1, text.size(), file.get()) != text.size() || !SyncFile(file.get())) {
            const std::string problem = std::strerror(errno);
            file.reset();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw OutputError("cannot write " + path.string() + ": " + problem);
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) throw OutputError("cannot write " + path.string() + ": " + error.message());
    SyncFolder(path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path());
}

}  // namespace experiments
