#pragma once
#include <string>

namespace rtl {

// The regional settings the program reads numbers with.
struct TFormatSettings {
    // One character (in UTF-8, so one to four bytes).
    std::string DecimalSeparator = ".";
};

// The settings of this run: read from the user's regional settings at their
// first use, which start-up makes early. Linux announces no change of these
// settings to a running program, so they are read once. Tests may assign.
TFormatSettings& FormatSettings();

// The decimal separator of the named numeric locale ("de_DE.UTF-8", "C", ...):
// its symbol when that is a single character, else (a longer symbol, or a
// locale that cannot be read) the point.
std::string DecimalSeparatorOfLocale(const std::string& localeName);

// The numeric locale the user has chosen: LC_ALL, then LC_NUMERIC, then
// LANG, the first that is set and not empty; "C" when none is.
std::string UserNumericLocaleName();

}  // namespace rtl
