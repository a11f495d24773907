#include "FloatMath.h"

#include "ElementaryFunctions.h"

namespace rtl {

void RaiseInvalidOp() { throw EInvalidOp(); }
void RaiseZeroDivide() { throw EZeroDivide(); }
void RaiseOverflow() { throw EOverflow(); }

std::int64_t Round(Extended value) {
    // rint rounds in the current mode, which the program keeps at "to
    // nearest, ties to even" (InitFloatingPoint); on x87 it is one frndint.
    const Extended rounded = std::rint(value);
    constexpr Extended limit = 9223372036854775808.0L;  // 2^63
    if (!(rounded >= -limit && rounded < limit)) RaiseInvalidOp();  // a NaN fails the test too
    // Already whole and in range: fistp stores it as it is, without the two
    // control-word changes that a truncating cast costs on x87.
    std::int64_t result;
    asm("fistpll %0" : "=m"(result) : "t"(rounded) : "st");
    return result;
}

Extended Ln(Extended value) {
    if (value == 0) RaiseZeroDivide();
    if (std::isnan(value) || value < 0) RaiseInvalidOp();
    return ExtendedLn(value);
}

Extended Exp(Extended value) {
    const Extended result = ExtendedExp(value);
    if (std::isinf(result) && std::isfinite(value)) RaiseOverflow();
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

}  // namespace

Extended Power(Extended base, Extended exponent) {
    if (exponent == 0) return 1;
    if (base == 0 && exponent > 0) return 0;
    if (std::trunc(exponent) == exponent && std::fabs(exponent) <= 2147483647.0L)
        return IntegerPower(base, static_cast<std::int32_t>(exponent));
    return Exp(Mul(exponent, Ln(base)));
}

}  // namespace rtl
