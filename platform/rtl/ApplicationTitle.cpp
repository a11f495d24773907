#include "ApplicationTitle.h"

#include <algorithm>

#include "System.h"

namespace rtl {

std::string_view FileNameOf(std::string_view path) {
    std::size_t start = path.size();
    while (start > 0 && !system::IsPathSeparator(path[start - 1])) --start;
    return path.substr(start);
}

std::string TitleFromExecutablePath(std::string_view path) {
    std::string_view name = FileNameOf(path);
    // Leading periods mark a hidden file, not an extension: ".growth" is
    // titled "growth", where cutting at its first period would leave no
    // title at all (and the toolkit would put a name of its own in every
    // caption).
    name.remove_prefix(std::min(name.find_first_not_of('.'), name.size()));
    name = name.substr(0, name.find('.'));
    if (name.empty()) return {};
    // The first character is kept as it is, however many bytes it takes.
    std::size_t first = 1;
    while (first < name.size() && (static_cast<unsigned char>(name[first]) & 0xC0) == 0x80) ++first;
    return std::string(name.substr(0, first)) + system::LowerCase(name.substr(first));
}

}  // namespace rtl
