#include "ElementaryFunctions.h"

#include <atomic>
#include <bit>
#include <cassert>
#include <cmath>
#include <optional>
#include <type_traits>

#include "ElementaryTables.h"
#include "ExtendedRounding.h"
#include "FixedPoint.h"

// Both functions are correctly rounded: the result is the extended value
// nearest the exact one. Each runs a fast path in 128-bit fixed point with
// a proven error bound, and tests whether the bound leaves the rounding in
// doubt (the exact value could lie on either side of a midpoint between two
// extended values). Only then, about once in 2^24 arguments for ln and once
// in 2^35 for exp, the reduction runs again in 320-bit fixed point (304
// fraction bits), and the rounding is decided on all of its bits against
// an error bound counted in units of its own last bit.
//
// What is proven: the accurate approximation lies within its stated error
// of the exact value (argued at LnAccurate and ExpAccurate; the tests
// measure it against MPFR), and that error is below 2^-215 units in the
// last place of the result (exp: 4|k| + 16 units of 2^-304 with
// |k| < 2^22.1, on a value in [0.99, 2.01) whose last place is 2^-64 or
// more; ln: |e| + 16 units on a value of at least 2^-9.1, or of 0.288 |e|
// when e is not 0, under 2^-226; ln near 1: 8 units on a value in [1/4, 1),
// under 2^-236). So whenever the exact result lies farther than 2^-215
// units from every midpoint, the accurate path rounds it correctly, and
// knows that it does.
//
// What is assumed: that no extended argument has its exact ln or exp that
// close to a midpoint. The exact result is never a midpoint (it is
// transcendental, except ln 1 and exp 0, which are exact and handled
// first); the fraction of a unit by which it misses the nearest midpoint
// behaves as a uniform random number, so that among the 2^80 extended
// arguments the expected number within 2^-215 units of one is 2^-134, far
// below one; the closest ones known lie near 2^-54 units. Where the
// assumption failed, the result would be the extended value nearest the
// accurate approximation, at worst one unit off; that case is counted
// (ElementaryPathCountsSoFar, read by the accuracy tests) and stops a debug
// build.
//
// The fast paths reduce their argument in two table steps, so that the
// series left over is short and its higher terms fit in doubles; the
// accurate path reduces in one step and sums a long series.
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
using fixed_point::Fixed320;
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
    if (biased >= 1) {
        // A normal result: the low 64 bits go.
        // low - 2^63 as a signed number, and its magnitude without a branch:
        // the low bits are as often above the midpoint as below.
        const auto fromHalf = static_cast<std::int64_t>(static_cast<std::uint64_t>(a.significand) ^ 0x8000000000000000u);
        const auto mask = static_cast<std::uint64_t>(fromHalf >> 63);
        const std::uint64_t distance = (static_cast<std::uint64_t>(fromHalf) ^ mask) - mask;
        if (distance <= a.error) return std::nullopt;
        return Pack(a.negative, a.exponent, a.significand);
    }
    const int dropped = 65 - biased;  // bits below the result's last one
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

// The one-step reduction's series lengths (see LnNearOne, LnAccurate and
// ExpAccurate below). In 128 bits it serves ln near 1 only, and sums the
// terms from r^kLnFixedTerms up in doubles: they are below 2^-59, so the
// doubles' relative error of a few 2^-53 adds under 2^-110 to the result.
// The 128-bit bound is in units of the approximation's last bit, and
// generous.
template <class Fixed>
struct Precision;
template <>
struct Precision<Fixed128> {
    static constexpr int kLnTerms = 13;  // |r| < 2^-8.5: r^13 / 14 < 2^-114
    static constexpr int kLnFixedTerms = 7;
    static constexpr U128 kError = static_cast<U128>(1) << 32;  // 2^-96 of the result
};
template <>
struct Precision<Fixed320> {
    static constexpr int kLnTerms = 36;   // |r| < 2^-8.5: r^36 / 37 < 2^-311
    static constexpr int kLnFixedTerms = kLnTerms;
    static constexpr int kExpTerms = 24;  // |r| < 2^-9.5: r^24 / 24! < 2^-307
};

// The two-step fast paths' bounds (argued at LnFast and ExpFast).
constexpr U128 kLnFastError = static_cast<U128>(1) << 39;   // 2^-89 of the result
constexpr U128 kExpFastError = static_cast<U128>(1) << 28;  // 2^-100 of the result

