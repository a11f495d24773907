#include "ApplicationTitle.h"

#include <algorithm>
#include <climits>
#include <cwctype>
#include <locale.h>
#include <unistd.h>

namespace rtl {

namespace {

locale_t Utf8Locale() {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return utf8;
}

// Lower-cases UTF-8 text character by character, whatever the process's
// locale is; bytes that are not valid UTF-8 are kept, ASCII letters lowered.
std::string Utf8ToLower(std::string_view text) {
    const locale_t utf8 = Utf8Locale();
    const locale_t previous = utf8 != static_cast<locale_t>(nullptr) ? uselocale(utf8) : static_cast<locale_t>(nullptr);
    std::string out;
    mbstate_t state{};
    for (std::size_t i = 0; i < text.size();) {
        wchar_t wide = 0;
        const std::size_t length = mbrtowc(&wide, text.data() + i, text.size() - i, &state);
        char buffer[MB_LEN_MAX];
        mbstate_t outState{};
        const std::size_t written = length == 0 || length > text.size() - i || previous == static_cast<locale_t>(nullptr)
                                        ? static_cast<std::size_t>(-1)
                                        : wcrtomb(buffer, static_cast<wchar_t>(towlower_l(static_cast<wint_t>(wide), utf8)), &outState);
        if (written == static_cast<std::size_t>(-1)) {
            const char c = text[i];
            out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            state = {};
            ++i;
            continue;
        }
        out.append(buffer, written);
        i += length;
    }
    if (previous != static_cast<locale_t>(nullptr)) uselocale(previous);
    return out;
}

}  // namespace

std::string_view FileNameOf(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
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
    return std::string(name.substr(0, first)) + Utf8ToLower(name.substr(first));
}

std::string ExecutablePath() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace rtl
