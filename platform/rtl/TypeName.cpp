#include "TypeName.h"

#include <cstdlib>
#include <string_view>

#ifndef __EMSCRIPTEN__
#include <cxxabi.h>
#endif

namespace rtl {

#ifdef __EMSCRIPTEN__

// The page carries no full demangler (it would be a sixth of the page): the
// names of classes, plain or in namespaces, are read here, which is all the
// reports ask for; anything else (templates, local classes) stays mangled.
std::string DemangledTypeName(const char* mangled) {
    const std::string_view name(mangled);
    std::size_t at = 0;
    std::string result;
    auto sourceName = [&](std::string& into) {
        std::size_t length = 0;
        const std::size_t start = at;
        while (at < name.size() && name[at] >= '0' && name[at] <= '9') length = length * 10 + static_cast<std::size_t>(name[at++] - '0');
        if (at == start || length == 0 || at + length > name.size()) return false;
        const std::string_view part = name.substr(at, length);
        into += part == "_GLOBAL__N_1" ? "(anonymous namespace)" : std::string(part);
        at += length;
        return true;
    };
    if (name.substr(0, 2) == "St") {
        at = 2;
        result = "std::";
        return sourceName(result) && at == name.size() ? result : std::string(name);
    }
    if (name.substr(0, 1) == "N") {
        at = 1;
        if (name.substr(at, 2) == "St") {
            at += 2;
            result = "std";
        }
        while (at < name.size() && name[at] != 'E') {
            if (!result.empty()) result += "::";
            if (!sourceName(result)) return std::string(name);
        }
        return at + 1 == name.size() ? result : std::string(name);
    }
    return sourceName(result) && at == name.size() ? result : std::string(name);
}

#else

std::string DemangledTypeName(const char* mangled) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string result = status == 0 && demangled != nullptr ? demangled : mangled;
    std::free(demangled);
    return result;
}

#endif

}  // namespace rtl
