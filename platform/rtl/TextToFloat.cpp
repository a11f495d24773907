#include "TextToFloat.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

#include "FormatSettings.h"

namespace rtl {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

}  // namespace

std::optional<Extended> TextToFloat(std::string_view text, std::string_view decimalSeparator) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto skipSpaces = [&] {
        while (i < n && text[i] == ' ') ++i;
    };

    // The number is copied, normalised, into the C locale's notation.
    std::string normal;
    normal.reserve(n + 8);
    skipSpaces();
    if (i < n && (text[i] == '+' || text[i] == '-')) normal += text[i++];

    bool mantissaSeen = false;
    normal += '0';  // a separator without digits before it reads as 0
    while (i < n && IsDigit(text[i])) {
        normal += text[i++];
        mantissaSeen = true;
    }
    if (!decimalSeparator.empty() && text.substr(i, decimalSeparator.size()) == decimalSeparator) {
        i += decimalSeparator.size();
        mantissaSeen = true;
        normal += '.';
        while (i < n && IsDigit(text[i])) normal += text[i++];
    }
    if (!mantissaSeen) return std::nullopt;

    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool negative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
        int exponent = 0;
        while (i < n && IsDigit(text[i]) && exponent < 500) exponent = exponent * 10 + (text[i++] - '0');
        normal += negative ? "e-" : "e";
        normal += std::to_string(exponent);
    }
    skipSpaces();
    if (i != n) return std::nullopt;

    char* end = nullptr;
    const Extended value = strtold_l(normal.c_str(), &end, CLocale());
    if (end != normal.c_str() + normal.size() || std::isinf(value)) return std::nullopt;
    return value;
}

Extended StrToFloat(const std::string& text) {
    if (auto value = TextToFloat(text, FormatSettings().DecimalSeparator)) return *value;
    throw EConvertError(FormatMessage(strings::SInvalidFloat, text));
}

}  // namespace rtl
