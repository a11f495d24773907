#pragma once
#include <cmath>
#include <cstdint>

#include "Exceptions.h"
#include "Extended.h"

// Arithmetic in extended precision that raises the floating-point errors at
// the operation that causes them: an invalid operation raises EInvalidOp, a
// division of a non-zero number by zero EZeroDivide, a result too large for
// its destination EOverflow. Underflow and inexact results pass silently.
// The faults are found by testing operands and results, never by traps or
// status flags, so the processor's own fault masks stay as the toolkit wants
// them.
namespace rtl {

[[noreturn]] void RaiseInvalidOp();
[[noreturn]] void RaiseZeroDivide();
[[noreturn]] void RaiseOverflow();

inline Extended CheckResult(Extended result, Extended a, Extended b) {
    if (!result.IsFinite()) {
        if (result.IsNaN()) RaiseInvalidOp();
        if (a.IsFinite() && b.IsFinite()) RaiseOverflow();
    }
    return result;
}

inline Extended Add(Extended a, Extended b) { return CheckResult(a + b, a, b); }
inline Extended Mul(Extended a, Extended b) { return CheckResult(a * b, a, b); }

inline Extended Div(Extended a, Extended b) {
    if (b.IsZero()) {
        if (a.IsZero() || a.IsNaN()) RaiseInvalidOp();
        RaiseZeroDivide();
    }
    return CheckResult(a / b, a, b);
}

// Rounds to the 53 bits of a double, as storing into a double does; a value
// whose rounded result lies beyond the largest double overflows.
inline double StoreDouble(Extended value) {
    const double stored = value.ToDouble();
    if (std::isinf(stored) && !value.IsInfinite()) RaiseOverflow();
    return stored;
}

// An ordered comparison: a NaN on either side is an invalid operation.
inline bool Greater(Extended a, Extended b) {
    if (a.IsNaN() || b.IsNaN()) RaiseInvalidOp();
    return a > b;
}

// Rounds to the nearest integer, an exact half to the even neighbour. A value
// whose rounded result lies outside the 64-bit signed range, or a NaN, is an
// invalid operation.
std::int64_t Round(Extended value);

// The natural logarithm and the exponential function, correctly rounded
// (ElementaryFunctions.h); ln 0 counts as a division by zero,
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
