#include "ElementaryFunctions.h"

#include <cmath>
#include <limits>

#include "ElementaryTables.h"

// Both functions reduce the argument to a small interval with exact
// operations, take the rest of the value from a table of pairs, and sum the
// parts from the smallest up, with the rounding error of the large parts
// carried along, so that one rounding at the very end dominates the error.
namespace rtl {

namespace {

constexpr Extended kInfinity = std::numeric_limits<Extended>::infinity();

// ln 2 split into 48 leading bits, so that e * kLn2Hi is exact for every
// binary exponent e of an extended value, and the rest.
constexpr Extended kLn2Hi = 0xb.17217f7d1cfp-4L;
constexpr Extended kLn2Lo = 0xf.35793c7673007e6p-53L;

// ln 2 / 32 split into 44 leading bits, so that k * kLn2By32Hi is exact for
// every |k| < 2^20, and the rest.
constexpr Extended k32ByLn2 = 0xb.8aa3b295c17f0bcp+2L;
constexpr Extended kLn2By32Hi = 0xb.17217f7d1cp-9L;
constexpr Extended kLn2By32Lo = 0xf.79abc9e3b39803fp-53L;

// exp beyond these arguments is out of the extended range: above, infinity;
// below, under half of the smallest subnormal.
constexpr Extended kExpOverflow = 11356.5234062941439488L;
constexpr Extended kExpUnderflow = -11400.0L;

// a + b = sum + error exactly, whatever their magnitudes (Knuth's TwoSum).
struct ExactSum {
    Extended sum;
    Extended error;
};

ExactSum TwoSum(Extended a, Extended b) {
    const Extended sum = a + b;
    const Extended bPart = sum - a;
    const Extended aPart = sum - bPart;
    return {sum, (a - aPart) + (b - bPart)};
}

// The upper 32 bits of x's significand (Veltkamp's split): x - Upper32(x)
// has at most 32 significant bits.
Extended Upper32(Extended x) {
    const Extended scaled = x * 4294967297.0L;  // 2^32 + 1
    return scaled - (scaled - x);
}

}  // namespace

Extended ExtendedLn(Extended x) {
    if (std::isnan(x) || x < 0) return std::numeric_limits<Extended>::quiet_NaN();
    if (x == 0) return -kInfinity;
    if (std::isinf(x)) return x;

    // x = 2^e * m with m in [0.75, 1.5): no cancellation between e ln 2 and
    // ln m for x near 1.
    int e = 0;
    Extended m = std::frexp(x, &e) * 2;  // [1, 2), exact
    e -= 1;
    if (m >= 1.5L) {
        m /= 2;
        e += 1;
    }
    // m = F (1 + u) with F = i / 128 the nearest table point; m - F is exact.
    const int i = static_cast<int>(std::rint(m * 128));
    const Extended F = static_cast<Extended>(i) / 128;
    const Extended f = m - F;
    // u = f / F as a sum of two parts: uHi * F is exact (32 + 8 bits), and so
    // is f - uHi * F, which leaves only the small part's rounding.
    const Extended u = f / F;
    const Extended uHi = Upper32(u);
    const Extended uLo = (f - uHi * F) / F;

    // ln(1 + u) = u + u^2 P(u), |u| <= 1/192; the terms up to u^10 leave an
    // error below 2^-78 relative to u.
    Extended p = -1.0L / 10;
    p = p * u + 1.0L / 9;
    p = p * u - 1.0L / 8;
    p = p * u + 1.0L / 7;
    p = p * u - 1.0L / 6;
    p = p * u + 1.0L / 5;
    p = p * u - 1.0L / 4;
    p = p * u + 1.0L / 3;
    p = p * u - 1.0L / 2;
    const Extended tail = u * u * p;

    const ExtendedPair& lnF = kLnTable[i - 96];
    const Extended eExtended = static_cast<Extended>(e);
    const ExactSum first = TwoSum(eExtended * kLn2Hi, lnF.hi);
    const ExactSum second = TwoSum(first.sum, uHi);
    const Extended low = ((eExtended * kLn2Lo + lnF.lo) + (first.error + second.error)) + (uLo + tail);
    return second.sum + low;
}

Extended ExtendedExp(Extended x) {
    if (std::isnan(x)) return x;
    if (x > kExpOverflow) return kInfinity;
    if (x < kExpUnderflow) return 0;

    // x = (32 m + j) ln2/32 + r with |r| <= ln2/64; x - k * kLn2By32Hi is
    // exact, since both are close and the product is.
    const Extended k = std::rint(x * k32ByLn2);
    const Extended rHi = x - k * kLn2By32Hi;
    const Extended rLo = -(k * kLn2By32Lo);
    const Extended r = rHi + rLo;
    const long kInteger = static_cast<long>(k);
    const long j = ((kInteger % 32) + 32) % 32;
    const long m = (kInteger - j) / 32;

    // exp(r) - 1 = r + r^2 Q(r); the terms up to r^8 leave an error below
    // 2^-76 relative to the result.
    Extended q = 1.0L / 40320;
    q = q * r + 1.0L / 5040;
    q = q * r + 1.0L / 720;
    q = q * r + 1.0L / 120;
    q = q * r + 1.0L / 24;
    q = q * r + 1.0L / 6;
    q = q * r + 1.0L / 2;
    const Extended expm1 = rHi + (rLo + r * r * q);

    // 2^(j/32) exp(r) = T + T (exp(r) - 1), T = T.hi + T.lo.
    const ExtendedPair& T = kExp2Table[j];
    const Extended scaled = T.hi + (T.lo + T.hi * expm1);
    return std::ldexp(scaled, static_cast<int>(m));
}

}  // namespace rtl
