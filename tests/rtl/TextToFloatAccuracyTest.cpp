// Text to number against MPFR's mpfr_strtofr at 64 bits with the extended
// format's exponent range and subnormals: random texts over the whole range
// the grammar reaches, and the hard ones: exact midpoints between two
// extended values written out in full (up to thousands of digits), the same
// a hair above and below, the subnormal end and the overflow edge.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <optional>
#include <random>
#include <initializer_list>
#include <string>
#include <string_view>

#include "ExtendedTesting.h"
#include "MpfrExtended.h"
#include "TextToFloat.h"

using rtl::Extended;

namespace {

// The text read by MPFR, correctly rounded to extended; none when it
// overflows the extended range.
std::optional<Extended> Reference(const std::string& text) {
    const Extended value = mpfr_extended::RoundedToExtended(
        [&](mpfr_ptr result) { return mpfr_strtofr(result, text.c_str(), nullptr, 10, MPFR_RNDN); });
    if (value.IsInfinite()) return std::nullopt;
    return value;
}

void ExpectAsMpfr(const std::string& text) {
    const auto ours = rtl::TextToFloat(text, ".");
    const auto expected = Reference(text);
    SCOPED_TRACE(text.size() > 120 ? text.substr(0, 60) + "..." + text.substr(text.size() - 60) : text);
    ASSERT_EQ(ours.has_value(), expected.has_value());
    if (ours) {
        EXPECT_PRED2(rtl::Identical, *ours, *expected);
    }
}

// The parts one after the other. (Appended, not added: GCC 12 at -O3
// reports a -Wrestrict overlap inside std::string for a literal added to a
// string, which cannot happen.)
std::string Joined(std::initializer_list<std::string_view> parts) {
    std::string joined;
    for (std::string_view part : parts) joined.append(part);
    return joined;
}

// The exact decimal value of significand 2^exponent (significand odd or
// not), in plain digits with a point: binary fractions end in decimal.
std::string ExactDecimal(std::uint64_t significandHigh, bool extraHalf, int exponent) {
    // (significandHigh + extraHalf / 2) 2^exponent, exactly, at 66 bits.
    mpfr_t value;
    mpfr_init2(value, 66);
    mpfr_set_uj(value, significandHigh, MPFR_RNDN);
    mpfr_mul_2ui(value, value, 1, MPFR_RNDN);
    if (extraHalf) mpfr_add_ui(value, value, 1, MPFR_RNDN);
    mpfr_mul_2si(value, value, exponent - 1, MPFR_RNDN);
    // A fraction of q binary places has q decimal places: ask for enough
    // significant digits, then cut the zeros MPFR pads with.
    const int places = exponent - 1 < 0 ? 1 - exponent : 0;
    const int wholeDigits = exponent > 0 ? (exponent + 66) * 30103 / 100000 + 3 : 0;
    const auto digits = static_cast<std::size_t>(places + wholeDigits + 30);
    mpfr_exp_t decimalExponent = 0;
    char* raw = mpfr_get_str(nullptr, &decimalExponent, 10, digits, value, MPFR_RNDN);
    std::string significant(raw);
    mpfr_free_str(raw);
    mpfr_clear(value);
    while (significant.size() > 1 && significant.back() == '0') significant.pop_back();
    return Joined({"0.", significant, "e", std::to_string(decimalExponent)});
}

// The digits "0.ddd" one unit less in the last place, with borrows.
std::string OneLessInTheLastDigit(std::string digits) {
    for (std::size_t k = digits.size(); k-- > 0 && digits[k] != '.';) {
        if (digits[k] != '0') {
            --digits[k];
            break;
        }
        digits[k] = '9';
    }
    return digits;
}

}  // namespace

