// The software extended type against the x87 unit, the hardware whose
// results it reproduces: every bit equal, NaN payloads included, on 10^7
// drawn operations of each kind (ExtendedSamples.h). Only where the build
// has the x87's long double; elsewhere the same-bits digests stand in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "ExtendedSamples.h"
#include "ExtendedTesting.h"
#include "FloatingPointSettings.h"

#ifdef GROWTH_HAS_X87

using extended_testing::FromLongDouble;
using extended_testing::HardwareInt32;
using extended_testing::HardwareInt64;
using extended_testing::HardwareRint;
using extended_testing::HardwareScale;
using extended_testing::ToLongDouble;
using rtl::Extended;

namespace {

// Counts loop passes: each pass puts its operands through all the operations its test covers.
constexpr long kOperations = 10000000;

// Tally for one kind of operation. The loops run to the end and check the count once afterwards,
// so a systematic error gives one failure with its total and its first example instead of millions
// of messages.
struct Mismatches {
    long count = 0;
    std::string first;
    // The old count is tested, so the costly text is built for the first mismatch alone. Integer
    // and double results are passed in as Extended; its 64-bit significand holds any int64
    // exactly.
    void Note(const char* what, Extended a, Extended b, Extended ours, Extended hardware) {
        if (count++ == 0)
            first = std::string(what) + " of " + testing::PrintToString(a) + " and " + testing::PrintToString(b) + ": " +
                    testing::PrintToString(ours) + ", the x87 unit " + testing::PrintToString(hardware);
    }
};

// Keeps the compiler from folding an operation on constants itself.
long double Runtime(long double x) {
    // A volatile read has to happen at run time. One operand passed through here is enough to
    // leave the whole operation to the hardware.
    volatile long double kept = x;
    return kept;
}

class ExtendedAgainstX87 : public testing::Test {
protected:
    void SetUp() override { rtl::InitFloatingPoint(); }  // a 64-bit significand on Windows too
    // The seed is fixed and GoogleTest builds a new fixture for each test, so each test sees the
    // same operands on each run. Adding or removing a draw inside a loop shifts all the operands
    // that follow.
    std::mt19937_64 FRandom{20261216};
};

}  // namespace

TEST_F(ExtendedAgainstX87, ArithmeticGivesTheSameBits) {
    Mismatches add, subtract, multiply, divide, compare;
    for (long n = 0; n < kOperations; ++n) {
        const Extended a = extended_samples::Operand(FRandom);
        // Derived from a, because two independent draws would rarely meet in the cases that
        // matter, such as cancellation or an exponent gap near the width of the significand.
        const Extended b = extended_samples::Partner(a, FRandom);
        const long double x = ToLongDouble(a), y = ToLongDouble(b);
        // Identical and not ==, since == is false for equal NaNs and true for +0 and -0. The
        // operation is computed again for the note, which costs time only on a mismatch.
        if (!rtl::Identical(a + b, FromLongDouble(x + y))) add.Note("+", a, b, a + b, FromLongDouble(x + y));
        if (!rtl::Identical(a - b, FromLongDouble(x - y))) subtract.Note("-", a, b, a - b, FromLongDouble(x - y));
        if (!rtl::Identical(a * b, FromLongDouble(x * y))) multiply.Note("*", a, b, a * b, FromLongDouble(x * y));
        if (!rtl::Identical(a / b, FromLongDouble(x / y))) divide.Note("/", a, b, a / b, FromLongDouble(x / y));
        // With a NaN operand these four comparisons must be false, as on the hardware. There is no
        // numeric result to report, so the operands fill the last two places of the note.
        if ((a < b) != (x < y) || (a == b) != (x == y) || (a > b) != (x > y) || (a <= b) != (x <= y))
            compare.Note("comparison", a, b, a, b);
    }
    EXPECT_EQ(add.count, 0) << add.first;
    EXPECT_EQ(subtract.count, 0) << subtract.first;
    EXPECT_EQ(multiply.count, 0) << multiply.first;
    EXPECT_EQ(divide.count, 0) << divide.first;
    EXPECT_EQ(compare.count, 0) << compare.first;
}

