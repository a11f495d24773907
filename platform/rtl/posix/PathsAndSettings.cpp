// What POSIX systems and the browser answer alike; the page's build takes
// this file beside web/System.cpp.
#include "../FormatSettings.h"
#include "../System.h"

namespace rtl::system {

bool IsPathSeparator(char c) { return c == '/'; }

// Read again when the settings change (on the page: the browser's
// language), as at start.
std::string ChangedSettingsLocaleName() { return UserNumericLocaleName(); }

}  // namespace rtl::system