TEST(TextToFloatAccuracy, RandomTextsAreReadAsMpfrReadsThem) {
    std::mt19937_64 random(4931);
    for (int n = 0; n < 200000; ++n) {
        // Digits, zeros before them to reach far below 1 and after them to
        // reach far above, and an exponent the grammar reads (below 500).
        std::string digits;
        const int length = 1 + static_cast<int>(random() % (n % 10 == 0 ? 60 : 22));
        for (int k = 0; k < length; ++k) digits += static_cast<char>('0' + random() % 10);
        const int exponent = static_cast<int>(random() % 999) - 499;
        std::string text;
        switch (random() % 3) {
            case 0: text = digits; break;
            case 1: text = Joined({"0.", std::string(random() % 4500, '0'), digits}); break;
            default: text = digits + std::string(random() % 4450, '0'); break;
        }
        text = Joined({random() % 2 == 0 ? "-" : "", text, "e", std::to_string(exponent)});
        ExpectAsMpfr(text);
        if (HasFailure()) return;
    }
}

TEST(TextToFloatAccuracy, MidpointsWrittenOutInFullTieToEvenAndAHairOffRoundAway) {
    std::mt19937_64 random(16445);
    for (int n = 0; n < 600; ++n) {
        // The midpoint between significand 2^e and its successor, for e
        // across the range (subnormal grid included), written exactly.
        std::uint64_t significand = random() | 0x8000000000000000u;
        int exponent = static_cast<int>(random() % 600) - 300;
        if (n % 6 == 0) {
            exponent = -16445;  // the subnormal grid
            significand = random() >> (1 + random() % 63);
        }
        if (n % 6 == 1) exponent = 16383 - 63 - static_cast<int>(random() % 3);  // near the top
        const std::string midpoint = ExactDecimal(significand, true, exponent);
        const std::size_t e = midpoint.find('e');
        const std::string mantissa = midpoint.substr(0, e), power = midpoint.substr(e);
        const std::string above = mantissa + "0000000000000000000000000001" + power;
        const std::string below = OneLessInTheLastDigit(mantissa) + "99999999999999999999" + power;
        ExpectAsMpfr(midpoint);
        ExpectAsMpfr(above);
        ExpectAsMpfr(below);
        // The two straddle the midpoint: they read as neighbours.
        const auto up = rtl::TextToFloat(above, "."), down = rtl::TextToFloat(below, ".");
        if (up && down) {
            EXPECT_TRUE(*down < *up) << midpoint.substr(0, 40);
        }
        if (HasFailure()) return;
    }
}

TEST(TextToFloatAccuracy, TheSubnormalEndAndTheOverflowEdge) {
    // Half the smallest subnormal ties to 0; a hair above, to the smallest.
    const std::string halfSmallest = ExactDecimal(0, true, -16445);
    ExpectAsMpfr(halfSmallest);
    ExpectAsMpfr(halfSmallest.substr(0, halfSmallest.find('e')) + "1" + halfSmallest.substr(halfSmallest.find('e')));
    ExpectAsMpfr(ExactDecimal(1, true, -16445));  // 1.5 units: ties to 2
    ExpectAsMpfr(ExactDecimal(0x7FFFFFFFFFFFFFFFu, true, -16445));  // just below the smallest normal
    // The largest value plus half a unit ties up, to the infinity: rejected;
    // a hair below reads as the largest value.
    const std::string beyond = ExactDecimal(~std::uint64_t{0}, true, 16383 - 63);
    ExpectAsMpfr(beyond);
    EXPECT_FALSE(rtl::TextToFloat(beyond, ".").has_value());
    const std::string below = OneLessInTheLastDigit(beyond.substr(0, beyond.find('e')));
    ExpectAsMpfr(below + "9999" + beyond.substr(beyond.find('e')));
    EXPECT_PRED2(rtl::Identical, *rtl::TextToFloat(below + "9999" + beyond.substr(beyond.find('e')), "."), Extended::Max());
    // Exponents at the grammar's edge with long digit strings.
    ExpectAsMpfr(Joined({"1", std::string(450, '0'), "e499"}));
    ExpectAsMpfr(Joined({"0.", std::string(499, '0'), "1e-499"}));
    ExpectAsMpfr(std::string(800, '7') + "e-499");
}
