#pragma once
// What the run-time library asks of the operating system, one function per
// question; posix/System.cpp, web/System.cpp and win32/System.cpp answer
// them, with what POSIX and the browser answer alike in
// posix/PathsAndSettings.cpp. Private to platform/rtl.
#include <optional>
#include <string>
#include <string_view>

namespace rtl::system {

// UTF-8 text in lower case, character by character, as the system's file
// names compare; bytes that are not valid UTF-8 are kept, ASCII letters lowered.
std::string LowerCase(std::string_view text);

// Whether c separates the folders of a path.
bool IsPathSeparator(char c);

// The decimal symbol of the named locale as the system reads it, or none
// when the locale cannot be read.
std::optional<std::string> DecimalSymbolOfLocale(const std::string& localeName);

// The locale whose decimal symbol is read again when the system announces
// a change of the regional settings: the user's default locale.
std::string ChangedSettingsLocaleName();

}  // namespace rtl::system
