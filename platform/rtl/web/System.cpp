// The browser's answers (and node's, where the tests run): the page's file
// name stands for the executable's, the browser's language for the user's
// locale, and the JavaScript engine's Intl data for a locale's symbols.
#include "../System.h"

#include <emscripten.h>

#include <cstdlib>

#include "../ApplicationTitle.h"
#include "../CodeLocation.h"
#include "../FormatSettings.h"

namespace {

// A JavaScript string handed to C++ as a malloc'd UTF-8 string, which the
// caller frees.
std::string TakeString(char* text) {
    std::string result = text != nullptr ? text : "";
    std::free(text);
    return result;
}

// clang-format off
EM_JS(char*, PagePathJs, (), {
    let path = "";
    if (typeof location !== "undefined") {
        try { path = decodeURIComponent(location.pathname); } catch (e) { path = location.pathname; }
    } else if (typeof process !== "undefined" && process.argv && process.argv.length > 1) {
        path = process.argv[1];
    }
    return allocateUTF8(path);
});

EM_JS(char*, BrowserLanguageJs, (), {
    let language = "";
    if (typeof navigator !== "undefined" && navigator.language) language = navigator.language;
    else if (typeof Intl !== "undefined") language = Intl.NumberFormat().resolvedOptions().locale;
    return allocateUTF8(language || "");
});

// The decimal symbol Intl writes for the locale, or null when it does not
// know the locale's language (it then falls back to another; asking
// supportedLocalesOf instead would cost the page's start tens of ms).
EM_JS(char*, DecimalSymbolJs, (const char* name), {
    try {
        const locale = UTF8ToString(name);
        const format = new Intl.NumberFormat(locale);
        const language = tag => tag.split("-")[0].toLowerCase();
        if (locale === "" || language(format.resolvedOptions().locale) !== language(locale)) return 0;
        const part = format.formatToParts(1.5).find(p => p.type === "decimal");
        return allocateUTF8(part ? part.value : "");
    } catch (e) {
        return 0;
    }
});

// Each character lowered by itself, as a file system compares names.
EM_JS(char*, LowerCaseJs, (const char* text, int length), {
    const source = UTF8ToString(text, length);
    return allocateUTF8(Array.from(source, c => c.toLowerCase()).join(""));
});
// clang-format on

}  // namespace

namespace rtl {

std::string ExecutablePath() { return TakeString(PagePathJs()); }

std::string UserNumericLocaleName() { return TakeString(BrowserLanguageJs()); }

// A page has no modules and no symbol table to look code up in.
std::optional<CodeLocation> LocateCode(const void* /*address*/) { return std::nullopt; }

void* FindExportedFunction(const char* /*name*/) { return nullptr; }

namespace system {

std::string LowerCase(std::string_view text) {
    // ASCII text here; any other by the engine.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            const std::string copy(text);
            return TakeString(LowerCaseJs(copy.c_str(), static_cast<int>(copy.size())));
        }
    }
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::optional<std::string> DecimalSymbolOfLocale(const std::string& localeName) {
    char* symbol = DecimalSymbolJs(localeName.c_str());
    if (symbol == nullptr) return std::nullopt;
    return TakeString(symbol);
}

}  // namespace system
}  // namespace rtl
