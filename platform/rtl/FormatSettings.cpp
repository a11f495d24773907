#include "FormatSettings.h"

#include <cstdlib>
#include <langinfo.h>
#include <locale.h>

namespace rtl {

namespace {

// The length in bytes of the UTF-8 character that starts with this byte, or
// 0 when the byte cannot start one.
std::size_t Utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

TFormatSettings ReadUserSettings() {
    TFormatSettings settings;
    settings.DecimalSeparator = DecimalSeparatorOfLocale(UserNumericLocaleName());
    return settings;
}

}  // namespace

std::string UserNumericLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return "C";
}

std::string DecimalSeparatorOfLocale(const std::string& localeName) {
    const locale_t locale = newlocale(LC_NUMERIC_MASK, localeName.c_str(), static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return ".";
    std::string symbol;
    if (const char* radix = nl_langinfo_l(RADIXCHAR, locale); radix != nullptr) symbol = radix;
    freelocale(locale);
    const bool singleCharacter = !symbol.empty() && Utf8Length(static_cast<unsigned char>(symbol[0])) == symbol.size();
    return singleCharacter ? symbol : ".";
}

TFormatSettings& FormatSettings() {
    static TFormatSettings settings = ReadUserSettings();
    return settings;
}

}  // namespace rtl
