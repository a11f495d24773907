#include "Extended.h"

#include <limits>
#include <utility>

#include "ExtendedRounding.h"

// Each operation reduces its finite operands to (sign, significand with the
// top bit set, exponent), forms the exact result or a sticky-truncated one
// wide enough to round correctly, and leaves the one rounding to Pack.
namespace rtl {

namespace {

using extended_internal::kQuietBit;
using extended_internal::Pack;
using extended_internal::Quieted;
using extended_internal::ShiftRightSticky;
using extended_internal::SignedInfinity;
using extended_internal::SignedZero;
using extended_internal::U128;
using extended_internal::Unpack;
using extended_internal::Unpacked;

// At least one operand is a NaN: the x87 unit returns the NaN operand made
// quiet; of two, a quiet one before a signalling one, then the one with the
// larger significand.
Extended PropagateNaN(Extended a, Extended b) {
    if (!a.IsNaN()) return Quieted(b);
    if (!b.IsNaN()) return Quieted(a);
    const bool aQuiet = (a.Significand() & kQuietBit) != 0, bQuiet = (b.Significand() & kQuietBit) != 0;
    if (aQuiet != bQuiet) return Quieted(aQuiet ? a : b);
    if (a.Significand() != b.Significand()) return Quieted(a.Significand() > b.Significand() ? a : b);
    return Quieted(a.SignBit() ? b : a);
}

Extended AddSigned(Extended a, Extended b, bool subtract) {
    if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b);
    const bool aNegative = a.SignBit();
    const bool bNegative = b.SignBit() != subtract;
    if (a.IsInfinite()) {
        if (b.IsInfinite() && aNegative != bNegative) return Extended::DefaultNaN();
        return a;
    }
    if (b.IsInfinite()) return SignedInfinity(bNegative);
    if (b.IsZero()) return a.IsZero() ? SignedZero(aNegative && bNegative) : a;
    if (a.IsZero()) return subtract ? -b : b;

    Unpacked x = Unpack(a), y = Unpack(b);
    x.negative = aNegative;
    y.negative = bNegative;
    if (x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand)) std::swap(x, y);
    // Two bits of headroom for the carry; the smaller operand keeps 62 bits
    // below the larger one's last bit before anything is folded into the
    // sticky bit, so a cancellation (which needs exponents within one) is exact.
    const U128 larger = static_cast<U128>(x.significand) << 62;
    const U128 smaller = ShiftRightSticky(static_cast<U128>(y.significand) << 62, x.exponent - y.exponent);
    if (x.negative == y.negative) return Pack(x.negative, x.exponent - 62, larger + smaller);
    const U128 difference = larger - smaller;
    if (difference == 0) return SignedZero(false);
    return Pack(x.negative, x.exponent - 62, difference);
}

}  // namespace

Extended operator+(Extended a, Extended b) { return AddSigned(a, b, false); }
Extended operator-(Extended a, Extended b) { return AddSigned(a, b, true); }

Extended operator*(Extended a, Extended b) {
    if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b);
    const bool negative = a.SignBit() != b.SignBit();
    if (a.IsInfinite() || b.IsInfinite()) {
        if (a.IsZero() || b.IsZero()) return Extended::DefaultNaN();
        return SignedInfinity(negative);
    }
    if (a.IsZero() || b.IsZero()) return SignedZero(negative);
    const Unpacked x = Unpack(a), y = Unpack(b);
    return Pack(negative, x.exponent + y.exponent, static_cast<U128>(x.significand) * y.significand);
}

Extended operator/(Extended a, Extended b) {
    if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b);
    const bool negative = a.SignBit() != b.SignBit();
    if (a.IsInfinite()) return b.IsInfinite() ? Extended::DefaultNaN() : SignedInfinity(negative);
    if (b.IsInfinite()) return SignedZero(negative);
    if (b.IsZero()) return a.IsZero() ? Extended::DefaultNaN() : SignedInfinity(negative);
    if (a.IsZero()) return SignedZero(negative);
    const Unpacked x = Unpack(a), y = Unpack(b);
    // Long division in two 64-bit digits: the first quotient has 64 or 65
    // bits, the second 64 more, and the last remainder only says whether
    // anything is left.
    const U128 numerator = static_cast<U128>(x.significand) << 64;
    const U128 high = numerator / y.significand;
    const U128 remainder = numerator % y.significand;
    const U128 lowNumerator = remainder << 64;
    const auto low = static_cast<std::uint64_t>(lowNumerator / y.significand);
    const bool rest = lowNumerator % y.significand != 0;
    const U128 quotient = (high << 62) | (low >> 2) | ((low & 3) != 0 || rest ? 1 : 0);
    return Pack(negative, x.exponent - y.exponent - 64 - 62, quotient);
}

bool operator==(Extended a, Extended b) {
    if (a.IsNaN() || b.IsNaN()) return false;
    if (a.IsZero() && b.IsZero()) return true;
    return Identical(a, b);
}