// sum of coefficient[k] x^(k - from) for k = from .. count - 1, in doubles.
double DoubleTail(const double* coefficients, int from, int count, double x) {
    double p = coefficients[count - 1];
    for (int k = count - 2; k >= from; --k) p = p * x + coefficients[k];
    return p;
}

// sum of c[k] x^k for k < count by Horner's rule, p standing for the sum
// of the terms from x^count up divided by x^count.
template <class Fixed>
Fixed Horner(const Fixed* c, int count, const Fixed& x, Fixed p) {
    for (int k = count - 1; k >= 0; --k) p = p * x + c[k];
    return p;
}

// 1 / (k + 1), formed once per width; in doubles where the width sums its
// higher terms so.
template <class Fixed>
struct LnCoefficients {
    Fixed reciprocals[Precision<Fixed>::kLnTerms];
    double reciprocalsAsDoubles[Precision<Fixed>::kLnTerms] = {};
    LnCoefficients() {
        for (int k = 0; k < Precision<Fixed>::kLnTerms; ++k) reciprocals[k] = Fixed::Reciprocal(static_cast<std::uint64_t>(k) + 1);
        // Each below 1: to 2^-64, then rounded to a double, within 2^-52 of it.
        if constexpr (std::is_same_v<Fixed, Fixed128>)
            for (int k = 0; k < Precision<Fixed>::kLnTerms; ++k) reciprocalsAsDoubles[k] = reciprocals[k].SmallToDouble();
    }
};

template <class Fixed>
const LnCoefficients<Fixed>& LnCoefficientsOf() {
    static const LnCoefficients<Fixed> coefficients;
    return coefficients;
}

// 1 / k!, for the accurate exp: each division truncates, so that c[k] is
// within 1 + 1/k + 1/(k (k-1)) + ... < 2 units.
struct InverseFactorials {
    Fixed320 c[Precision<Fixed320>::kExpTerms];
    InverseFactorials() {
        c[0] = Fixed320::FromInteger(1);
        for (int k = 1; k < Precision<Fixed320>::kExpTerms; ++k) c[k] = c[k - 1].DividedBy(static_cast<std::uint64_t>(k));
    }
};

// ln(1 + r) / r = sum of (-r)^k / (k + 1); with |r| < 2^-8.5 each step's
// truncation and each coefficient's add under one unit each, so that with
// the terms left out the sum's error stays below 3.1 units of 2^-fraction.
template <class Fixed>
Fixed Log1pOverR(const Fixed& r) {
    const auto& coefficients = LnCoefficientsOf<Fixed>();
    constexpr int kTerms = Precision<Fixed>::kLnTerms, kFixedTerms = Precision<Fixed>::kLnFixedTerms;
    Fixed higher;
    if constexpr (kFixedTerms < kTerms)
        higher = Fixed::FromDouble(DoubleTail(coefficients.reciprocalsAsDoubles, kFixedTerms, kTerms, (-r).SmallToDouble()));
    return Horner(coefficients.reciprocals, kFixedTerms, -r, higher);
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
    // m >= 1.5 moves to m / 2, without a branch (it is so for a third of all arguments).
    const int upper = static_cast<int>(x.significand >> 62) - 2;  // the top bit is set
    LnReduction reduction{x.exponent + 63 + upper, 63 + upper, x.significand, nullptr};
    const int i = static_cast<int>(((x.significand >> (reduction.mShift - 9)) + 1) >> 1);
    reduction.entry = &tables::kLnTable[i - 192];
    return reduction;
}

bool NearOne(const LnReduction& x) { return x.e == 0 && x.entry->reciprocal == 65536; }

// r = m c - 1 = (significand c 2^16 - 2^(mShift + 16)) 2^-(mShift + 16), exact.
struct LnR {
    U128 magnitude;
    bool negative;
    int exponent;
};

LnR ReducedR(const LnReduction& x) {
    const U128 product = static_cast<U128>(x.significand) * x.entry->reciprocal;
    const U128 one = static_cast<U128>(1) << (x.mShift + 16);
    const bool negative = product < one;
    return {negative ? one - product : product - one, negative, -(x.mShift + 16)};
}

