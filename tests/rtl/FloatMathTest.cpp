/*
 * Checks the numeric results and the raised faults of extended arithmetic: rounding to int64, the
 * checked operations, storing as a double, and Power. Faults arrive as C++ exceptions; FaultOf
 * runs a lambda and turns the exception into a Fault value, so that tables can list the expected
 * fault beside the operation. Results are compared exactly and without a tolerance, because the
 * last bit is part of what is tested. The Power tests also tell apart its two paths, repeated
 * multiplication and exp of ln, by the faults and bits that each one gives.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>

#include "ElementaryFunctions.h"
#include "FloatMath.h"

#include "ExtendedTesting.h"

using extended_testing::operator""_x;
using rtl::Extended;

namespace {

// None also stands for underflow and inexact results, which are expected to pass silently.
enum class Fault { None, InvalidOp, ZeroDivide, Overflow };

// Runs an operation and tells which of the floating-point kinds it raised.
Fault FaultOf(const std::function<void()>& operation) {
    // An exception of another kind is not caught here; it reaches GoogleTest, which fails the
    // test.
    try {
        operation();
    } catch (const EInvalidOp&) {
        return Fault::InvalidOp;
    } catch (const EZeroDivide&) {
        return Fault::ZeroDivide;
    } catch (const EOverflow&) {
        return Fault::Overflow;
    }
    return Fault::None;
}

constexpr Extended kExtendedMax = Extended::Max();
constexpr Extended kTwo63 = 9223372036854775808.0;  // 2^63

}  // namespace

// 4503599627370497.5 is 2^52 + 1.5, a tie that a double could not even hold, since doubles are
// spaced 1 apart there; it goes to the even ...498. 2^63 - 1 needs 63 significant bits, so it too
// would be lost if the value passed through a double on its way.
TEST(Round, TiesGoToTheEvenNeighbour) {
    const struct {
        Extended value;
        std::int64_t expected;
    } cases[] = {
        {20.5_x, 20},   {21.5_x, 22},   {127.5_x, 128}, {0.5_x, 0},     {1.5_x, 2},     {-0.5_x, 0},
        {-1.5_x, -2},   {-2.5_x, -2},   {2.4999_x, 2},  {2.5001_x, 3},  {-2.5001_x, -3}, {0.49999999999999999_x, 0},
        {255.0_x, 255}, {4503599627370497.5_x, 4503599627370498},
        {kTwo63 - 1, std::numeric_limits<std::int64_t>::max()},
        {-kTwo63, std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& c : cases) {
        // The trace shows the nearest double, so 2^63 - 1 reads as 2^63 in a failure message.
        SCOPED_TRACE(testing::Message() << (c.value).ToDouble());
        EXPECT_EQ(rtl::Round(c.value), c.expected);
    }
}

// The range is judged after rounding: 2^63 - 0.5 is below the limit but ties to the even 2^63.
// -2^63 - 1 is exact in 64 bits; narrowed to a double it would become -2^63 and wrongly pass as
// valid.
TEST(Round, OutsideTheInt64RangeIsAnInvalidOperation) {
    for (Extended value : {kTwo63, kTwo63 - 0.5_x, -kTwo63 - 1, kExtendedMax, -kExtendedMax,
                           Extended::DefaultNaN(), Extended::Infinity()}) {
        SCOPED_TRACE((value).ToDouble());
        EXPECT_EQ(FaultOf([&] { rtl::Round(value); }), Fault::InvalidOp);
    }
}

// A zero divisor is an invalid operation when the dividend is zero too, and a division by zero
// otherwise, whatever the sign of either. A NaN has to be refused on both sides of a comparison.
// exp 20000 overflows because the extended range ends near e^11356, and the square of the smallest
// normal, 2^-32764, drops below the smallest subnormal without a fault.
TEST(CheckedArithmetic, RaisesEachFaultAtItsOperation) {
    const Extended nan = Extended::DefaultNaN();
    const struct {
        const char* name;
        std::function<void()> operation;
        Fault expected;
    } cases[] = {
        {"0 / 0", [] { rtl::Div(0, 0); }, Fault::InvalidOp},
        {"1 / 0", [] { rtl::Div(1, 0); }, Fault::ZeroDivide},
        {"-1 / 0", [] { rtl::Div(-1, 0); }, Fault::ZeroDivide},
        {"1 / -0", [] { rtl::Div(1, -0.0_x); }, Fault::ZeroDivide},
        {"max / tiny", [] { rtl::Div(kExtendedMax, 0.5_x); }, Fault::Overflow},
        {"max * 2", [] { rtl::Mul(kExtendedMax, 2); }, Fault::Overflow},
        {"max + max", [] { rtl::Add(kExtendedMax, kExtendedMax); }, Fault::Overflow},
        {"tiny * tiny underflows silently", [] { rtl::Mul(Extended::MinNormal(), Extended::MinNormal()); }, Fault::None},
        {"1 / 3 is inexact, silently", [] { rtl::Div(1, 3); }, Fault::None},
        {"NaN > 1", [nan] { rtl::Greater(nan, 1); }, Fault::InvalidOp},
        {"1 > NaN", [nan] { rtl::Greater(1, nan); }, Fault::InvalidOp},
        {"ln 0", [] { rtl::Ln(0); }, Fault::ZeroDivide},
        {"ln -1", [] { rtl::Ln(-1); }, Fault::InvalidOp},
        {"exp 20000", [] { rtl::Exp(20000); }, Fault::Overflow},
        {"exp -20000 underflows silently", [] { rtl::Exp(-20000); }, Fault::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FaultOf(c.operation), c.expected);
    }
}

TEST(StoreDouble, OverflowsExactlyWhenTheRoundedValueWouldBeInfinite) {
    const Extended max = DBL_MAX;
    // Half an ulp of DBL_MAX above it rounds to infinity (ties to even goes up
    // to 2^1024); just below that it still rounds down to DBL_MAX.
    const Extended halfUlp = rtl::Scale(1.0_x, 1023 - 53);
    EXPECT_EQ(rtl::StoreDouble(max), DBL_MAX);
    // Doubles just below 2^1024 are 2^971 apart, so halfUlp is 2^970. Extended values of that size
    // are 2^960 apart; taking one such step off gives the last extended value before the tie.
    EXPECT_EQ(rtl::StoreDouble(max + halfUlp - rtl::Scale(1.0_x, 1023 - 63)), DBL_MAX);
    EXPECT_EQ(FaultOf([&] { rtl::StoreDouble(max + halfUlp); }), Fault::Overflow);
    EXPECT_EQ(FaultOf([&] { rtl::StoreDouble(-max - halfUlp); }), Fault::Overflow);
    // 1e400 is an ordinary extended value; the fault comes from storing it.
    EXPECT_EQ(FaultOf([] { rtl::StoreDouble(1e400_x); }), Fault::Overflow);
    // Below the smallest normal double: a denormal, silently.
    EXPECT_EQ(rtl::StoreDouble(rtl::Scale(1.0_x, -1070)), std::ldexp(1.0, -1070));
    // 2^-1200 is less than half the smallest denormal double, 2^-1074, so it rounds to zero.
    EXPECT_EQ(rtl::StoreDouble(rtl::Scale(1.0_x, -1200)), 0.0);
}

TEST(StoreDouble, RoundsTheExtendedValueOnceToNearestEven) {
    // 1 + 2^-53 is a tie between 1 and 1 + 2^-52: it goes to the even 1.
    EXPECT_EQ(rtl::StoreDouble(1.0_x + rtl::Scale(1.0_x, -53)), 1.0);
    // The extra 2^-63 is the last bit of an extended 1. It lifts the value just above the tie, so
    // the result must go up to 1 + 2^-52; a step that dropped this bit earlier would give 1.
    EXPECT_EQ(rtl::StoreDouble(1.0_x + rtl::Scale(1.0_x, -53) + rtl::Scale(1.0_x, -63)), 1.0 + std::ldexp(1.0, -52));
}

// The order shows in 0 to the power 0: the rule for p = 0 comes before the one for b = 0, so the
// result is 1. 0.7 to the power 1 must return 0.7 exactly, which the integer path does by
// multiplying once by 1. Whether p is whole is judged by its value; 2.0 and 2 are the same
// Extended.
TEST(Power, FollowsItsRulesInOrder) {
    const struct {
        const char* name;
        Extended base, exponent, expected;
    } cases[] = {
        {"p = 0 gives 1 for b = 0", 0, 0, 1},
        {"p = 0 gives 1 for b = 5", 5, 0, 1},
        {"b = 0, p > 0 gives 0", 0, 1.9_x, 0},
        {"b = 0, whole p > 0 gives 0", 0, 3, 0},
        {"whole p squares", 3, 5, 243},
        {"whole p = 1", 0.7_x, 1, 0.7_x},
        {"negative whole p", 2, -3, 0.125_x},
        {"whole p as 2.0", 1.5_x, 2.0_x, 2.25_x},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rtl::Power(c.base, c.exponent), c.expected);
    }
}

TEST(Power, IntegerPowerMultipliesFromTheLowestBitInExtended) {
    // b^13 = b * b^4 * b^8, each factor squared in extended precision.
    const Extended b = 1.0000001_x;
    Extended running = b, result = 1;
    // 13 is binary 1101. The passes take b, skip b^2, take b^4 and then b^8. Each product is
    // rounded, so multiplying in another order could change the last bit and fail the exact
    // comparison. The second condition leaves out the squaring after the top bit, whose result
    // would go unused.
    for (unsigned bits = 13; bits != 0; bits >>= 1) {
        if (bits & 1) result *= running;
        if (bits >> 1) running *= running;
    }
    EXPECT_EQ(rtl::Power(b, 13), result);
    // A negative power is the reciprocal of the finished product. Raising 1 / b instead would
    // round before the multiplications and could end in other bits.
    EXPECT_EQ(rtl::Power(b, -13), 1 / result);
}

// A negative base tells the paths apart: the integer power takes it, ln
// of it is an invalid operation.
TEST(Power, OnlyWholeExponentsUpTo2147483647InMagnitudeTakeTheIntegerPower) {
    const struct {
        const char* name;
        Extended exponent;
        // Tells whether the integer path is expected, not whether the number is whole: 2147483648
        // and 2^64 are whole, yet false here because they exceed the limit.
        bool whole;
    } cases[] = {
        {"2147483647", 2147483647, true},
        {"-2147483647", -2147483647, true},
        {"2147483648", 2147483648.0_x, false},
        {"-2147483648", -2147483648.0_x, false},
        {"2^30 + 1", 1073741825, true},
        {"2147483646.5", 2147483646.5_x, false},
        {"1 + 2^-63, the last bit below the units", Extended::FromBits(0x3FFF, 0x8000000000000001u), false},
        {"2^30 + 2^-32, the last bit below the units", Extended::FromBits(0x401D, 0x8000000000000001u), false},
        {"1", 1, true},
        {"-1", -1, true},
        {"0.5", 0.5_x, false},
        {"the smallest subnormal", Extended::FromBits(0, 1), false},
        {"2^64", Extended::FromBits(0x403F, 0x8000000000000000u), false},
        {"infinity", Extended::Infinity(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.whole) {
            // Compared with 0 because the remainder of a negative odd number is -1 in C++, not 1.
            const Extended expected = rtl::ToInt64(c.exponent) % 2 == 0 ? 1 : -1;
            EXPECT_TRUE(rtl::Identical(rtl::Power(-1, c.exponent), expected));
        } else {
            // The other path starts with ln(-1), so the fault itself proves which path was taken,
            // for infinity as well.
            EXPECT_EQ(FaultOf([&] { rtl::Power(-1, c.exponent); }), Fault::InvalidOp);
        }
    }
}

TEST(Power, FractionalOrHugeExponentsUseExpOfLn) {
    const struct {
        Extended base, exponent;
    } cases[] = {{0.7_x, 1.9_x}, {3.0_x, -0.5_x}, {1.0000001_x, 2147483648.0_x}, {1.0000001_x, 1e10_x}, {5.0_x, 1e-3_x}};
    for (const auto& c : cases) {
        SCOPED_TRACE((c.exponent).ToDouble());
        // Equality can be exact because both sides take the same steps in extended precision; a
        // detour through double in Power would show here.
        EXPECT_EQ(rtl::Power(c.base, c.exponent), rtl::ExtendedExp(c.exponent * rtl::ExtendedLn(c.base)));
    }
}

// The fault depends on the path. 0 to the power -2 is multiplied out to 0 and then divides 1 by
// it, while 0 to the power -1.5 already fails in ln 0. 1e-10 to the power -1000000 first
// underflows silently to 0, so it ends as a division by zero although the true result is merely
// too large. 10 to the power 400 raises nothing until it is stored as a double.
TEST(Power, FaultsAtTheStepThatCausesThem) {
    const struct {
        const char* name;
        Extended base, exponent;
        Fault expected;
    } cases[] = {
        {"0 to a negative whole power: 1 / 0", 0, -2, Fault::ZeroDivide},
        {"0 to a negative fraction: ln 0", 0, -1.5_x, Fault::ZeroDivide},
        {"integer power beyond the extended range", 10, 5000, Fault::Overflow},
        {"exp beyond the extended range", 10, 5000.5_x, Fault::Overflow},
        {"tiny to a negative whole power underflows, then 1 / 0", 1e-10_x, -1000000, Fault::ZeroDivide},
        {"a result above the largest double is fine in extended", 10, 400, Fault::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FaultOf([&] { rtl::Power(c.base, c.exponent); }), c.expected);
    }
}
