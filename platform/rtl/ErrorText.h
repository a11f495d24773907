#pragma once
#include <cstdint>
#include <string>

namespace rtl {

// The text of an error report: the message, with a period appended when it
// is not empty and the code of its last character is above the period's
// (so after a letter, a digit or an umlaut, not after ".", " ", "!", "'" or ")").
std::string ReportText(const std::string& message);

// The text of the fatal start-up report:
// "Exception <kind> in Modul <module> bei <address>." CR LF "<message>" CR LF,
// the address as eight hexadecimal digits, and a period after the message
// when it is not empty and does not end with one.
std::string FatalReportText(const std::string& className, const std::string& moduleName, std::uintptr_t address,
                            const std::string& message);

}  // namespace rtl
