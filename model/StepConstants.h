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

}  // namespace growth
