// The browser's answers (and node's, where the tests run): the page's file
// name stands for the executable's, the browser's language for the user's
// locale, and the JavaScript engine's Intl data for a locale's symbols.
#include "../System.h"

#include <emscripten.h>

#include <cstdlib>
#include <new>
#include <optional>
#include <string_view>

#include "../ApplicationTitle.h"
#include "../CodeLocation.h"
#include "../FormatSettings.h"

namespace {

// Text the page writes into our memory through emscripten's public string
// functions: each ...Js function writes its string into buffer when it fits
// in capacity bytes with its end, and gives its length in UTF-8 bytes, or
// -1 for none. The page allocates nothing of ours.
template <class Write>
std::optional<std::string> TextFromPage(Write write) {
    std::string text(64, '\0');
    int length = write(text.data(), static_cast<int>(text.size()));
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) >= text.size()) {
        text.assign(static_cast<std::size_t>(length) + 1, '\0');
        length = write(text.data(), static_cast<int>(text.size()));
        if (length < 0) return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// clang-format off
EM_JS(int, PagePathJs, (char* buffer, int capacity), {
    let path = "";
    if (typeof location !== "undefined") {
        try { path = decodeURIComponent(location.pathname); } catch (e) { path = location.pathname; }
    } else if (typeof process !== "undefined" && process.argv && process.argv.length > 1) {
        path = process.argv[1];
    }
    const length = lengthBytesUTF8(path);
    if (length < capacity) stringToUTF8(path, buffer, capacity);
    return length;
});

EM_JS(int, BrowserLanguageJs, (char* buffer, int capacity), {
    let language = "";
    if (typeof navigator !== "undefined" && navigator.language) language = navigator.language;
    else if (typeof Intl !== "undefined") language = Intl.NumberFormat().resolvedOptions().locale;
    language = language || "";
    const length = lengthBytesUTF8(language);
    if (length < capacity) stringToUTF8(language, buffer, capacity);
    return length;
});

// The decimal symbol Intl writes for the locale, or none when it does not
// know the locale's language (it then falls back to another; asking
// supportedLocalesOf instead would cost the page's start tens of ms).
EM_JS(int, DecimalSymbolJs, (const char* name, char* buffer, int capacity), {
    try {
        const locale = UTF8ToString(name);
        const format = new Intl.NumberFormat(locale);
        const language = tag => tag.split("-")[0].toLowerCase();
        if (locale === "" || language(format.resolvedOptions().locale) !== language(locale)) return -1;
        const part = format.formatToParts(1.5).find(p => p.type === "decimal");
        const symbol = part ? part.value : "";
        const length = lengthBytesUTF8(symbol);
        if (length < capacity) stringToUTF8(symbol, buffer, capacity);
        return length;
    } catch (e) {
        return -1;
    }
});

// Each character lowered by itself, as a file system compares names.
EM_JS(int, LowerCaseJs, (const char* text, int textLength, char* buffer, int capacity), {
    const lowered = Array.from(UTF8ToString(text, textLength), c => c.toLowerCase()).join("");
    const length = lengthBytesUTF8(lowered);
    if (length < capacity) stringToUTF8(lowered, buffer, capacity);
    return length;
});

// A test's probe on the page (see TestProbe.h): -1 when there is none of
// that name, else whether it answers true for the argument.
EM_JS(int, PageProbeJs, (const char* name, const char* argument), {
    const probes = globalThis.growthProbes;
    const probe = probes ? probes[UTF8ToString(name)] : undefined;
    if (typeof probe !== "function") return -1;
    return probe(argument ? UTF8ToString(argument) : undefined) ? 1 : 0;
});
// clang-format on

bool PageRefuseTimersProbe() { return PageProbeJs("growth_probe_refuse_timers", nullptr) == 1; }

void PageEventProbe(const char* what) { PageProbeJs("growth_probe_event", what); }

// A refusal asks operator new for more memory than there is, as the
// allocation there would find none: the program's new-handler takes over.
void PageAllocationProbe(const char* where) {
    if (PageProbeJs("growth_probe_allocation", where) != 1) return;
    void* volatile memory = ::operator new(static_cast<std::size_t>(-1) / 2);
    ::operator delete(memory);
}

}  // namespace

namespace rtl {

std::string ExecutablePath() { return TextFromPage(PagePathJs).value_or(""); }

std::string UserNumericLocaleName() { return TextFromPage(BrowserLanguageJs).value_or(""); }

// A page has no modules and no symbol table to look code up in.
std::optional<CodeLocation> LocateCode(const void* /*address*/) { return std::nullopt; }

// A page has no symbol table: its test probes are the page's own.
void* FindExportedFunction(const char* name) {
    if (PageProbeJs(name, nullptr) < 0) return nullptr;
    const std::string_view wanted(name);
    if (wanted == "growth_probe_refuse_timers") return reinterpret_cast<void*>(&PageRefuseTimersProbe);
    if (wanted == "growth_probe_event") return reinterpret_cast<void*>(&PageEventProbe);
    if (wanted == "growth_probe_allocation") return reinterpret_cast<void*>(&PageAllocationProbe);
    return nullptr;
}

namespace system {

std::string LowerCase(std::string_view text) {
    // ASCII text here; any other by the engine.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            const std::string copy(text);
            return TextFromPage([&copy](char* buffer, int capacity) {
                       return LowerCaseJs(copy.c_str(), static_cast<int>(copy.size()), buffer, capacity);
                   }).value_or(copy);
        }
    }
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::optional<std::string> DecimalSymbolOfLocale(const std::string& localeName) {
    return TextFromPage([&localeName](char* buffer, int capacity) { return DecimalSymbolJs(localeName.c_str(), buffer, capacity); });
}

}  // namespace system
}  // namespace rtl
