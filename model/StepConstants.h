#pragma once
// What the step's arithmetic shares between its instruction sets.

namespace growth {

// An unevaluated sum h + l of two doubles.
struct DoubleDouble {
    double h;
    double l;
};

// The step's fixed values, read once per step.
struct StepConstants {
    double mean;
    double alpha;
    DoubleDouble greyScale;  // 255 / max rounded to the extended format, as an exact sum
};

// The error bounds of the step's double-double ln and exp, relative, as
// proven beside them in StepArithmetic.inc (2^-95.36 and 2^-100.66)
// (the tests measure them against MPFR and hold them to these), and the
// bound their 64-bit roundings take instead: kLnExpMargin wider, in units of
// the result's 64th bit (2^(E - 63) for a result in [2^E, 2^(E + 1))), in
// which a relative 2^-85 is at most 2^-21 units. The margin leaves about one
// argument in 2^20 to the rule's own functions.
inline constexpr double kLnRelativeError = 0x1p-95;
inline constexpr double kExpRelativeError = 0x1p-100;
inline constexpr double kLnExpMargin = 0x1p10;
inline constexpr double kLnExpErrorUnits = 0x1p-21;

}  // namespace growth