template <class Fixed>
struct ScaledValue {
    Fixed value;
    int extraExponent;
};

// Near 1 (NearOne): ln x = r ln(1 + r) / r, formed relative to r, which is
// exact: r scaled into [1/2, 1), times the series, is value 2^extraExponent.
// The product's error is below 3.1 + 1 units of its last bit, on a value
// in [1/4, 1).
template <class Fixed>
ScaledValue<Fixed> LnNearOne(const LnReduction& x) {
    const LnR r = ReducedR(x);
    const int length = 128 - extended_internal::CountLeadingZeros(r.magnitude);
    const Fixed rScaled = Fixed::FromScaled(r.magnitude, -length, r.negative);
    return {rScaled * Log1pOverR(Fixed::FromScaled(r.magnitude, r.exponent, r.negative)), r.exponent + length};
}

// The fast ln: near 1 the one-step series above; elsewhere a second step
// after the first one's r1 = m c1 - 1: with i = round(2^15 r1) and c2 of 25
// bits close to 1 / (1 + i 2^-15), r = (1 + r1) c2 - 1 = (significand c1
// c2 - 2^(mShift + 40)) 2^-(mShift + 40) is exact in 128 bits, and
// |r| < 2^-15.9. Then
//   ln x = e ln 2 - ln c1 - ln c2 + r - r^2 / 2 + r^3 (1/3 - r/4 + r^2/5 - r^3/6),
// leaving out terms below r^7 / 7 < 2^-114. Errors, in units of 2^-112:
// e ln 2 below 2, each table value 1, r none, r^2 / 2 below 1.5; the
// tail, in doubles, within 7.5 2^-53 of |r^3 / 3| < 2^-49.5 (three
// products, the sum with 1/3 and 1/3 itself, and three times r's own
// error in its conversion to a double) plus r^2 2^-78 and one unit on the
// way back. In all below 2^-99.5; with |ln x| >= 2^-9.01, relative below
// 2^-90.5, 2^37.5 units of the approximation's 128-bit significand.
Approximation LnFast(const LnReduction& x) {
    if (NearOne(x)) {
        const ScaledValue<Fixed128> nearOne = LnNearOne<Fixed128>(x);
        return Approximate(nearOne.value, nearOne.extraExponent, Precision<Fixed128>::kError);
    }
    const int shift = x.mShift + 16;
    const U128 product = static_cast<U128>(x.significand) * x.entry->reciprocal;  // (1 + r1) 2^shift
    const auto r1 = static_cast<fixed_point::I128>(product - (static_cast<U128>(1) << shift));
    const auto i = static_cast<int>(((r1 >> (shift - 16)) + 1) >> 1);  // |i| <= 91
    const tables::LnFineEntry& fine = tables::kLnFineTable[i + 96];
    const U128 fineProduct = product * fine.reciprocal;  // (1 + r) 2^(shift + 24), below 2^105
    // r 2^112 as two's complement, shifted as an unsigned number.
    const U128 rScaled = fineProduct - (static_cast<U128>(1) << (shift + 24));
    const Fixed128 r = Fixed128::FromRaw(static_cast<fixed_point::I128>(rScaled << (Fixed128::kFraction - shift - 24)));
    const double rd = r.TinyToDouble();
    const double tail = rd * rd * rd * (1.0 / 3 + rd * (-0.25 + rd * (0.2 - rd * (1.0 / 6))));
    const Fixed128 sum = Fixed128::ConstantTimes(tables::kLn2, x.e) + Fixed128::FromConstant(x.entry->minusLnC) +
                         Fixed128::FromConstant(fine.minusLnC) + r - r.Squared().Halved() + Fixed128::FromSmallDouble(tail);
    return Approximate(sum, 0, kLnFastError);
}

// round(x scale) for |x| <= 11450 and scale 2^n / ln 2, n <= 16: x to
// 2^-48 in a double will do, k is then within 0.5 + 2^-20 of x scale.
std::int64_t ExpIndex(const Fixed128& x, double scale) {
    const double scaled = x.RoughToDouble() * scale;
    return static_cast<std::int64_t>(scaled + std::copysign(0.5, scaled));
}

