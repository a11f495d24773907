#pragma once
#include <array>
#include <cstdint>

#include "Extended.h"

// The natural logarithm and the exponential function in extended
// precision, computed from table values and the four basic operations
// alone. Every basic operation on extended values is rounded exactly as
// IEEE 754 prescribes, so these functions give the same bits on every
// system and with every C library, where each system's logl and expl
// differ in the last bits. Both are correctly rounded: the result is the
// extended value nearest the exact one (ElementaryFunctions.cpp argues the
// error bounds; the tests check against MPFR).
//
// They report nothing: ln of a negative number or of a NaN is a NaN, ln 0
// is minus infinity, exp of a large argument is infinity and of a very
// negative one 0. FloatMath's Ln and Exp turn these into the program's
// errors.
namespace rtl {

Extended ExtendedLn(Extended x);
Extended ExtendedExp(Extended x);

// How many arguments so far needed the accurate path of each function, and
// how many of those it could not decide either: none, by the argument in
// ElementaryFunctions.cpp (a debug build stops there). For the accuracy
// tests.
struct ElementaryPathCounts {
    std::uint64_t lnAccurate = 0, expAccurate = 0, undecided = 0;
};
ElementaryPathCounts ElementaryPathCountsSoFar();

// The same functions with their accurate paths alone, which the fast paths
// leave to only a few arguments in 2^24: for the accuracy tests.
Extended ExtendedLnAccurately(Extended x);
Extended ExtendedExpAccurately(Extended x);

// The accurate paths' approximation before it is rounded, for the tests
// that measure its error: (-1)^negative magnitude 2^lastBitExponent, the
// magnitude least significant limb first, within error 2^lastBitExponent
// of the exact value. For ln, x is positive, finite, normal and not 1; for
// exp, 2^-70 <= |x| <= 11450.
struct AccurateApproximation {
    bool negative;
    int lastBitExponent;
    std::array<std::uint64_t, 5> magnitude;
    std::uint64_t error;
};
AccurateApproximation LnAccurateApproximation(Extended x);
AccurateApproximation ExpAccurateApproximation(Extended x);

}  // namespace rtl