TEST_F(ExtendedAgainstX87, ConversionsRoundingAndScalingGiveTheSameBits) {
    Mismatches toInt64, toInt32, roundToIntegral, trunc, toDouble, fromDouble, scale, fromInt64;
    for (long n = 0; n < kOperations; ++n) {
        // Odd passes draw values around rounding ties and the int32 and int64 limits, even passes
        // the whole range including infinities and NaNs. The integers returned for values that
        // don't fit are compared as well.
        const Extended a = (n & 1) != 0 ? extended_samples::NearIntegerEdges(FRandom) : extended_samples::Operand(FRandom);
        const long double x = ToLongDouble(a);
        if (rtl::ToInt64(a) != HardwareInt64(x)) toInt64.Note("to int64", a, a, rtl::ToInt64(a), HardwareInt64(x));
        if (rtl::ToInt32(a) != HardwareInt32(x)) toInt32.Note("to int32", a, a, rtl::ToInt32(a), HardwareInt32(x));
        if (!rtl::Identical(rtl::RoundToIntegral(a), FromLongDouble(HardwareRint(x))))
            roundToIntegral.Note("rint", a, a, rtl::RoundToIntegral(a), FromLongDouble(HardwareRint(x)));
        if (!rtl::Identical(rtl::Trunc(a), FromLongDouble(std::trunc(x))))
            trunc.Note("trunc", a, a, rtl::Trunc(a), FromLongDouble(std::trunc(x)));
        const double ours = a.ToDouble(), hardware = static_cast<double>(x);
        // Compares bytes, so the sign of a zero and the payload of a NaN count too.
        if (std::memcmp(&ours, &hardware, sizeof ours) != 0) toDouble.Note("to double", a, a, ours, hardware);

        const std::uint64_t bits = extended_samples::DoubleBits(FRandom);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (!rtl::Identical(Extended(d), FromLongDouble(d))) fromDouble.Note("from double", d, d, Extended(d), FromLongDouble(d));
        // Shifting by 0 to 63 places spreads the values over all bit lengths; unshifted words
        // would nearly all be huge. A shift of 60, for example, leaves a number from 0 to 15.
        const auto i = static_cast<std::int64_t>(FRandom() >> (FRandom() % 64));
        const std::int64_t signedI = (n & 2) != 0 ? -i : i;
        if (!rtl::Identical(Extended(signedI), FromLongDouble(static_cast<long double>(signedI))))
            fromInt64.Note("from int64", a, a, Extended(signedI), FromLongDouble(static_cast<long double>(signedI)));

        // Gives -35000 to 34999. The finite range runs from 2^-16445 to just below 2^16384, a span
        // of 32829 powers of two, so even the largest value can be scaled down to zero and the
        // smallest subnormal up to infinity.
        const int exponent = static_cast<int>(FRandom() % 70000) - 35000;
        if (!rtl::Identical(rtl::Scale(a, exponent), FromLongDouble(HardwareScale(x, exponent))))
            scale.Note("scale", a, exponent, rtl::Scale(a, exponent), FromLongDouble(HardwareScale(x, exponent)));
    }
    for (const auto* kind : {&toInt64, &toInt32, &roundToIntegral, &trunc, &toDouble, &fromDouble, &fromInt64, &scale})
        EXPECT_EQ(kind->count, 0) << kind->first;
}

TEST_F(ExtendedAgainstX87, TheEdgesTheProgramsChecksRelyOn) {
    // Named cases beside the drawn ones: each is where a check of the program
    // changes its verdict.
    const Extended two63 = 9223372036854775808.0, max = Extended::Max(), tiny = Extended::FromBits(0, 1);
    // Each row writes the same expression twice, once in software and once in long double. The tie
    // rows trace as follows: half the smallest subnormal lies between 0 and 1 units and goes to
    // the even 0; three halves lie between 1 and 2 and go to the even 2. 1 - 2^-64 is exact
    // because the spacing below 1 is 2^-64, so the second subtraction leaves just that bit. 2^63 -
    // 0.5 is exact as well, the spacing below 2^63 being 0.5.
    const struct {
        const char* name;
        Extended ours;
        long double hardware;
    } cases[] = {
        {"max + max overflows", max + max, Runtime(ToLongDouble(max)) + ToLongDouble(max)},
        {"max * (1 + 2^-63) overflows", max * (1 + rtl::Scale(Extended(1), -63)), Runtime(ToLongDouble(max)) * (1 + 0x1p-63L)},
        {"the smallest subnormal / 2 ties to 0", tiny / 2, Runtime(ToLongDouble(tiny)) / 2},
        {"3 * the smallest subnormal / 2 ties to 2", tiny * 3 / 2, Runtime(ToLongDouble(tiny)) * 3 / 2},
        {"smallest normal - smallest subnormal", Extended::MinNormal() - tiny,
         Runtime(ToLongDouble(Extended::MinNormal())) - ToLongDouble(tiny)},
        {"1 - (1 - 2^-64): a cancellation to one bit", 1 - (1 - rtl::Scale(Extended(1), -64)), 1 - (Runtime(1) - 0x1p-64L)},
        {"0 / 0", Extended() / Extended(), Runtime(0) / Runtime(0)},
        {"inf - inf", Extended::Infinity() - Extended::Infinity(), Runtime(HUGE_VALL) - Runtime(HUGE_VALL)},
        {"-0 + -0", -Extended() + -Extended(), Runtime(-0.0L) + -0.0L},
        {"-0 + 0", -Extended() + Extended(), Runtime(-0.0L) + 0.0L},
        {"2^63 - 0.5", two63 - 0.5, Runtime(0x1p63L) - 0.5L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_PRED2(rtl::Identical, c.ours, FromLongDouble(c.hardware));
    }
    // 2^63 is one above the largest int64, while -2^63 is the smallest and fits. 2^63 - 0.5 lies
    // below the limit but ties to the even 2^63, which does not fit. Likewise 2147483647.5 ties to
    // 2^31, out of int32's range, while -2147483648.5 ties back to the even -2147483648, which
    // fits.
    EXPECT_EQ(rtl::ToInt64(two63), HardwareInt64(0x1p63L));
    EXPECT_EQ(rtl::ToInt64(-two63), HardwareInt64(-0x1p63L));
    EXPECT_EQ(rtl::ToInt64(two63 - 0.5), HardwareInt64(0x1p63L - 0.5L));
    EXPECT_EQ(rtl::ToInt32(2147483647.5), HardwareInt32(2147483647.5L));
    EXPECT_EQ(rtl::ToInt32(-2147483648.5), HardwareInt32(-2147483648.5L));
}

#else

// Stands in for the suite so that a build without the unit reports a skipped test instead of
// silently having none.
TEST(ExtendedAgainstX87, NeedsTheX87Unit) { GTEST_SKIP() << "no x87 long double in this build"; }

#endif