// The fast exp: exp x = 2^q 2^(j1 / 256) 2^(j2 / 65536) exp r, with
// k = 65536 q + 256 j1 + j2 = round(x 2^16 / ln 2) and r = x - k ln 2 / 2^16,
// |r| < 2^-17.5 (|k| < 2^30.1), and
//   exp r = 1 + r + r^2 / 2 + r^3 (1/6 + r/24 + r^2/120),
// leaving out terms below r^6 / 720 < 2^-114. Errors, in units of 2^-112:
// r within 3 (the argument's truncation, the reduction's product with its
// third limb), r^2 / 2 within 1.5; the tail, in doubles, within 8 2^-53
// of |r^3 / 6| < 2^-55, plus 2^-78 r^2 / 2 and one unit on the way back:
// exp r within 2^-105. The table values within one unit each, their
// product (in [1, 2.01)) within 4; the product with exp r within 2^-103.9
// of a value in [0.99, 2.01): relative, 2^24.2 units of the
// approximation's 128-bit significand.
Approximation ExpFast(const Unpacked& x) {
    const Fixed128 xFixed = Fixed128::FromScaled(x.significand, x.exponent, x.negative);
    const std::int64_t k = ExpIndex(xFixed, 94548.46219969911);  // 2^16 / ln 2
    const Fixed128 r = xFixed - Fixed128::ConstantTimes(tables::kLn2By65536, k);
    const double rd = r.TinyToDouble();
    const double tail = rd * rd * rd * (1.0 / 6 + rd * (1.0 / 24 + rd * (1.0 / 120)));
    const Fixed128 expR = Fixed128::FromInteger(1) + r + r.Squared().Halved() + Fixed128::FromSmallDouble(tail);
    const Fixed128 table = Fixed128::ProductOfNonNegative(Fixed128::FromConstant(tables::kExp2Table[(k >> 8) & 255]),
                                                          Fixed128::FromConstant(tables::kExp2FineTable[k & 255]));
    return Approximate(Fixed128::ProductOfNonNegative(table, expR), static_cast<int>(k >> 16), kExpFastError);
}

// The accurate paths' result: |exact - value 2^extraExponent| <= error
// units of value's last bit, 2^(extraExponent - 304).
struct WideApproximation {
    Fixed320 value;
    int extraExponent;
    std::uint64_t error;
};

// The accurate exp: exp x = 2^q 2^(j / 256) exp r, with k = 256 q + j =
// round(x 256 / ln 2) and r = x - k ln 2 / 256, |r| < 2^-9.5, |k| < 2^22.1.
// Errors, in units of 2^-304: the argument is exact (its last bit is
// 2^-133 or more); ln 2 / 256 is within one unit, so r within |k|; the
// series at the inexact r within 1.002 |k|, Horner's rule (truncated
// products, coefficients within 2 units) and the terms left out within 4.1;
// 2^(j / 256) < 2 within one unit, the product with it truncated: in all
// below 2.01 |k| + 11 units, taken as 4 |k| + 16, on a value in
// [0.99, 2.01).
[[gnu::noinline]] WideApproximation ExpAccurate(const Unpacked& x) {
    static const InverseFactorials inverseFactorials;
    const std::int64_t k = ExpIndex(Fixed128::FromScaled(x.significand, x.exponent, x.negative), 369.3299304675746);  // 256 / ln 2
    const Fixed320 r = Fixed320::FromScaled(x.significand, x.exponent, x.negative) -
                       Fixed320::FromConstant(tables::kLn2By256, tables::kLn2By256NextLimb).TimesInteger(k);
    const Fixed320 p = Horner(inverseFactorials.c, Precision<Fixed320>::kExpTerms, r, Fixed320());
    const auto j = static_cast<std::size_t>(k & 255);
    const Fixed320 value = Fixed320::FromConstant(tables::kExp2Table[j], tables::kExp2TableNextLimb[j]) * p;
    const auto kMagnitude = static_cast<std::uint64_t>(k < 0 ? -k : k);
    return {value, static_cast<int>(k >> 8), 4 * kMagnitude + 16};
}

