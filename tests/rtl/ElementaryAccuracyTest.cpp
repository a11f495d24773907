// ln and exp against MPFR: every result must be the extended value nearest
// the exact one (MPFR at 64 bits with the extended format's exponent range
// and subnormals), on random arguments over the growth step's range and the
// whole range, through both paths and through the accurate path alone, and
// on hard cases found here: arguments whose exact result lies so close to
// a midpoint between two extended values that the fast path cannot decide.
// No test may meet an argument that the accurate path cannot decide either.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ElementaryFunctions.h"
#include "ElementaryHardCases.h"
#include "ElementaryTables.h"
#include "ExtendedTesting.h"
#include "MpfrExtended.h"

using extended_testing::operator""_x;
using mpfr_extended::Mpfr;
using mpfr_extended::RoundedToExtended;
using mpfr_extended::SetExtended;
using rtl::Extended;

namespace {

using MpfrFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

// f(x) correctly rounded to extended, subnormals and overflow included.
Extended CorrectlyRounded(MpfrFunction f, Extended x) {
    Mpfr argument(64);
    SetExtended(*argument, x);
    return RoundedToExtended([&](mpfr_ptr result) { return f(result, *argument, MPFR_RNDN); });
}

long SampleCount() {
    // GROWTH_ACCURACY_SAMPLES asks for a longer run than the test command's.
    const char* asked = std::getenv("GROWTH_ACCURACY_SAMPLES");
    return asked != nullptr ? std::atol(asked) : 400000;
}

struct Misrounded {
    long count = 0;
    std::string first;
};

template <class Arguments>
Misrounded Check(long count, Arguments next, Extended (*ours)(Extended), MpfrFunction reference) {
    Misrounded misrounded;
    for (long n = 0; n < count; ++n) {
        const Extended x = next();
        const Extended expected = CorrectlyRounded(reference, x), actual = ours(x);
        if (!rtl::Identical(actual, expected)) {
            if (misrounded.count++ == 0)
                misrounded.first = testing::PrintToString(x) + " gives " + testing::PrintToString(actual) + ", not " +
                                   testing::PrintToString(expected);
        }
    }
    return misrounded;
}

// A value in [low, high) with every bit of its significand random.
Extended Uniform(std::mt19937_64& random, Extended low, Extended high) {
    const Extended unit = rtl::Scale(Extended(random()), -64);
    return low + (high - low) * unit;
}

// A positive finite value with a random significand and any exponent.
Extended AnyPositive(std::mt19937_64& random) {
    const auto biased = static_cast<std::uint16_t>(random() % 32767);
    const std::uint64_t significand = random();
    return Extended::FromBits(biased, biased == 0 ? significand >> 1 : significand | 0x8000000000000000u);
}

// Every test ends with the count of arguments left undecided by the
// accurate path where it started: at 0, the only value the correct-rounding
// argument allows.
class ElementaryAccuracy : public testing::Test {
protected:
    void TearDown() override {
        EXPECT_EQ(rtl::ElementaryPathCountsSoFar().undecided, FUndecidedBefore) << "arguments the accurate path could not decide";
    }

private:
    std::uint64_t FUndecidedBefore = rtl::ElementaryPathCountsSoFar().undecided;
};

}  // namespace

