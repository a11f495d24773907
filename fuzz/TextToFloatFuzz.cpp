// Fuzzes the text-to-number conversion. The first byte picks the decimal
// separator, the rest is the text. Checked: an accepted text matches the
// grammar, and its value is that of the same number written in the C locale
// and read by the C library's strtold on the x87's long double;
// a rejected text breaks the grammar or overflows the extended range.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "ExtendedTesting.h"
#include "TextToFloat.h"

namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

// The grammar, matched on its own: the number rewritten in the C locale's
// notation, or nothing when the text does not match.
bool Rewrite(std::string_view text, std::string_view separator, std::string& c) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    std::string sign;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) sign = text[i++];
    std::string whole, fraction;
    while (i < text.size() && Digit(text[i])) whole += text[i++];
    bool separated = false;
    if (text.compare(i, separator.size(), separator) == 0) {
        separated = true;
        i += separator.size();
        while (i < text.size() && Digit(text[i])) fraction += text[i++];
    }
    if (whole.empty() && !separated) return false;
    std::string exponent;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        std::string expSign;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) expSign = text[i++];
        std::string digits;
        while (i < text.size() && Digit(text[i])) digits += text[i++];
        // Digits are read while the exponent is below 500: without leading
        // zeros, at most three, or four whose first three are below 500.
        const std::string significant = digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
        if (significant.size() > 4 || (significant.size() == 4 && std::stoi(significant.substr(0, 3)) >= 500))
            return false;
        if (!digits.empty()) exponent = "e" + expSign + digits;
    }
    while (i < text.size() && text[i] == ' ') ++i;
    if (i != text.size()) return false;
    c = sign + (whole.empty() ? "0" : whole) + "." + fraction + exponent;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const char* const separators[] = {",", ".", "\xd9\xab"};
    const std::string_view separator = separators[data[0] % 3];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    const auto value = rtl::TextToFloat(text, separator);
    std::string c;
    const bool matches = Rewrite(text, separator, c);
    if (value && !matches) std::abort();  // accepted outside the grammar
    if (!matches) return 0;
    char* end = nullptr;
    const long double expected = std::strtold(c.c_str(), &end);
    if (end != c.c_str() + c.size()) std::abort();
    if (std::isinf(expected)) {
        if (value) std::abort();  // an overflow must be rejected
        return 0;
    }
    if (!value) std::abort();  // rejected inside the grammar
    if (!rtl::Identical(*value, extended_testing::FromLongDouble(expected))) std::abort();  // a different value
    return 0;
}
