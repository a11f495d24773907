#pragma once
// The quantile of Student's t distribution that a two-sided 95 % interval
// of a mean takes: t with P(|T| <= t) = 0.95 for `df` degrees of freedom.
// Computed in plain double arithmetic (no library functions but the square
// root, which IEEE 754 rounds correctly), so that every build gives the same
// bits: the summaries are the same bytes everywhere, as the tables are.
#include <cstdint>

namespace experiments {

// For df >= 1 (NaN for 0); relative error below 1e-14, checked against
// mpmath. (SciPy 1.10's t.ppf misses by up to 4e-10 at some df.)
double StudentT95(std::uint64_t df);

}  // namespace experiments