TEST_F(ElementaryAccuracy, EveryTableConstantIsTheValueTruncatedAt304FractionBits) {
    namespace tables = rtl::elementary_tables;
    Mpfr exact(600), scaled(600);
    // floor(exact 2^304) as 320-bit two's complement, limb by limb: the
    // constant's four limbs and, where the accurate paths use it, the one
    // below them.
    auto expectConstant = [&](const tables::Constant& constant, const std::string& what, const std::uint64_t* nextLimb = nullptr) {
        SCOPED_TRACE(what);
        mpfr_mul_2si(*scaled, *exact, 304, MPFR_RNDN);
        mpz_t integer;
        mpz_init(integer);
        mpfr_get_z(integer, *scaled, MPFR_RNDD);
        if (mpz_sgn(integer) < 0) {
            mpz_t modulus;
            mpz_init(modulus);
            mpz_ui_pow_ui(modulus, 2, 320);
            mpz_add(integer, integer, modulus);
            mpz_clear(modulus);
        }
        for (int k = 4; k >= 0; --k) {
            std::uint64_t limb = 0;
            for (int half = 0; half < 2; ++half) {
                limb |= static_cast<std::uint64_t>(mpz_fdiv_ui(integer, 1UL << 32)) << (32 * half);
                mpz_fdiv_q_2exp(integer, integer, 32);
            }
            if (k < 4) {
                EXPECT_EQ(limb, constant.limbs[k]) << "limb " << k;
            } else if (nextLimb != nullptr) {
                EXPECT_EQ(limb, *nextLimb) << "the next limb";
            }
        }
        mpz_clear(integer);
    };
    mpfr_const_log2(*exact, MPFR_RNDN);
    expectConstant(tables::kLn2, "ln 2", &tables::kLn2NextLimb);
    mpfr_div_2ui(*exact, *exact, 8, MPFR_RNDN);
    expectConstant(tables::kLn2By256, "ln 2 / 256", &tables::kLn2By256NextLimb);
    mpfr_div_2ui(*exact, *exact, 8, MPFR_RNDN);
    expectConstant(tables::kLn2By65536, "ln 2 / 65536");
    for (int i = 192; i <= 384; ++i) {
        const auto& entry = tables::kLnTable[i - 192];
        // c has 17 bits and lies within 2^-17 of 256 / i.
        EXPECT_NEAR(entry.reciprocal / 65536.0, 256.0 / i, 1.0 / 131072) << "i = " << i;
        mpfr_set_ui(*exact, entry.reciprocal, MPFR_RNDN);
        mpfr_div_2ui(*exact, *exact, 16, MPFR_RNDN);
        mpfr_log(*exact, *exact, MPFR_RNDN);
        mpfr_neg(*exact, *exact, MPFR_RNDN);
        expectConstant(entry.minusLnC, "-ln c, i = " + std::to_string(i), &tables::kLnTableNextLimb[i - 192]);
    }
    for (int i = -96; i <= 96; ++i) {
        const auto& entry = tables::kLnFineTable[i + 96];
        // c has 25 bits and lies within 2^-25 of 1 / (1 + i 2^-15).
        EXPECT_NEAR(entry.reciprocal / 16777216.0, 32768.0 / (32768 + i), 1.0 / 33554432) << "i = " << i;
        mpfr_set_ui(*exact, entry.reciprocal, MPFR_RNDN);
        mpfr_div_2ui(*exact, *exact, 24, MPFR_RNDN);
        mpfr_log(*exact, *exact, MPFR_RNDN);
        mpfr_neg(*exact, *exact, MPFR_RNDN);
        expectConstant(entry.minusLnC, "-ln c2, i = " + std::to_string(i));
    }
    const struct {
        const tables::Constant* table;
        const std::uint64_t* nextLimbs;
        int bits;
    } exp2Tables[] = {{tables::kExp2Table, tables::kExp2TableNextLimb, 8}, {tables::kExp2FineTable, nullptr, 16}};
    for (const auto& exp2 : exp2Tables) {
        for (int j = 0; j < 256; ++j) {
            mpfr_set_si(*exact, j, MPFR_RNDN);
            mpfr_div_2ui(*exact, *exact, exp2.bits, MPFR_RNDN);
            mpfr_ui_pow(*exact, 2, *exact, MPFR_RNDN);
            expectConstant(exp2.table[j], "2^(j/2^" + std::to_string(exp2.bits) + "), j = " + std::to_string(j),
                           exp2.nextLimbs != nullptr ? &exp2.nextLimbs[j] : nullptr);
        }
    }
}

namespace {

struct Functions {
    Extended (*ln)(Extended);
    Extended (*exp)(Extended);
};

// count random arguments in each range, through the given ln and exp.
void ExpectRandomArgumentsCorrectlyRounded(Functions ours, long count) {
    std::mt19937_64 random(20261216);
    const struct {
        const char* name;
        Extended (*ours)(Extended);
        MpfrFunction reference;
        std::function<Extended()> next;
    } ranges[] = {
        {"ln over (0, 3], the step's quotients", ours.ln, mpfr_log, [&] { return Uniform(random, 0x1p-64_x, 3); }},
        {"ln over every positive value", ours.ln, mpfr_log, [&] { return AnyPositive(random); }},
        {"ln near 1", ours.ln, mpfr_log, [&] { return Uniform(random, 0.99_x, 1.01_x); }},
        {"exp over [-40, 2.1], the step's alpha ln q", ours.exp, mpfr_exp, [&] { return Uniform(random, -40, 2.1_x); }},
        {"exp over its whole range", ours.exp, mpfr_exp, [&] { return Uniform(random, -11450, 11357); }},
        {"exp of small arguments", ours.exp, mpfr_exp, [&] {
             const Extended x = rtl::Scale(Uniform(random, 1, 2), -static_cast<int>(random() % 72));
             return (random() & 1) != 0 ? -x : x;
         }},
        {"exp into the subnormal range", ours.exp, mpfr_exp, [&] { return Uniform(random, -11400, -11355); }},
        {"exp at the subnormal range's end", ours.exp, mpfr_exp, [&] { return Uniform(random, -11357, -11355.5_x); }},
    };
    for (const auto& range : ranges) {
        SCOPED_TRACE(range.name);
        const Misrounded misrounded = Check(count, range.next, range.ours, range.reference);
        EXPECT_EQ(misrounded.count, 0) << misrounded.first;
    }
}

}  // namespace

