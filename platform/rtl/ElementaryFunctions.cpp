#include "ElementaryFunctions.h"

#include <optional>
#include <type_traits>

#include "ElementaryTables.h"
#include "ExtendedRounding.h"
#include "FixedPoint.h"

// Both functions are correctly rounded: the result is the extended value
// nearest the exact one. Each runs a fast path in 128-bit fixed point with
// a proven error bound, and tests whether the bound leaves the rounding in
// doubt (the exact value could lie on either side of a midpoint between two
// extended values). Only then, about once in 2^30 arguments, the same
// reduction runs again in 256-bit fixed point, whose error bound is below
// 2^-215 of the result. The exact result of ln or exp at an extended
// argument is never a midpoint (it is transcendental, except ln 1 and
// exp 0, which are exact), and no extended argument is known to come within
// 2^-150 of one, so the accurate path always decides.
namespace rtl {

namespace {

using extended_internal::kExponentOffset;
using extended_internal::Pack;
using extended_internal::Quieted;
using extended_internal::SignedZero;
using extended_internal::U128;
using extended_internal::Unpack;
using extended_internal::Unpacked;
using fixed_point::Fixed128;
using fixed_point::Fixed256;
namespace tables = elementary_tables;

// |exact - significand 2^exponent| <= error 2^exponent, significand's top
// bit set.
struct Approximation {
    bool negative;
    int exponent;
    U128 significand;
    U128 error;
};

template <class Fixed>
Approximation Approximate(const Fixed& value, int extraExponent, U128 error) {
    Approximation a{value.Negative(), 0, 0, error};
    value.Normalised(a.significand, a.exponent);
    a.exponent += extraExponent;
    return a;
}

// The correctly rounded value when no midpoint lies within the error,
// otherwise none.
std::optional<Extended> RoundIfCertain(const Approximation& a) {
    const int biased = a.exponent + 64 + kExponentOffset;
    const int dropped = biased >= 1 ? 64 : 65 - biased;  // bits below the result's last one
    if (dropped > 128) {
        // Below 2^-16446, half the smallest subnormal value: zero, unless the
        // error reaches up to that midpoint.
        if (a.significand + a.error < a.significand) return std::nullopt;
        return SignedZero(a.negative);
    }
    const U128 half = static_cast<U128>(1) << (dropped - 1);
    const U128 low = dropped == 128 ? a.significand : a.significand & ((static_cast<U128>(1) << dropped) - 1);
    const U128 distance = low > half ? low - half : half - low;
    if (distance <= a.error) return std::nullopt;
    return Pack(a.negative, a.exponent, a.significand);
}

// Degrees and error bounds of the two paths (see Ln and Exp below); the
// bounds are in units of the approximation's last bit and generous.
template <class Fixed>
struct Precision;
// The fast path sums the terms from r^kLnFixedTerms (r^kExpFixedTerms) up
// in doubles: they are below 2^-59 (2^-66), so the doubles' relative error
// of a few 2^-53 adds under 2^-110 to the result.
template <>
struct Precision<Fixed128> {
    static constexpr int kLnTerms = 13;   // |r| < 2^-8.5: r^13 / 14 < 2^-114
    static constexpr int kExpTerms = 10;  // |r| < 2^-9.5: r^10 / 10! < 2^-116
    static constexpr int kLnFixedTerms = 7;
    static constexpr int kExpFixedTerms = 6;
    static constexpr U128 kError = static_cast<U128>(1) << 32;  // 2^-96 of the result
};
template <>
struct Precision<Fixed256> {
    static constexpr int kLnTerms = 29;   // r^29 / 30 < 2^-250
    static constexpr int kExpTerms = 20;  // r^20 / 20! < 2^-251
    static constexpr int kLnFixedTerms = kLnTerms;
    static constexpr int kExpFixedTerms = kExpTerms;
    static constexpr U128 kError = 8;     // 2^-124 of the result: the 128 bits kept of 240
};

// sum of coefficient[k] x^(k - from) for k = from .. count - 1, in doubles.
double DoubleTail(const double* coefficients, int from, int count, double x) {
    double p = coefficients[count - 1];
    for (int k = count - 2; k >= from; --k) p = p * x + coefficients[k];
    return p;
}

// 1 / (k + 1) and 1 / k!, formed once per width.
template <class Fixed>
struct Coefficients {
    Fixed reciprocals[Precision<Fixed>::kLnTerms];
    Fixed inverseFactorials[Precision<Fixed>::kExpTerms];
    double reciprocalsAsDoubles[Precision<Fixed>::kLnTerms] = {};
    double inverseFactorialsAsDoubles[Precision<Fixed>::kExpTerms] = {};
    Coefficients() {
        for (int k = 0; k < Precision<Fixed>::kLnTerms; ++k) reciprocals[k] = Fixed::Reciprocal(static_cast<std::uint64_t>(k) + 1);
        inverseFactorials[0] = Fixed::FromInteger(1);
        for (int k = 1; k < Precision<Fixed>::kExpTerms; ++k)
            inverseFactorials[k] = inverseFactorials[k - 1].DividedBy(static_cast<std::uint64_t>(k));
        if constexpr (std::is_same_v<Fixed, Fixed128>) {
            // Each below 1: to 2^-64, then rounded to a double, within 2^-52 of it.
            for (int k = 0; k < Precision<Fixed>::kLnTerms; ++k) reciprocalsAsDoubles[k] = reciprocals[k].SmallToDouble();
            for (int k = 1; k < Precision<Fixed>::kExpTerms; ++k)
                inverseFactorialsAsDoubles[k] = inverseFactorials[k].SmallToDouble();
            inverseFactorialsAsDoubles[0] = 1;
        }
    }
};

template <class Fixed>
const Coefficients<Fixed>& CoefficientsOf() {
    static const Coefficients<Fixed> coefficients;
    return coefficients;
}

// sum of c[k] x^k for k < kTerms by Horner's rule; the terms from
// kFixedTerms up in doubles (cAsDoubles), where Precision allows it.
template <int kFixedTerms, class Fixed, int kTerms>
Fixed Series(const Fixed (&c)[kTerms], const double (&cAsDoubles)[kTerms], const Fixed& x) {
    Fixed p = c[kTerms - 1];
    if constexpr (kFixedTerms < kTerms) p = Fixed::FromDouble(DoubleTail(cAsDoubles, kFixedTerms, kTerms, x.SmallToDouble()));
    for (int k = kFixedTerms - 1; k >= 0; --k) p = p * x + c[k];
    return p;
}

// ln(1 + r) / r = sum of (-r)^k / (k + 1); with |r| < 2^-8.5 each step's
// truncation adds under one unit, the sum's error stays below three units
// of 2^-fraction.
template <class Fixed>
Fixed Log1pOverR(const Fixed& r) {
    const auto& coefficients = CoefficientsOf<Fixed>();
    return Series<Precision<Fixed>::kLnFixedTerms>(coefficients.reciprocals, coefficients.reciprocalsAsDoubles, -r);
}

// x = 2^e m, m in [0.75, 1.5), so that x near 1 has e = 0 and no
// cancellation between e ln 2 and ln m. With i = round(256 m) and c close
// to 1 / (i / 256) of 17 bits, r = m c - 1 is exact and |r| < 2^-8.5;
// ln x = e ln 2 - ln c + ln(1 + r).
struct LnReduction {
    int e;
    int mShift;           // m = significand / 2^mShift
    std::uint64_t significand;
    const tables::LnEntry* entry;
};

LnReduction ReduceLn(const Unpacked& x) {
    LnReduction reduction{x.exponent + 63, 63, x.significand, nullptr};
    if (x.significand >= 0xC000000000000000u) {
        reduction.mShift = 64;
        reduction.e += 1;
    }
    const int i = static_cast<int>(((x.significand >> (reduction.mShift - 9)) + 1) >> 1);
    reduction.entry = &tables::kLnTable[i - 192];
    return reduction;
}

// |ln x| >= 2^-9.1 unless e = 0 and c = 1 (m within 1/512 of 1), where ln x
// = r ln(1 + r) / r is formed relative to r, which is exact. Otherwise the
// absolute error is below 16 units of 2^-fraction (e ln 2 with its third
// limb, -ln c, r ln(1 + r)/r): relative, below 2^(13 - fraction).
template <class Fixed>
Approximation LnApproximation(const LnReduction& x) {
    // m c - 1 = (significand c 2^16 - 2^(mShift + 16)) 2^-(mShift + 16), exact.
    const U128 product = static_cast<U128>(x.significand) * x.entry->reciprocal;
    const U128 one = static_cast<U128>(1) << (x.mShift + 16);
    const bool rNegative = product < one;
    const U128 rMagnitude = rNegative ? one - product : product - one;
    const int rExponent = -(x.mShift + 16);
    if (x.e == 0 && x.entry->reciprocal == 65536) {
        // r itself, scaled into [1/2, 1), times ln(1 + r) / r.
        const int length = 128 - extended_internal::CountLeadingZeros(rMagnitude);
        const Fixed r = Fixed::FromScaled(rMagnitude, rExponent, rNegative);
        const Fixed rScaled = Fixed::FromScaled(rMagnitude, -length, rNegative);
        return Approximate(rScaled * Log1pOverR(r), rExponent + length, Precision<Fixed>::kError);
    }
    const Fixed r = Fixed::FromScaled(rMagnitude, rExponent, rNegative);
    const Fixed sum = Fixed::ConstantTimes(tables::kLn2, x.e) + Fixed::FromConstant(x.entry->minusLnC) + r * Log1pOverR(r);
    return Approximate(sum, 0, Precision<Fixed>::kError);
}

// exp x = 2^q 2^(j / 256) exp r, with k = 256 q + j = round(x 256 / ln 2)
// and r = x - k ln 2 / 256, |r| < 2^-9.5. The argument's truncation to the
// fixed point, the reduction (ln 2 / 256 times k, with its third limb),
// Horner's rule and the product with 2^(j / 256) add below 16 units of
// 2^-fraction to a value in [0.99, 2.01): relative, below 2^(4 - fraction).
template <class Fixed>
Approximation ExpApproximation(const Unpacked& x, std::int64_t k) {
    const Fixed r = Fixed::FromScaled(x.significand, x.exponent, x.negative) - Fixed::ConstantTimes(tables::kLn2By256, k);
    const auto& coefficients = CoefficientsOf<Fixed>();
    const Fixed p =
        Series<Precision<Fixed>::kExpFixedTerms>(coefficients.inverseFactorials, coefficients.inverseFactorialsAsDoubles, r);
    const Fixed value = Fixed::FromConstant(tables::kExp2Table[k & 255]) * p;
    return Approximate(value, static_cast<int>(k >> 8), Precision<Fixed>::kError);
}

template <class Reduction, class Fast, class Accurate>
Extended Decide(const Reduction& reduction, Fast fast, Accurate accurate) {
    if (auto rounded = RoundIfCertain(fast(reduction))) return *rounded;
    const Approximation a = accurate(reduction);
    if (auto rounded = RoundIfCertain(a)) return *rounded;
    return Pack(a.negative, a.exponent, a.significand);
}

}  // namespace

Extended ExtendedLn(Extended x) {
    if (x.IsNaN()) return Quieted(x);
    if (x.IsZero()) return -Extended::Infinity();
    if (x.SignBit()) return Extended::DefaultNaN();
    if (x.IsInfinite()) return x;
    const LnReduction reduction = ReduceLn(Unpack(x));
    if (reduction.e == 0 && reduction.significand == 0x8000000000000000u && reduction.mShift == 63) return Extended();  // ln 1
    return Decide(reduction, LnApproximation<Fixed128>, LnApproximation<Fixed256>);
}

Extended ExtendedExp(Extended x) {
    if (x.IsNaN()) return Quieted(x);
    if (x.IsInfinite()) return x.SignBit() ? Extended() : x;
    if (x.IsZero()) return 1;
    // Beyond ln of the largest value, and below ln of half the smallest
    // subnormal one, with a margin; and so close to 0 that exp x lies
    // nearer to 1 than half a unit either way.
    const Unpacked u = Unpack(x);
    const int top = u.exponent + 63;  // 2^top <= |x| < 2^(top + 1)
    if (top < -70) return 1;
    if (top >= 13) {
        if (x > 11357) return Extended::Infinity();
        if (x < -11450) return Extended();
    }
    // k need only be near round(x 256 / ln 2): x to 2^-48 in a double will do.
    const double scaled = Fixed128::FromScaled(u.significand, u.exponent, u.negative).RoughToDouble() * 369.3299304675746;  // 256 / ln 2
    const auto k = static_cast<std::int64_t>(scaled + (scaled < 0 ? -0.5 : 0.5));
    return Decide(u, [k](const Unpacked& v) { return ExpApproximation<Fixed128>(v, k); },
                  [k](const Unpacked& v) { return ExpApproximation<Fixed256>(v, k); });
}

}  // namespace rtl
