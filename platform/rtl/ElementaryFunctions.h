#pragma once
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

}  // namespace rtl
