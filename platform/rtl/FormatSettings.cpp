#include "FormatSettings.h"

#include "System.h"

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

TFormatSettings ReadSettingsOf(const std::string& localeName) {
    TFormatSettings settings;
    settings.DecimalSeparator = DecimalSeparatorOfLocale(localeName);
    return settings;
}

}  // namespace

std::string DecimalSeparatorOfLocale(const std::string& localeName) {
    const std::string symbol = system::DecimalSymbolOfLocale(localeName).value_or("");
    const bool singleCharacter = !symbol.empty() && Utf8Length(static_cast<unsigned char>(symbol[0])) == symbol.size();
    return singleCharacter ? symbol : ".";
}

TFormatSettings& FormatSettings() {
    static TFormatSettings settings = ReadSettingsOf(UserNumericLocaleName());
    return settings;
}

void ReloadFormatSettings() { FormatSettings() = ReadSettingsOf(system::ChangedSettingsLocaleName()); }

}  // namespace rtl
