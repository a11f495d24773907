/*
 * Answers the library's questions about paths, code addresses and locales through the Windows API.
 * Paths and locale names cross that boundary as UTF-16: Widened converts what goes in and Narrowed
 * what comes out, so callers see UTF-8 only. A failed lookup is reported in the return value, as
 * an empty string, none or null.
 */
#include "../System.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "../ApplicationTitle.h"
#include "../CodeLocation.h"
#include "../FormatSettings.h"
#include "WideText.h"

namespace rtl {

namespace {

// The length of the valid UTF-8 sequence at the start of text, or 0.
std::size_t ValidUtf8Prefix(std::string_view text) {
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                           static_cast<int>(std::min<std::size_t>(text.size(), 4)), nullptr, 0);
    if (length <= 0) return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    // The high bits of the lead byte give the length: 0xC3 & 0xE0 is 0xC0, so 2 bytes.
    return lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
}

}  // namespace

std::string ExecutablePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        // A path that does not fit is cut and the full buffer size returned, so only a smaller
        // length proves the path whole. Otherwise the buffer doubles, from 260 to 520 and on.
        if (length < buffer.size()) return Narrowed(std::wstring_view(buffer.data(), length));
        buffer.resize(buffer.size() * 2);
    }
}

std::optional<CodeLocation> LocateCode(const void* address) {
    HMODULE module = nullptr;
    // The first flag makes the call take an address inside a module instead of a module name. The
    // second leaves the reference count alone, so the handle needs no FreeLibrary.
    if (address == nullptr ||
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCWSTR>(address), &module) == FALSE)
        return std::nullopt;
    CodeLocation location;
    location.inProgram = module == GetModuleHandleW(nullptr);
    wchar_t file[MAX_PATH];
    const DWORD length = GetModuleFileNameW(module, file, MAX_PATH);
    location.moduleFile = Narrowed(std::wstring_view(file, length));
    // A module handle is the module's load address, so the difference is the offset within the
    // module.
    location.offset = reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(module);
    return location;
}

void* FindExportedFunction(const char* name) {
    // Test probes are exported by the program itself: Windows offers no
    // search of every loaded module by name.
    return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(nullptr), name));
}

std::string UserNumericLocaleName() {
    // The locale of the program's thread, which starts as the user's.
    wchar_t name[LOCALE_NAME_MAX_LENGTH];
    return LCIDToLocaleName(GetThreadLocale(), name, LOCALE_NAME_MAX_LENGTH, 0) > 0 ? Narrowed(name) : std::string();
}

namespace system {

// Windows accepts the forward slash in paths as well.
bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

std::string ChangedSettingsLocaleName() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH];
    // Reads the user's setting rather than the thread's locale, which UserNumericLocaleName reads;
    // the two differ once a thread is given another locale.
    return GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) > 0 ? Narrowed(name) : std::string();
}

std::string LowerCase(std::string_view text) {
    // Valid runs are lowered as the system lowers file names (the invariant
    // locale); invalid bytes stay, ASCII letters among them lowered.
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t run = i;
        // Gathers characters for as long as ValidUtf8Prefix gives a length, so that a whole run is
        // converted in one call. When it gives 0 at once, the single byte at i is handled below;
        // either way i advances and the outer loop ends.
        while (run < text.size()) {
            const std::size_t length = ValidUtf8Prefix(text.substr(run));
            if (length == 0) break;
            run += length;
        }
        if (run > i) {
            std::wstring wide = Widened(text.substr(i, run - i));
            // Source and destination may be the same buffer for a plain lower-case mapping, which
            // keeps the number of UTF-16 units.
            LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide.data(), static_cast<int>(wide.size()),
                          wide.data(), static_cast<int>(wide.size()), nullptr, nullptr, 0);
            out += Narrowed(wide);
            i = run;
            continue;
        }
        const char c = text[i++];
        out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

std::optional<std::string> DecimalSymbolOfLocale(const std::string& localeName) {
    const std::wstring name = Widened(localeName);
    // To Windows an empty name means the invariant locale, so it is refused before the lookup.
    if (name.empty() || IsValidLocaleName(name.c_str()) == FALSE) return std::nullopt;
    wchar_t symbol[16];
    const int length = GetLocaleInfoEx(name.c_str(), LOCALE_SDECIMAL, symbol, 16);
    if (length <= 0) return std::nullopt;
    // The returned length counts the terminating zero: a "," comes back as 2, leaving 1 character.
    return Narrowed(std::wstring_view(symbol, static_cast<std::size_t>(length - 1)));
}


}  // namespace system
}  // namespace rtl
