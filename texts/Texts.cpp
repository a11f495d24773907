/*
 * Turns raw input text into checked values and printable messages. The functions share no state
 * and depend only on their arguments. SplitList builds on the others: SplitOn cuts the list,
 * Trimmed strips each part, and Quoted puts the whole list into the error. It throws on bad input,
 * while the two number readers return nullopt and leave the message to the caller.
 */
#include "Texts.h"

namespace experiments {

std::string Quoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test below
        // 0x20; as unsigned they are copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') quoted += "\\n";
        else if (c == '\r') quoted += "\\r";
        else if (c == '\t') quoted += "\\t";
        else if (byte < 0x20 || byte == 0x7F) {
            const char digits[] = "0123456789ABCDEF";
            quoted += std::string("\\x") + digits[byte >> 4] + digits[byte & 15];
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::string Trimmed(const std::string& text, const char* blanks) {
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return "";
    // A last non-blank exists because a first one was found. " a b " gives first 1 and last 3, so
    // 3 characters.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::vector<std::string> SplitOn(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = text.find(separator, begin);
        parts.push_back(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (end == std::string::npos) return parts;
        // A separator at the very end leaves begin at text.size(), which still yields a last empty
        // part: "a," gives "a" and "".
        begin = end + 1;
    }
}

std::vector<std::string> SplitList(const std::string& list, const std::string& option) {
    std::vector<std::string> items = SplitOn(list, ',');
    for (std::string& item : items) {
        item = Trimmed(item);
        if (item.empty()) throw UsageError(option, Quoted(list) + " has an empty value");
    }
    return items;
}

std::optional<std::uint64_t> ReadWhole(std::string_view text, std::uint64_t max) {
    if (text.empty() || text.size() > 20) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so value cannot wrap. With max 255 and value 25, digit 5
        // passes (250 / 10 = 25) but digit 6 fails (249 / 10 = 24).
        if (value > (max - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<PlainDecimal> ReadPlainDecimal(std::string_view text) {
    PlainDecimal d;
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    int digits = 0;
    bool point = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        // Leading and trailing zeros count too. Seventeen digits always fit the 64-bit mantissa,
        // so the line below needs no overflow check.
        if (++digits > kPlainDecimalDigits) return std::nullopt;
        d.mantissa = d.mantissa * 10 + (c - '0');
        if (point) ++d.scale;
    }
    // Refuses "", "-" and ".", yet "5." and ".5" pass. "-1.50" ends as mantissa -150 with scale 2.
    if (digits == 0) return std::nullopt;
    if (negative) d.mantissa = -d.mantissa;
    return d;
}

}  // namespace experiments
