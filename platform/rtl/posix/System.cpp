/*
 * Answers the library's questions about paths, code addresses and locales through /proc, the
 * environment, the dynamic loader and POSIX locale objects. Locales are opened as objects of their
 * own, so the process-wide locale stays as it is; LowerCase switches the calling thread's locale
 * and puts it back before returning. A failed lookup is reported in the return value, as an empty
 * string, none or null.
 */
#include "../System.h"

#include <climits>
#include <dlfcn.h>
#include <cstdlib>
#include <cwctype>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include "../ApplicationTitle.h"
#include "../CodeLocation.h"
#include "../FormatSettings.h"
#include "../TextToFloat.h"

namespace rtl {

namespace {

// Opened on the first call and kept for the life of the process. It is null where the system has
// no C.UTF-8, and LowerCase then lowers ASCII letters only.
locale_t Utf8Locale() {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return utf8;
}

}  // namespace

std::string ExecutablePath() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink writes no terminating zero, so the returned length bounds the text; -1 gives an
    // empty path.
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

std::string UserNumericLocaleName() {
    // The order is POSIX precedence, and an empty variable counts as unset: LC_ALL="" with
    // LC_NUMERIC="de_DE.UTF-8" gives "de_DE.UTF-8".
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return "C";
}

std::optional<CodeLocation> LocateCode(const void* address) {
    Dl_info info{}, program{};
    if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fbase == nullptr) return std::nullopt;
    // This function is linked into the program, so its module is the program.
    dladdr(reinterpret_cast<const void*>(&LocateCode), &program);
    CodeLocation location;
    location.inProgram = info.dli_fbase == program.dli_fbase;
    location.moduleFile = location.inProgram || info.dli_fname == nullptr ? ExecutablePath() : info.dli_fname;
    // Counted from the module's load base, so the offset stays the same when the module is loaded
    // elsewhere.
    location.offset = reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
    return location;
}

void* FindExportedFunction(const char* name) { return dlsym(RTLD_DEFAULT, name); }

namespace system {

std::string LowerCase(std::string_view text) {
    const locale_t utf8 = Utf8Locale();
    // mbrtowc and wcrtomb take no locale argument and read the thread's. A null previous also
    // records that nothing was switched, which both the loop and the restoring step test.
    const locale_t previous = utf8 != static_cast<locale_t>(nullptr) ? uselocale(utf8) : static_cast<locale_t>(nullptr);
    std::string out;
    mbstate_t state{};
    for (std::size_t i = 0; i < text.size();) {
        wchar_t wide = 0;
        const std::size_t length = mbrtowc(&wide, text.data() + i, text.size() - i, &state);
        char buffer[MB_LEN_MAX];
        mbstate_t outState{};
        // mbrtowc reports invalid and incomplete input as (size_t)-1 and -2, both larger than the
        // bytes left, so one comparison catches them. Length 0 is a zero character, which is
        // copied as a byte below.
        const std::size_t written = length == 0 || length > text.size() - i || previous == static_cast<locale_t>(nullptr)
                                        ? static_cast<std::size_t>(-1)
                                        : wcrtomb(buffer, static_cast<wchar_t>(towlower_l(static_cast<wint_t>(wide), utf8)), &outState);
        if (written == static_cast<std::size_t>(-1)) {
            const char c = text[i];
            out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            // The conversion state is unspecified after an error, so it starts afresh at the next
            // byte: C3 41 becomes C3 61.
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

std::optional<std::string> DecimalSymbolOfLocale(const std::string& localeName) {
    const locale_t locale = newlocale(LC_NUMERIC_MASK, localeName.c_str(), static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return std::nullopt;
    std::string symbol;
    // The radix text belongs to the locale, so it is copied before freelocale.
    if (const char* radix = nl_langinfo_l(RADIXCHAR, locale); radix != nullptr) symbol = radix;
    freelocale(locale);
    return symbol;
}

}  // namespace system
}  // namespace rtl
