#pragma once
// The step's arithmetic's tables in double-double form, made once from the
// run-time library's integer tables (each of whose constants is its value,
// exact [tables-exact] to the last limb: proofs/tables_check.py, at 500
// bits), in code of the build's baseline instruction set, at their first
// use: every variant of the arithmetic
// (StepArithmetic.h) reads the same values, and none of them runs a
// constructor of its own.
#include "StepConstants.h"

namespace growth {

struct StepTables {
    DoubleDouble ln2;         // high part of 42 bits: e ln 2 is exact for |e| < 2^11
    DoubleDouble ln2By65536;  // high part of 26 bits, then 53
    double ln2By65536Third;
    DoubleDouble ln2By256;  // high part of 34 bits (k h exact for |k| < 2^19), then 53
    double ln2By256Third;
    // Each step of ln's reduction as one entry, c and -ln c, so that a
    // cell's look-up reads one cache line.
    struct LnStep {
        double c;
        DoubleDouble minusLnC;
    };
    LnStep coarse[193];
    LnStep fine[193];
    DoubleDouble exp2[256];
    DoubleDouble exp2Fine[256];
    DoubleDouble third;  // 1/3 to 2^-106
};

// The tables, made at the first call (thread-safe); callers fetch the
// reference once per batch of cells.
const StepTables& StepTablesOnce();

}  // namespace growth