TEST_F(ElementaryAccuracy, RandomArgumentsAreAllCorrectlyRounded) {
    ExpectRandomArgumentsCorrectlyRounded({rtl::ExtendedLn, rtl::ExtendedExp}, SampleCount());
}

// The accurate paths run for few arguments by themselves; here for all, so
// that their own rounding (at every exponent, subnormal results included)
// is checked as widely as the fast paths'.
TEST_F(ElementaryAccuracy, TheAccuratePathsAloneAreCorrectlyRoundedToo) {
    ExpectRandomArgumentsCorrectlyRounded({rtl::ExtendedLnAccurately, rtl::ExtendedExpAccurately}, SampleCount() / 4);
}

namespace {

// How far the accurate path's approximation of f(x) lies from the exact
// value (MPFR at 700 bits), in units of the approximation's last bit; and
// how many units in the last place of the result its error bound makes.
struct MeasuredError {
    double units;
    double boundInResultUnits;
};

MeasuredError MeasureAccurateError(MpfrFunction f, const rtl::AccurateApproximation& a, Extended x) {
    Mpfr argument(64), exact(700), approximation(700);
    SetExtended(*argument, x);
    f(*exact, *argument, MPFR_RNDN);
    mpz_t integer;
    mpz_init(integer);
    for (auto limb = a.magnitude.rbegin(); limb != a.magnitude.rend(); ++limb) {
        mpz_mul_2exp(integer, integer, 64);
        mpz_add_ui(integer, integer, static_cast<unsigned long>(*limb >> 32) << 32);
        mpz_add_ui(integer, integer, static_cast<unsigned long>(*limb & 0xFFFFFFFFu));
    }
    mpfr_set_z(*approximation, integer, MPFR_RNDN);
    mpz_clear(integer);
    if (a.negative) mpfr_neg(*approximation, *approximation, MPFR_RNDN);
    mpfr_mul_2si(*approximation, *approximation, a.lastBitExponent, MPFR_RNDN);
    const mpfr_exp_t resultUnit = mpfr_get_exp(*exact) - 64;
    mpfr_sub(*approximation, *approximation, *exact, MPFR_RNDN);
    mpfr_abs(*approximation, *approximation, MPFR_RNDN);
    mpfr_mul_2si(*approximation, *approximation, -a.lastBitExponent, MPFR_RNDN);
    const double bound = std::ldexp(static_cast<double>(a.error), a.lastBitExponent - static_cast<int>(resultUnit));
    return {mpfr_get_d(*approximation, MPFR_RNDN), bound};
}

}  // namespace

// The bound that the correct-rounding argument rests on: the accurate
// approximation lies within its stated error of the exact value, and that
// error is below 2^-215 units in the last place of every result.
TEST_F(ElementaryAccuracy, TheAccuratePathsStayWithinTheirStatedErrors) {
    std::mt19937_64 random(314159);
    const long count = SampleCount() / 20;
    const struct {
        const char* name;
        rtl::AccurateApproximation (*approximate)(Extended);
        MpfrFunction reference;
        std::function<Extended()> next;
    } ranges[] = {
        {"ln over (0, 3]", rtl::LnAccurateApproximation, mpfr_log, [&] { return Uniform(random, 0x1p-64_x, 3); }},
        {"ln near 1", rtl::LnAccurateApproximation, mpfr_log, [&] { return Uniform(random, 0.999_x, 1.001_x); }},
        {"ln of every positive value", rtl::LnAccurateApproximation, mpfr_log, [&] { return AnyPositive(random); }},
        {"exp over [-40, 2.1]", rtl::ExpAccurateApproximation, mpfr_exp, [&] { return Uniform(random, -40, 2.1_x); }},
        {"exp over its whole range", rtl::ExpAccurateApproximation, mpfr_exp, [&] { return Uniform(random, -11450, 11357); }},
    };
    for (const auto& range : ranges) {
        SCOPED_TRACE(range.name);
        double worst = 0, widestBound = 0;
        long outside = 0;
        for (long n = 0; n < count; ++n) {
            const Extended x = range.next();
            if (rtl::Identical(x, Extended(1)) || x.BiasedExponent() == 0) continue;
            const rtl::AccurateApproximation a = range.approximate(x);
            const MeasuredError measured = MeasureAccurateError(range.reference, a, x);
            if (measured.units > static_cast<double>(a.error) && outside++ == 0)
                ADD_FAILURE() << testing::PrintToString(x) << ": " << measured.units << " units off, stated " << a.error;
            worst = std::max(worst, measured.units / static_cast<double>(a.error));
            widestBound = std::max(widestBound, measured.boundInResultUnits);
        }
        EXPECT_EQ(outside, 0);
        EXPECT_LT(widestBound, 0x1p-215);
        std::printf("%s: at most %.3f of the stated error, the bound at most 2^%.1f units in the last place\n", range.name, worst,
                    std::log2(widestBound));
    }
}

