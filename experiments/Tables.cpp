/*
 * Builds the header lines and the single fields of the CSV tables. The append functions extend the
 * caller's string and add no commas or line ends, so the caller separates the fields.
 */
#include "Tables.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace experiments {

std::string StepsHeader(const MeasureSet& measures) {
    std::string header = "run,alpha,cols,rows,seed,step";
    for (std::string_view name : measures.Names()) {
        header += ',';
        header += name;
    }
    return header + "\n";
}

std::string RunsHeader() {
    return "run,alpha_text,alpha,cols,rows,seed,steps_done,outcome,error_step,error_col,error_row,error_kind,"
           "error_message,final_digest\n";
}

void AppendNumber(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "nan";
    } else if (std::isinf(value)) {
        out += value > 0 ? "inf" : "-inf";
    } else {
        char text[32];
        // Without a precision, to_chars gives the shortest round-trip text, at most 24 characters
        // for a double, so the buffer always suffices.
        const auto result = std::to_chars(text, text + sizeof text, value);
        out.append(text, result.ptr);
    }
}

void AppendField(std::string& out, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        // A quote inside is doubled: a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

std::string StatesDigest(const double* states, std::size_t count) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint64_t bits;
        std::memcpy(&bits, &states[i], sizeof bits);
        // Shifting takes the low byte first whatever the host's byte order.
        for (int k = 0; k < 8; ++k) hash = (hash ^ ((bits >> (8 * k)) & 0xFF)) * 0x100000001b3ULL;
    }
    static const char* const hex = "0123456789abcdef";
    std::string text(16, '0');
    // Filled from the right, so leading zeros stay: 0x1f ends in 1f after fourteen zeros.
    for (int k = 15; k >= 0; --k, hash >>= 4) text[static_cast<std::size_t>(k)] = hex[hash & 0xF];
    return text;
}

}  // namespace experiments
