// The growth step's arithmetic on hardware doubles, giving the bits of the
// extended-format rule (GrowthStep.h) without computing in that format.
//
// Every function here either returns the rule's exact result or declines
// (returns false), and the caller then computes that cell by the rule
// itself. A result is given only when an error bound proves it: each
// intermediate that the rule rounds to the extended format (a 64-bit
// significand) is approximated as a double-double h + l, and its 64-bit
// rounding is taken only when the approximation lies farther from every
// midpoint of the 64-bit grid than its error bound (Ziv's test). Since a
// correctly rounded result is unique, any method that passes the test gives
// the rule's bits.
//
// This header is compiled once per instruction set (GrowthKernel.cpp and
// its siblings), inside a namespace that names the set: with a fused
// multiply-add where the set has one, Dekker's exact product where it has
// not. Contraction is off everywhere, as the exact sums and products need.
#include <atomic>
#include <bit>
#include <cstdint>
#include <functional>
#include <span>

#include "ElementaryTables.h"
#include "Extended.h"
#include "GrowthKernel.h"
#include "GrowthStep.h"
#include "StepConstants.h"

// Included once per instruction set in a file, hence no include guard.
#ifndef GROWTH_STEP_ARITHMETIC_NAMESPACE
#error "GROWTH_STEP_ARITHMETIC_NAMESPACE names the instruction set"
#endif

namespace growth::GROWTH_STEP_ARITHMETIC_NAMESPACE {

inline std::uint64_t Bits(double x) { return rtl::BitCast<std::uint64_t>(x); }
inline double FromBits(std::uint64_t b) { return rtl::BitCast<double>(b); }
// The biased exponent field of a double.
inline int ExponentField(double x) { return static_cast<int>((Bits(x) >> 52) & 0x7FF); }
inline bool IsPowerOfTwo(double x) { return (Bits(x) & 0x000FFFFFFFFFFFFFu) == 0; }
// 2^n for a normal result, -1022 <= n <= 1023.
inline double TwoTo(int n) { return FromBits(static_cast<std::uint64_t>(n + 1023) << 52); }

// a + b = s + e exactly (Knuth).
inline DoubleDouble TwoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    const double e = (a - (s - bb)) + (b - bb);
    return {s, e};
}
// a b = p + e exactly, as long as e does not underflow and, without a fused
// multiply-add, |a| and |b| stay below 2^995 (Veltkamp's split).
#if defined(__FMA__) || defined(__aarch64__)
inline DoubleDouble TwoProduct(double a, double b) {
    const double p = a * b;
    return {p, __builtin_fma(a, b, -p)};
}
#else
inline DoubleDouble Split(double a) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    const double h = c - (c - a);
    return {h, a - h};
}
inline DoubleDouble TwoProduct(double a, double b) {
    const double p = a * b;
    const DoubleDouble x = Split(a), y = Split(b);
    const double e = ((x.h * y.h - p) + x.h * y.l + x.l * y.h) + x.l * y.l;
    return {p, e};
}
#endif

// The nearest integer to t, ties to even, for |t| < 2^51.
inline double RoundToInteger(double t) {
    constexpr double kShifter = 6755399441055744.0;  // 1.5 x 2^52
    return (t + kShifter) - kShifter;
}

// The 64-bit rounding of X, given h + l with h = RN(h + l) (so that
// |l| <= ulp(h) / 2) and |X - (h + l)| < errorUnits u, where u = 2^(E - 63)
// is the unit of X's 64th bit: 2^E <= |h| < 2^(E + 1), or 2^(E + 1) = |h|
// when h is a power of two and l takes X below it, and 2^-958 <= |h| <
// 2^1024. The rounding is h + n u with n the integer nearest l / u, provided
// X lies on the same side of every midpoint as h + l: |l / u - n| < 1/2 -
// errorUnits. Otherwise declined. n (in [-1024, 1024]) and low = n u are
// set. errorUnits < 0 says that X = h + l exactly: then a tie is decided,
// to even (h's 64-bit significand ends in at least 10 zero bits, so the
// even n gives the even significand).
inline bool RoundTo64Bits(double h, double l, double errorUnits, double& n, double& low) {
    int exponent = ExponentField(h) - 1023;  // E
    if (IsPowerOfTwo(h) && (l < 0) != (h < 0) && l != 0) --exponent;
    // l / u, exactly: a scaling by 2^(63 - E).
    const double t = l * TwoTo(63 - exponent);
    n = RoundToInteger(t);
    low = n * TwoTo(exponent - 63);
    if (errorUnits < 0) return true;
    const double fraction = t - n;
    return (fraction < 0 ? -fraction : fraction) < 0.5 - errorUnits;
}