namespace {

// How far the exact f(x) lies from the nearest midpoint between two
// extended values, in units of its last place (MPFR at 256 bits), and the
// exponent of that unit.
struct MidpointDistance {
    double units;
    mpfr_exp_t unitExponent;
};

MidpointDistance DistanceFromMidpoint(MpfrFunction f, Extended x) {
    Mpfr argument(64), y, position;
    SetExtended(*argument, x);
    f(*y, *argument, MPFR_RNDN);
    const mpfr_exp_t unitExponent = mpfr_get_exp(*y) - 64;
    mpfr_mul_2si(*position, *y, -unitExponent, MPFR_RNDN);
    mpfr_frac(*position, *position, MPFR_RNDN);
    // | |position| - 1/2 |, exact in MPFR before it becomes a double.
    mpfr_abs(*position, *position, MPFR_RNDN);
    mpfr_sub_d(*position, *position, 0.5, MPFR_RNDN);
    return {std::abs(mpfr_get_d(*position, MPFR_RNDN)), unitExponent};
}

// Arguments whose exact results lie close to a midpoint. In a run of
// arguments x0 + j 2^(e - 63) the result moves by about sigma units of its
// last place per step, sigma near 2^-14: one MPFR evaluation at x0 tells
// which j brings the result nearest to a midpoint (within sigma / 2), and
// one run in 2^16 or so comes within 2^-30.
std::vector<Extended> HardCases(MpfrFunction f, MpfrFunction derivative, std::mt19937_64& random,
                                Extended (*start)(std::mt19937_64&), long runs, double within) {
    std::vector<Extended> found;
    Mpfr x(64), y, slope, position;
    for (long run = 0; run < runs; ++run) {
        const Extended x0 = start(random);
        SetExtended(*x, x0);
        f(*y, *x, MPFR_RNDN);
        const mpfr_exp_t unitExponent = mpfr_get_exp(*y) - 64;  // the result's last place
        // position = y / unit mod 1; slope = f'(x0) step / unit.
        mpfr_mul_2si(*position, *y, -unitExponent, MPFR_RNDN);
        mpfr_frac(*position, *position, MPFR_RNDN);
        derivative(*slope, *x, MPFR_RNDN);
        const int stepExponent = static_cast<int>(mpfr_get_exp(*x)) - 64;
        mpfr_mul_2si(*slope, *slope, stepExponent - unitExponent, MPFR_RNDN);
        const double sigma = mpfr_get_d(*slope, MPFR_RNDN), at = mpfr_get_d(*position, MPFR_RNDN);
        double wanted = 0.5 - at;
        if (sigma < 0) wanted = -wanted;
        if (wanted < 0) wanted += 1;
        const auto j = static_cast<std::int64_t>(wanted / std::abs(sigma) + 0.5);
        const Extended candidate = x0 + rtl::Scale(Extended(j), stepExponent);
        const MidpointDistance candidateDistance = DistanceFromMidpoint(f, candidate);
        if (candidateDistance.unitExponent != unitExponent) continue;
        const double distance = candidateDistance.units;
        if (distance < within) {
            found.push_back(candidate);
            if (std::getenv("GROWTH_PRINT_HARD_CASES") != nullptr)
                std::printf("{0x%04x, 0x%016llxu},  // %a units from a midpoint\n", candidate.SignAndExponent(),
                            static_cast<unsigned long long>(candidate.Significand()), distance);
        }
    }
    return found;
}

int Reciprocal(mpfr_ptr result, mpfr_srcptr x, mpfr_rnd_t rounding) { return mpfr_ui_div(result, 1, x, rounding); }

// ln of values near 2^(+-8000..16000): results near 2^13, ulp 2^-50, and a
// step of x changes ln x by 2^-64: sigma near 2^-14.
Extended LargeOrSmall(std::mt19937_64& random) {
    const int exponent = 6000 + static_cast<int>(random() % 10000);
    return Extended::FromBits(static_cast<std::uint16_t>(16383 + ((random() & 1) != 0 ? exponent : -exponent)),
                              random() | 0x8000000000000000u);
}

// exp near 2^-14: results near 1, and a step of x moves them by 2^-14 units.
Extended NearTwoToMinus14(std::mt19937_64& random) {
    const Extended x = Extended::FromBits(16383 - 14, random() | 0x8000000000000000u);
    return (random() & 1) != 0 ? -x : x;
}

// exp near 2^-30: a step of x moves the result by 2^-30 units, so that one
// run in 2^9 comes within 2^-40 of a midpoint, past the fast path's bound.
Extended NearTwoToMinus30(std::mt19937_64& random) {
    const Extended x = Extended::FromBits(16383 - 30, random() | 0x8000000000000000u);
    return (random() & 1) != 0 ? -x : x;
}

}  // namespace

