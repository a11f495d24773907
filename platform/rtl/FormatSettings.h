#pragma once
#include <string>

namespace rtl {

// The regional settings the program reads numbers with.
struct TFormatSettings {
    // One character (in UTF-8, so one to four bytes).
    std::string DecimalSeparator = ".";
};

// The settings of this run: read from the user's regional settings at their
// first use, which start-up makes early. Tests may assign.
TFormatSettings& FormatSettings();

// Reads the user's regional settings again, from the user's default locale,
// for a system that announces their change to running programs (Windows
// does; Linux does not).
void ReloadFormatSettings();

// The decimal separator of the named numeric locale ("de_DE.UTF-8" or "C"
// on Linux, "de-DE" on Windows): its symbol when that is a single
// character, else (a longer symbol, or a locale that cannot be read) the
// point.
std::string DecimalSeparatorOfLocale(const std::string& localeName);

// The numeric locale the user has chosen. On Linux LC_ALL, then LC_NUMERIC,
// then LANG, the first that is set and not empty, "C" when none is; on
// Windows the locale of the program's thread, which starts as the user's
// locale of the regional settings, whose symbols carry the user's own
// changes.
std::string UserNumericLocaleName();

}  // namespace rtl
