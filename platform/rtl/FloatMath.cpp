#include "FloatMath.h"

#include "ElementaryFunctions.h"

namespace rtl {

void RaiseInvalidOp() { throw EInvalidOp(); }
void RaiseZeroDivide() { throw EZeroDivide(); }
void RaiseOverflow() { throw EOverflow(); }

std::int64_t Round(Extended value) {
    const Extended rounded = RoundToIntegral(value);
    constexpr Extended limit = 9223372036854775808.0;  // 2^63
    if (!(rounded >= -limit && rounded < limit)) RaiseInvalidOp();  // a NaN fails the test too
    return ToInt64(rounded);
}

Extended Ln(Extended value) {
    if (value.IsZero()) RaiseZeroDivide();
    if (value.IsNaN() || value.SignBit()) RaiseInvalidOp();  // below 0, since it is not a zero
    return ExtendedLn(value);
}

Extended Exp(Extended value) {
    const Extended result = ExtendedExp(value);
    if (result.IsInfinite() && value.IsFinite()) RaiseOverflow();
    return result;
}

namespace {

Extended IntegerPower(Extended base, std::int32_t n) {
    Extended result = 1;
    Extended running = base;
    std::uint32_t bits = n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
    while (bits != 0) {
        if ((bits & 1u) != 0) result = Mul(result, running);
        bits >>= 1;
        if (bits != 0) running = Mul(running, running);
    }
    return n < 0 ? Div(1, result) : result;
}

// Whether x is a whole number of magnitude at most 2147483647, from its
// encoding: the same answer as Trunc(x) == x && Abs(x) <= 2147483647,
// at a fraction of the cost, since every power asks it.
bool IsWholeWithin32Bits(Extended x) {
    const int unbiased = x.BiasedExponent() - 16383;  // 2^unbiased <= |x| < 2^(unbiased + 1)
    if (unbiased < 0) return x.IsZero();              // |x| < 1, subnormal values included
    if (unbiased > 30) return false;                  // |x| >= 2^31, infinities and NaNs included
    return (x.Significand() << (unbiased + 1)) == 0;  // no bit below the units place
}

}  // namespace

Extended Power(Extended base, Extended exponent) {
    if (exponent.IsZero()) return 1;
    if (base.IsZero() && exponent > 0) return 0;
    if (IsWholeWithin32Bits(exponent)) return IntegerPower(base, ToInt32(exponent));
    return Exp(Mul(exponent, Ln(base)));
}

}  // namespace rtl