std::partial_ordering operator<=>(Extended a, Extended b) {
    if (a.IsNaN() || b.IsNaN()) return std::partial_ordering::unordered;
    if (a.IsZero() && b.IsZero()) return std::partial_ordering::equivalent;
    if (a.SignBit() != b.SignBit()) return a.SignBit() ? std::partial_ordering::less : std::partial_ordering::greater;
    // Canonical encodings order by (exponent, significand) in magnitude.
    const auto magnitude = [](Extended x) {
        return (static_cast<U128>(x.BiasedExponent()) << 64) | x.Significand();
    };
    const U128 ma = magnitude(a), mb = magnitude(b);
    if (ma == mb) return std::partial_ordering::equivalent;
    const bool aLarger = ma > mb;
    return aLarger != a.SignBit() ? std::partial_ordering::greater : std::partial_ordering::less;
}

double Extended::ToDouble() const {
    const std::uint64_t sign = SignBit() ? 0x8000000000000000u : 0;
    if (IsNaN()) return BitCast<double>(sign | 0x7FF8000000000000u | ((FSignificand >> 11) & 0x000FFFFFFFFFFFFFu));
    if (IsInfinite()) return BitCast<double>(sign | 0x7FF0000000000000u);
    if (IsZero()) return BitCast<double>(sign);
    const Unpacked x = Unpack(*this);
    // The top bit weighs 2^(exponent + 63); below 2^-1022 the double's last
    // bit stays at 2^-1074, so more bits go.
    const int topExponent = x.exponent + 63;
    const int dropped = topExponent >= -1022 ? 11 : -1074 - x.exponent;
    if (dropped > 64) return BitCast<double>(sign);
    std::uint64_t kept = dropped == 64 ? 0 : x.significand >> dropped;
    const U128 rest = static_cast<U128>(x.significand) - (static_cast<U128>(kept) << dropped);
    const U128 half = static_cast<U128>(1) << (dropped - 1);
    if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
    int lastExponent = x.exponent + dropped;  // the weight of kept's last bit
    if (kept == (std::uint64_t{1} << 53)) {
        kept >>= 1;
        ++lastExponent;
    }
    if (kept < (std::uint64_t{1} << 52)) return BitCast<double>(sign | kept);  // subnormal
    const int biased = lastExponent + 52 + 1023;
    if (biased >= 0x7FF) return BitCast<double>(sign | 0x7FF0000000000000u);
    return BitCast<double>(sign | (static_cast<std::uint64_t>(biased) << 52) | (kept & 0x000FFFFFFFFFFFFFu));
}

Extended Scale(Extended x, int n) {
    if (x.IsNaN()) return Quieted(x);
    if (x.IsInfinite() || x.IsZero()) return x;
    const Unpacked u = Unpack(x);
    // Beyond these the result is an infinity or rounds to zero anyway.
    const int bounded = n > 40000 ? 40000 : (n < -40000 ? -40000 : n);
    return Pack(u.negative, u.exponent + bounded, u.significand);
}

namespace {

enum class Rounding { NearestEven, TowardZero };

// |x| rounded to an integer, or none when that is 2^64 or more. x is finite.
bool IntegerMagnitude(Extended x, Rounding rounding, std::uint64_t& magnitude) {
    if (x.IsZero()) {
        magnitude = 0;
        return true;
    }
    const Unpacked u = Unpack(x);
    if (u.exponent > 0) return false;
    const int fractionBits = -u.exponent;
    if (fractionBits > 64) {
        magnitude = 0;  // below 1/2
        return true;
    }
    const std::uint64_t whole = fractionBits == 64 ? 0 : u.significand >> fractionBits;
    const U128 fraction = static_cast<U128>(u.significand) - (static_cast<U128>(whole) << fractionBits);
    magnitude = whole;
    if (rounding == Rounding::NearestEven && fractionBits > 0) {
        const U128 half = static_cast<U128>(1) << (fractionBits - 1);
        if (fraction > half || (fraction == half && (whole & 1) != 0)) ++magnitude;  // at most 2^63: no wrap
    }
    return true;
}

Extended ToIntegral(Extended x, Rounding rounding) {
    if (x.IsNaN()) return Quieted(x);
    if (x.IsInfinite() || x.IsZero()) return x;
    std::uint64_t magnitude = 0;
    if (!IntegerMagnitude(x, rounding, magnitude)) return x;  // already whole
    const Extended result(magnitude);
    return x.SignBit() ? -result : result;
}

template <class Integer>
Integer ToInteger(Extended x) {
    constexpr Integer indefinite = std::numeric_limits<Integer>::min();
    std::uint64_t magnitude = 0;
    if (!x.IsFinite() || !IntegerMagnitude(x, Rounding::NearestEven, magnitude)) return indefinite;
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<Integer>::max());
    if (x.SignBit()) {
        if (magnitude > largest + 1) return indefinite;
        return static_cast<Integer>(0 - magnitude);  // two's complement: -2^63 included
    }
    if (magnitude > largest) return indefinite;
    return static_cast<Integer>(magnitude);
}

}  // namespace

Extended RoundToIntegral(Extended x) { return ToIntegral(x, Rounding::NearestEven); }
Extended Trunc(Extended x) { return ToIntegral(x, Rounding::TowardZero); }
std::int64_t ToInt64(Extended x) { return ToInteger<std::int64_t>(x); }
std::int32_t ToInt32(Extended x) { return ToInteger<std::int32_t>(x); }

}  // namespace rtl