TEST_F(ElementaryAccuracy, HardCasesNearMidpointsAreCorrectlyRounded) {
    std::mt19937_64 random(7);
    const long runs = std::max(SampleCount() / 2, 200000L);
    const struct {
        const char* name;
        Extended (*ours)(Extended);
        MpfrFunction reference;
        std::vector<Extended> arguments;
    } sets[] = {
        {"ln", rtl::ExtendedLn, mpfr_log, HardCases(mpfr_log, Reciprocal, random, LargeOrSmall, runs, 0x1p-30)},
        {"exp", rtl::ExtendedExp, mpfr_exp, HardCases(mpfr_exp, mpfr_exp, random, NearTwoToMinus14, runs, 0x1p-30)},
        {"exp of tiny arguments", rtl::ExtendedExp, mpfr_exp, HardCases(mpfr_exp, mpfr_exp, random, NearTwoToMinus30, runs, 0x1p-40)},
    };
    for (const auto& set : sets) {
        SCOPED_TRACE(set.name);
        // Within 2^-30 of a midpoint: one run in 2^16 or so (the stored
        // cases below come from a longer search).
        EXPECT_GE(set.arguments.size(), 1u);
        for (const Extended x : set.arguments) {
            SCOPED_TRACE(testing::PrintToString(x));
            EXPECT_TRUE(rtl::Identical(set.ours(x), CorrectlyRounded(set.reference, x)));
        }
    }
}

// The stored hard cases lie closer to a midpoint than the fast paths'
// bounds allow them to decide (ln: 2^-25 units, exp: 2^-36): each must go
// on to the accurate path, which must round it correctly.
TEST_F(ElementaryAccuracy, StoredHardCasesReachTheAccuratePathAndAreCorrectlyRounded) {
    const struct {
        const char* name;
        const elementary_hard_cases::Argument* arguments;
        std::size_t count;
        Extended (*ours)(Extended);
        MpfrFunction reference;
        std::uint64_t rtl::ElementaryPathCounts::*accurateCount;
        double fastPathsDoubt;  // units in the last place
    } sets[] = {
        {"ln", elementary_hard_cases::kLn, std::size(elementary_hard_cases::kLn), rtl::ExtendedLn, mpfr_log,
         &rtl::ElementaryPathCounts::lnAccurate, 0x1p-25},
        {"exp", elementary_hard_cases::kExp, std::size(elementary_hard_cases::kExp), rtl::ExtendedExp, mpfr_exp,
         &rtl::ElementaryPathCounts::expAccurate, 0x1p-36},
    };
    for (const auto& set : sets) {
        SCOPED_TRACE(set.name);
        EXPECT_GE(set.count, 50u);
        double closest = 1;
        for (std::size_t n = 0; n < set.count; ++n) {
            const auto& argument = set.arguments[n];
            const Extended x = Extended::FromBits(argument.signAndExponent, argument.significand);
            const double distance = DistanceFromMidpoint(set.reference, x).units;
            closest = std::min(closest, distance);
            SCOPED_TRACE(testing::PrintToString(x) + ", " + std::to_string(std::log2(distance)) + " (log2 units) from a midpoint");
            EXPECT_LT(distance, set.fastPathsDoubt);
            const std::uint64_t before = rtl::ElementaryPathCountsSoFar().*set.accurateCount;
            EXPECT_PRED2(rtl::Identical, set.ours(x), CorrectlyRounded(set.reference, x));
            EXPECT_EQ(rtl::ElementaryPathCountsSoFar().*set.accurateCount, before + 1) << "the accurate path did not run";
        }
        std::printf("%s: %zu stored hard cases, the closest 2^%.1f units from a midpoint\n", set.name, set.count, std::log2(closest));
    }
}