// The accurate ln: near 1 as in the fast path, at 304 bits (error below
// 4.1 units, taken as 8). Elsewhere in one step: ln x = e ln 2 - ln c +
// r ln(1 + r) / r. Errors, in units of 2^-304: ln 2 within one unit, so
// e ln 2 within |e|; -ln c within one; r exact; the product with the
// series within 1.02: in all below |e| + 3.1, taken as |e| + 16, on a value
// |ln x| >= 2^-9.1 (c is not 1 or e is not 0).
[[gnu::noinline]] WideApproximation LnAccurate(const LnReduction& x) {
    if (NearOne(x)) {
        const ScaledValue<Fixed320> nearOne = LnNearOne<Fixed320>(x);
        return {nearOne.value, nearOne.extraExponent, 8};
    }
    const LnR r = ReducedR(x);
    const Fixed320 rFixed = Fixed320::FromScaled(r.magnitude, r.exponent, r.negative);
    const auto entry = static_cast<std::size_t>(x.entry - tables::kLnTable);
    const Fixed320 sum = Fixed320::FromConstant(tables::kLn2, tables::kLn2NextLimb).TimesInteger(x.e) +
                         Fixed320::FromConstant(x.entry->minusLnC, tables::kLnTableNextLimb[entry]) + rFixed * Log1pOverR(rFixed);
    return {sum, 0, static_cast<std::uint64_t>(x.e < 0 ? -x.e : x.e) + 16};
}

using WideLimbs = Fixed320::Limbs;
constexpr int kWideBits = 64 * static_cast<int>(std::tuple_size_v<WideLimbs>);

int TopBit(const WideLimbs& m) {
    for (int k = kWideBits / 64 - 1; k >= 0; --k)
        if (m[static_cast<std::size_t>(k)] != 0) return 64 * k + 63 - std::countl_zero(m[static_cast<std::size_t>(k)]);
    return -1;
}

// Whether m lies more than error units from half 2^half + a multiple of
// 2^(half + 1): |m mod 2^(half + 1) - 2^half| > error, for 0 <= half < kWideBits.
bool FartherFromMidpointThan(const WideLimbs& m, int half, std::uint64_t error) {
    WideLimbs below = m;  // m mod 2^half
    for (int k = 0; k < kWideBits / 64; ++k) {
        auto& limb = below[static_cast<std::size_t>(k)];
        if (64 * k >= half) limb = 0;
        else if (64 * k + 64 > half) limb &= (std::uint64_t{1} << (half - 64 * k)) - 1;
    }
    const bool halfBitSet = ((m[static_cast<std::size_t>(half / 64)] >> (half % 64)) & 1) != 0;
    WideLimbs distance = below;
    if (!halfBitSet) {
        // 2^half - below, below < 2^half.
        distance = {};
        distance[static_cast<std::size_t>(half / 64)] = std::uint64_t{1} << (half % 64);
        U128 borrow = 0;
        for (std::size_t k = 0; k < distance.size(); ++k) {
            const U128 part = static_cast<U128>(distance[k]) - below[k] - borrow;
            distance[k] = static_cast<std::uint64_t>(part);
            borrow = (part >> 64) != 0 ? 1 : 0;
        }
    }
    for (std::size_t k = 1; k < distance.size(); ++k)
        if (distance[k] != 0) return true;
    return distance[0] > error;
}

// The 128 bits of m from its top bit down, the last one standing for
// everything below (sticky), for Pack; top >= 127.
U128 TopBitsSticky(const WideLimbs& m, int top) {
    const int lowest = top - 127;
    U128 bits = 0;
    bool rest = false;
    for (int k = 0; k < kWideBits / 64; ++k) {
        const std::uint64_t limb = m[static_cast<std::size_t>(k)];
        const int at = 64 * k - lowest;  // where the limb's bit 0 lands
        if (at >= 0 && at < 128) {
            bits |= static_cast<U128>(limb) << at;
        } else if (at < 0 && at > -64) {
            bits |= static_cast<U128>(limb >> -at);
            rest = rest || (limb << (64 + at)) != 0;
        } else if (at <= -64) {
            rest = rest || limb != 0;
        }
    }
    return bits | static_cast<U128>(rest);
}

// The extended value nearest the approximation, and whether its error
// leaves that in doubt.
struct WideRounding {
    Extended nearest;
    bool certain;
};

