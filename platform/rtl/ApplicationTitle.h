#pragma once
#include <string>
#include <string_view>

namespace rtl {

// The title derived from an executable's path: the part after the last
// folder separator (a slash; on Windows a backslash too), without leading periods, cut at its first period, every character
// after the first in lower case (GRID.V2 gives Grid, .growth gives growth).
std::string TitleFromExecutablePath(std::string_view path);

// The path of the running executable file, or empty when it cannot be read.
std::string ExecutablePath();

// The file name of a path, without its folders.
std::string_view FileNameOf(std::string_view path);

}  // namespace rtl
