#include "TextToFloat.h"

#include "DecimalToExtended.h"
#include "FormatSettings.h"

namespace rtl {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<Extended> TextToFloat(std::string_view text, std::string_view decimalSeparator) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto skipSpaces = [&] {
        while (i < n && text[i] == ' ') ++i;
    };

    // One pass checks the grammar and notes where the parts are.
    skipSpaces();
    const bool negative = i < n && text[i] == '-';
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t wholeAt = i;
    while (i < n && IsDigit(text[i])) ++i;
    const std::string_view whole = text.substr(wholeAt, i - wholeAt);
    std::string_view fraction;
    bool separated = false;
    if (!decimalSeparator.empty() && text.substr(i, decimalSeparator.size()) == decimalSeparator) {
        separated = true;
        i += decimalSeparator.size();
        const std::size_t fractionAt = i;
        while (i < n && IsDigit(text[i])) ++i;
        fraction = text.substr(fractionAt, i - fractionAt);
    }
    if (whole.empty() && !separated) return std::nullopt;
    int exponent = 0;
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
        // Digits are read while the exponent stays below 500.
        while (i < n && IsDigit(text[i]) && exponent < 500) exponent = exponent * 10 + (text[i++] - '0');
        if (negativeExponent) exponent = -exponent;
    }
    skipSpaces();
    if (i != n) return std::nullopt;

    // Exact and fast when the digits fit a 64-bit integer M and the power of
    // ten is exact in extended (10^27 at most): M and 10^k are then exact,
    // and one multiplication or division rounds once, correctly.
    std::uint64_t digits = 0;
    int significant = 0;
    for (std::string_view part : {whole, fraction}) {
        for (char c : part) {
            if (digits == 0 && c == '0') continue;
            if (++significant > 19) break;
            digits = digits * 10 + static_cast<unsigned>(c - '0');
        }
    }
    const int scale = exponent - static_cast<int>(fraction.size());
    if (significant <= 19 && scale >= -27 && scale <= 27) {
        Extended power = 1;
        for (int k = 0; k < (scale < 0 ? -scale : scale); ++k) power *= 10;
        const Extended magnitude = scale < 0 ? static_cast<Extended>(digits) / power : static_cast<Extended>(digits) * power;
        return negative ? -magnitude : magnitude;
    }

    // Otherwise in integers, exactly, whatever the length.
    std::string digitsOfText;
    digitsOfText.reserve(whole.size() + fraction.size());
    digitsOfText.append(whole).append(fraction);
    const Extended value = DecimalToExtended(negative, digitsOfText, scale);
    if (value.IsInfinite()) return std::nullopt;
    return value;
}

Extended StrToFloat(const std::string& text) {
    if (auto value = TextToFloat(text, FormatSettings().DecimalSeparator)) return *value;
    throw EConvertError(FormatMessage(strings::SInvalidFloat, text));
}

}  // namespace rtl
