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
// This header declares one variant, inside a namespace that names its
// instruction set (StepArithmeticVariants.h declares them all): with a fused
// multiply-add where the set has one, Dekker's exact product where it has
// not. Contraction is off everywhere, as the exact sums and products need.
// It defines nothing: every function here is compiled for the build's
// baseline and only calls into code of its set, so that no code of a wider
// set is shared with, or chosen by the linker for, any other file.
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>

#include "Extended.h"
#include "GrowthKernel.h"
#include "GrowthStep.h"
#include "StepConstants.h"

// Included once per instruction set in a file, hence no include guard.
#ifndef GROWTH_STEP_ARITHMETIC_NAMESPACE
#error "GROWTH_STEP_ARITHMETIC_NAMESPACE names the instruction set"
#endif

namespace growth::GROWTH_STEP_ARITHMETIC_NAMESPACE {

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
bool RoundTo64Bits(double h, double l, double errorUnits, double& n, double& low);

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

// The grey levels of new states, (255 / max) x state to the extended format
// then to the nearest integer (its low 32 bits), k.greyScale being 255 / max
// in the extended format: decided[i] says whether grey[i] holds the rule's.
// For the tests.
void GreyLevelsFast(const double* next, std::size_t count, const StepConstants& k, std::int32_t* grey, bool* decided);
// The quotients state / mean to the extended format, as q.h + q.l, for
// positive normal states: decided[i] says whether q[i] holds the rule's.
// For the tests.
void QuotientsFast(const double* states, std::size_t count, double mean, DoubleDouble* q, bool* decided);
// The products alpha L to the extended format, as p.h + p.l, of 64-bit
// values L = ln.h + ln.l: decided[i] says whether p[i] holds the rule's.
// For the tests.
void ProductsFast(const DoubleDouble* ln, std::size_t count, double alpha, DoubleDouble* p, bool* decided);

// The two passes of a step over flat arrays, the fast arithmetic for every
// cell it decides and the rule for the others, counted in ruleCells; pulse()
// before every kKernelBlock cells. As GrowthStep.h's passes, with the step's
// constants checked by the caller (GrowthKernel.cpp).
StepMoments FirstPass(std::span<const double> states, std::int32_t cellCount, const std::function<void()>& pulse,
                      std::uint64_t& ruleCells);
// The first pass's running sum and maximum carried on from `from` over
// cells [0, count), as the pass takes them (the mean is not set).
StepMoments SumFrom(StepMoments from, const double* states, std::size_t count, std::uint64_t& ruleCells);
// How cells [0, count) move a running sum in [2^E, 2^(E+1)) (E = binade)
// as ParallelFirstPass.h composes it: the sum's growth in units of its last
// place from a sum of each parity, and max carried on to the largest state;
// false for a state that is negative, not finite or 2^(E-1) or more.
bool RunGrowth(const double* states, std::size_t count, int binade, std::uint64_t growth[2], double& max);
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
// The shorter approximations behind the one test that decides most cells:
// ln within an absolute 2^-75, exp within a relative 2^-75, with the same
// arguments and results.
DoubleDouble ShortLnApproximation(DoubleDouble q, int scale);
DoubleDouble ShortExpApproximation(DoubleDouble p, int& twoPower);

}  // namespace growth::GROWTH_STEP_ARITHMETIC_NAMESPACE