WideRounding RoundWide(const WideApproximation& a) {
    const WideLimbs m = a.value.Magnitude();
    const int top = TopBit(m);  // >= 290 (see the bounds above)
    const int topExponent = top - Fixed320::kFraction + a.extraExponent;
    const bool negative = a.value.Negative();
    // The bit worth half the result's last place: 64 below the top for a
    // normal result, at 2^-16446 for a subnormal one.
    const int half = topExponent - 63 + kExponentOffset >= 1 ? top - 64 : Fixed320::kFraction - a.extraExponent - kExponentOffset;
    if (half > top + 1) return {SignedZero(negative), true};  // below a quarter of the smallest subnormal value
    const Extended nearest = Pack(negative, topExponent - 127, TopBitsSticky(m, top));
    return {nearest, half >= 0 && FartherFromMidpointThan(m, half, a.error)};
}

std::atomic<std::uint64_t> lnAccurateCount{0}, expAccurateCount{0}, undecidedCount{0};

[[gnu::noinline]] Extended DecideAccurately(const WideApproximation& a) {
    const WideRounding rounding = RoundWide(a);
    if (!rounding.certain) {
        undecidedCount.fetch_add(1, std::memory_order_relaxed);
        assert(!"an argument within the accurate path's error of a midpoint");
    }
    return rounding.nearest;
}

// kPaths says which paths run: both in turn, or the accurate one alone (for
// the tests).
enum class Paths { kFastThenAccurate, kAccurateOnly };

template <Paths kPaths, class Reduction, class Fast, class Accurate>
Extended Decide(const Reduction& reduction, Fast fast, Accurate accurate, std::atomic<std::uint64_t>& accurateCount) {
    if constexpr (kPaths == Paths::kFastThenAccurate)
        if (auto rounded = RoundIfCertain(fast(reduction))) return *rounded;
    accurateCount.fetch_add(1, std::memory_order_relaxed);
    return DecideAccurately(accurate(reduction));
}

// Whether x is positive, finite and not a zero, in one test of its sign and
// exponent (a positive subnormal value does not pass).
bool PositiveNormal(Extended x) { return static_cast<unsigned>(x.SignAndExponent()) - 1u < 0x7FFEu; }

template <Paths kPaths>
Extended Ln(Extended x) {
    if (!PositiveNormal(x)) {
        if (x.IsNaN()) return Quieted(x);
        if (x.IsZero()) return -Extended::Infinity();
        if (x.SignBit()) return Extended::DefaultNaN();
        if (x.IsInfinite()) return x;
    }
    if (((x.Significand() ^ 0x8000000000000000u) | (x.SignAndExponent() ^ 0x3FFFu)) == 0) return Extended();  // ln 1
    const LnReduction reduction = ReduceLn(Unpack(x));
    return Decide<kPaths>(reduction, LnFast, LnAccurate, lnAccurateCount);
}

template <Paths kPaths>
Extended Exp(Extended x) {
    if (!PositiveNormal(Abs(x))) {
        if (x.IsNaN()) return Quieted(x);
        if (x.IsInfinite()) return x.SignBit() ? Extended() : x;
        if (x.IsZero()) return 1;
    }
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
    return Decide<kPaths>(u, ExpFast, ExpAccurate, expAccurateCount);
}

AccurateApproximation Exposed(const WideApproximation& a) {
    return {a.value.Negative(), a.extraExponent - Fixed320::kFraction, a.value.Magnitude(), a.error};
}

}  // namespace

Extended ExtendedLn(Extended x) { return Ln<Paths::kFastThenAccurate>(x); }
Extended ExtendedExp(Extended x) { return Exp<Paths::kFastThenAccurate>(x); }
Extended ExtendedLnAccurately(Extended x) { return Ln<Paths::kAccurateOnly>(x); }
Extended ExtendedExpAccurately(Extended x) { return Exp<Paths::kAccurateOnly>(x); }

AccurateApproximation LnAccurateApproximation(Extended x) { return Exposed(LnAccurate(ReduceLn(Unpack(x)))); }
AccurateApproximation ExpAccurateApproximation(Extended x) { return Exposed(ExpAccurate(Unpack(x))); }

ElementaryPathCounts ElementaryPathCountsSoFar() {
    return {lnAccurateCount.load(std::memory_order_relaxed), expAccurateCount.load(std::memory_order_relaxed),
            undecidedCount.load(std::memory_order_relaxed)};
}

}  // namespace rtl
