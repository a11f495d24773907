#pragma once
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "Exceptions.h"

static_assert(LDBL_MANT_DIG == 64,
              "this build needs x86-64's extended long double (64-bit significand)");

// Arithmetic in extended precision that raises the floating-point errors at
// the operation that causes them: an invalid operation raises EInvalidOp, a
// division of a non-zero number by zero EZeroDivide, a result too large for
// its destination EOverflow. Underflow and inexact results pass silently.
// The faults are found by testing operands and results, never by traps or
// status flags, so the processor's own fault masks stay as the toolkit wants
// them.
namespace rtl {

using Extended = long double;

[[noreturn]] void RaiseInvalidOp();
[[noreturn]] void RaiseZeroDivide();
[[noreturn]] void RaiseOverflow();

inline Extended CheckResult(Extended result, Extended a, Extended b) {
    if (std::isnan(result)) RaiseInvalidOp();
    if (std::isinf(result) && std::isfinite(a) && std::isfinite(b)) RaiseOverflow();
    return result;
}

inline Extended Add(Extended a, Extended b) { return CheckResult(a + b, a, b); }
inline Extended Mul(Extended a, Extended b) { return CheckResult(a * b, a, b); }

inline Extended Div(Extended a, Extended b) {
    if (b == 0) {
        if (a == 0 || std::isnan(a)) RaiseInvalidOp();
        RaiseZeroDivide();
    }
    return CheckResult(a / b, a, b);
}

// Rounds to the 53 bits of a double, as storing into a double does; a value
// whose rounded result lies beyond the largest double overflows.
inline double StoreDouble(Extended value) {
    const double stored = static_cast<double>(value);
    if (std::isinf(stored) && !std::isinf(value)) RaiseOverflow();
    return stored;
}

// An ordered comparison: a NaN on either side is an invalid operation.
inline bool Greater(Extended a, Extended b) {
    if (std::isunordered(a, b)) RaiseInvalidOp();
    return a > b;
}

// Rounds to the nearest integer, an exact half to the even neighbour (in the
// program's rounding mode, which InitFloatingPoint sets). A value
// whose rounded result lies outside the 64-bit signed range, or a NaN, is an
// invalid operation.
std::int64_t Round(Extended value);

// The natural logarithm and the exponential function, the same bits in
// every build (ElementaryFunctions.h); ln 0 counts as a division by zero,
// ln of a negative number as an invalid operation.
Extended Ln(Extended value);
Extended Exp(Extended value);

// base to the power exponent, for base >= 0, decided in this order:
// exponent 0 gives 1; base 0 with a positive exponent gives 0; a whole
// exponent of at most 2147483647 in magnitude is an integer power by
// repeated squaring (1 / result for a negative one); otherwise
// exp(exponent * ln base).
Extended Power(Extended base, Extended exponent);

}  // namespace rtl