// A table constant (value 2^240 as 256-bit two's complement, most
// significant limb first) as h + l: its top 53 significant bits and the next
// `lowBits` bits, truncated, exactly; the top `highBits` bits alone when
// highBits < 53, so that small integer multiples of h are exact.
DoubleDouble ConstantAsDoubles(const rtl::elementary_tables::Constant& c, int highBits = 53, int lowBits = 53);
// The bits of c below the first highBits + 53 (for a third double).
double ConstantRemainder(const rtl::elementary_tables::Constant& c, int bits);

// One cell of the first pass: the running sum after adding state, rounded
// to the extended format and then to a double, or false.
inline bool AddToSumFast(double sum, double state, double& newSum) {
    const DoubleDouble s = TwoSum(sum, state);
    if (s.l == 0) {
        newSum = s.h;
        return ExponentField(s.h) != 0x7FF;  // an infinity or a NaN is the rule's
    }
    const int field = ExponentField(s.h);
    // The extended rounding then the double rounding differ from s.h only
    // where the first lands on a midpoint of the double's grid: |l| within
    // 2^(E - 64) of ulp(h) / 2 = 2^(E - 53). Below that, s.h; a power of two,
    // a tiny or a non-finite sum are left to the rule.
    if (field < 64 || field == 0x7FF || IsPowerOfTwo(s.h)) return false;
    const double halfUlp = TwoTo(field - 1023 - 53);
    const double l = s.l < 0 ? -s.l : s.l;
    if (l >= halfUlp - halfUlp * 0x1p-11) return false;
    newSum = s.h;
    return true;
}

// Cells [0, count) under one step's constants, a vector of the variant's
// width at a time (the last one filled up): the new state and grey level of
// each, and whether they are proven (decided[i]) or the rule's own
// computation must decide (or raise). Both passes' second halves and the
// tests step through it.
void StepCellsFast(const double* states, std::size_t count, const StepConstants& k, double* next, std::int32_t* grey,
                   bool* decided);

// Theil's terms r ln r - (r - 1), r := z[i] / mean, as the measures compute
// them in the extended format, for r outside [15/16, 17/16]: decided[i]
// says whether terms[i] holds that value.
void TheilTermsFast(const double* z, std::size_t count, double mean, double* terms, bool* decided);

// The two passes of a step over flat arrays, the fast arithmetic for every
// cell it decides and the rule for the others, counted in ruleCells; pulse()
// before every kKernelBlock cells. As GrowthStep.h's passes, with the step's
// constants checked by the caller (GrowthKernel.cpp).
StepMoments FirstPass(std::span<const double> states, std::int32_t cellCount, const std::function<void()>& pulse,
                      std::uint64_t& ruleCells);
void SecondPass(std::span<double> states, std::span<std::int32_t> greys, const StepConstants& k, rtl::Extended greyScale,
                const std::function<void()>& pulse, std::size_t& cell, std::uint64_t& ruleCells);

// The second pass over cells [0, count) of one chunk of a grid that several
// threads step, into nextStates and nextGreys: the index of the first cell
// at which the rule raises (the cells before it done), or count; count also
// when halt is seen (looked at before every kKernelBlock cells).
std::size_t StepChunk(const double* states, double* nextStates, std::int32_t* nextGreys, std::size_t count,
                      const StepConstants& k, rtl::Extended greyScale, const std::atomic<bool>& halt,
                      std::uint64_t& ruleCells);

// The double-double approximations of ln and exp behind StepCellsFast, for
// the tests that measure their error: ln of q.h + q.l with q.h 2^scale
// positive normal, and exp of p.h + p.l with -708 <= p.h <= 709, as a value
// in [0.99, 2.01) times 2^twoPower.
DoubleDouble LnApproximation(DoubleDouble q, int scale);
DoubleDouble ExpApproximation(DoubleDouble p, int& twoPower);

}  // namespace growth::GROWTH_STEP_ARITHMETIC_NAMESPACE
