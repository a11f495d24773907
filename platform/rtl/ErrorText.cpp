/*
 * Builds error report texts from the arguments alone, keeping no state.
 */
#include "ErrorText.h"

#include <cstdio>

namespace rtl {

std::string ReportText(const std::string& message) {
    // Compared unsigned, since an umlaut's byte is negative where char is signed and would get no
    // period.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

std::string FatalReportText(const std::string& className, const std::string& moduleName, std::uintptr_t address,
                            const std::string& message) {
    char hex[32];
    // Eight is the minimum width; larger addresses print in full.
    std::snprintf(hex, sizeof hex, "%08llX", static_cast<unsigned long long>(address));
    // Unlike in ReportText, "Halt!" gains a period here.
    const char* period = !message.empty() && message.back() != '.' ? "." : "";
    return "Exception " + className + " in Modul " + moduleName + " bei " + hex + ".\r\n" + message + period + "\r\n";
}

}  // namespace rtl
