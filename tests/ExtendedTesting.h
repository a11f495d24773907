#pragma once
// What tests need around rtl::Extended: readable failure messages, literals
// (1.5_x, 0xb.17217f7d1cf79acp-4_x), and on x86-64 the exchange with the
// x87 unit's long double, the independent reference of the arithmetic.
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "DecimalToExtended.h"
#include "Extended.h"

namespace rtl {

inline std::ostream& operator<<(std::ostream& out, const Extended& x) {
    char text[64];
    std::snprintf(text, sizeof text, "%04x:%016llx (%.17g)", x.SignAndExponent(),
                  static_cast<unsigned long long>(x.Significand()), x.ToDouble());
    return out << text;
}

}  // namespace rtl

namespace extended_testing {

// A hexadecimal literal of at most 16 significant digits is exact.
inline rtl::Extended HexLiteral(std::string_view text) {
    std::uint64_t significand = 0;
    int exponent = 0, digits = 0;
    bool point = false;
    std::size_t i = 2;  // after 0x
    for (; i < text.size() && text[i] != 'p' && text[i] != 'P'; ++i) {
        if (text[i] == '.') {
            point = true;
            continue;
        }
        const char c = text[i];
        const int value = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        if (significand == 0 && value == 0) {
            if (point) exponent -= 4;
            continue;
        }
        if (++digits > 16) throw std::invalid_argument("hex literal longer than 64 bits");
        significand = significand * 16 + static_cast<std::uint64_t>(value);
        if (point) exponent -= 4;
    }
    if (i < text.size()) exponent += std::stoi(std::string(text.substr(i + 1)));
    return rtl::Scale(rtl::Extended(significand), exponent);
}

inline rtl::Extended DecimalLiteral(std::string_view text) {
    std::string digits;
    int scale = 0;
    bool point = false;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        if (text[i] == '.') {
            point = true;
        } else {
            digits += text[i];
            if (point) --scale;
        }
    }
    if (i < text.size()) scale += std::stoi(std::string(text.substr(i + 1)));
    return rtl::DecimalToExtended(false, digits, scale);
}

inline rtl::Extended operator""_x(const char* text) {
    const std::string_view literal(text);
    if (literal.size() > 1 && (literal[1] == 'x' || literal[1] == 'X')) return HexLiteral(literal);
    return DecimalLiteral(literal);
}

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
#define GROWTH_HAS_X87 1
// The x87 unit stores the same 80 bits: significand, then sign and exponent.
inline rtl::Extended FromLongDouble(long double value) {
    std::uint64_t significand = 0;
    std::uint16_t signAndExponent = 0;
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &value, sizeof value);
    std::memcpy(&significand, bytes, 8);
    std::memcpy(&signAndExponent, bytes + 8, 2);
    return rtl::Extended::FromBits(signAndExponent, significand);
}
inline long double ToLongDouble(rtl::Extended x) {
    unsigned char bytes[sizeof(long double)] = {};
    const std::uint64_t significand = x.Significand();
    const std::uint16_t signAndExponent = x.SignAndExponent();
    std::memcpy(bytes, &significand, 8);
    std::memcpy(bytes + 8, &signAndExponent, 2);
    long double value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}
// The x87 unit's own conversions, scaling and rounding as the reference:
// fistp stores the rounded value or the integer indefinite, where the
// compiler's conversions of out-of-range values differ, and fscale and
// frndint where C libraries' ldexpl and rintl may be software (mingw-w64's
// keeps a signalling NaN as it is).
inline std::int64_t HardwareInt64(long double x) {
    std::int64_t result;
    asm("fistpll %0" : "=m"(result) : "t"(x) : "st");
    return result;
}
inline std::int32_t HardwareInt32(long double x) {
    std::int32_t result;
    asm("fistpl %0" : "=m"(result) : "t"(x) : "st");
    return result;
}
inline long double HardwareScale(long double x, int n) {
    long double result;
    asm("fscale" : "=t"(result) : "0"(x), "u"(static_cast<long double>(n)));
    return result;
}
inline long double HardwareRint(long double x) {
    long double result;
    asm("frndint" : "=t"(result) : "0"(x));
    return result;
}
#endif

}  // namespace extended_testing
