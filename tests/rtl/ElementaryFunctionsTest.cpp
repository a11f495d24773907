#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "ElementaryFunctions.h"

#include "ExtendedTesting.h"

using extended_testing::operator""_x;
using rtl::Extended;

namespace {

constexpr Extended kInfinity = Extended::Infinity();
constexpr Extended kNaN = Extended::DefaultNaN();

// The 80 bits of an extended value, significand first, low bytes first.
void HashBits(std::uint64_t& hash, Extended value) {
    const std::uint64_t fields[2] = {value.Significand(), value.SignAndExponent()};
    for (int k = 0; k < 10; ++k) {
        const auto byte = static_cast<unsigned char>(fields[k / 8] >> (8 * (k % 8)));
        hash = (hash ^ byte) * 0x100000001b3ULL;  // FNV-1a
    }
}

// A fixed sequence of 64-bit numbers, independent of any library's
// distributions (xorshift64*).
struct Sequence {
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    std::uint64_t Next() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1DULL;
    }
    // A value in [0, 1) with all 64 bits of the significand random.
    Extended Unit() { return rtl::Scale(static_cast<Extended>(Next()), -64); }
};

}  // namespace

TEST(ElementaryFunctions, SpecialArguments) {
    const struct {
        const char* name;
        Extended result, expected;
    } cases[] = {
        {"ln 1", rtl::ExtendedLn(1), 0},
        {"ln 0", rtl::ExtendedLn(0), -kInfinity},
        {"ln -0", rtl::ExtendedLn(-0.0_x), -kInfinity},
        {"ln +inf", rtl::ExtendedLn(kInfinity), kInfinity},
        {"exp 0", rtl::ExtendedExp(0), 1},
        {"exp -0", rtl::ExtendedExp(-0.0_x), 1},
        {"exp +inf", rtl::ExtendedExp(kInfinity), kInfinity},
        {"exp -inf", rtl::ExtendedExp(-kInfinity), 0},
        {"exp beyond the largest extended", rtl::ExtendedExp(11356.6_x), kInfinity},
        {"exp below the smallest subnormal", rtl::ExtendedExp(-11500), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, c.expected);
        EXPECT_EQ((c.result).SignBit(), (c.expected).SignBit());
    }
    for (Extended x : {-1.0_x, -kInfinity, kNaN, -Extended::FromBits(0, 1)}) {
        SCOPED_TRACE((x).ToDouble());
        EXPECT_TRUE((rtl::ExtendedLn(x)).IsNaN());
    }
    EXPECT_TRUE((rtl::ExtendedExp(kNaN)).IsNaN());
}

TEST(ElementaryFunctions, WellKnownValuesAreTheNearestExtendedNumbers) {
    // The exact values rounded to the 64-bit significand.
    const struct {
        const char* name;
        Extended result, expected;
    } cases[] = {
        {"ln 2", rtl::ExtendedLn(2), 0xb.17217f7d1cf79acp-4_x},
        {"ln 10", rtl::ExtendedLn(10), 0x9.35d8dddaaa8ac17p-2_x},
        {"ln 0.5", rtl::ExtendedLn(0.5_x), -0xb.17217f7d1cf79acp-4_x},
        {"ln 3", rtl::ExtendedLn(3), 0x8.c9f53d5681854bbp-3_x},
        {"ln of the largest extended", rtl::ExtendedLn(Extended::Max()), 0xb.17217f7d1cf79acp+10_x},
        {"ln of the smallest subnormal", rtl::ExtendedLn(Extended::FromBits(0, 1)),
         -0xb.21b38b6aa03736cp+10_x},
        {"exp 1", rtl::ExtendedExp(1), 0xa.df85458a2bb4a9bp-2_x},
        {"exp -1", rtl::ExtendedExp(-1), 0xb.c5ab1b16779be35p-5_x},
        {"exp 0.5", rtl::ExtendedExp(0.5_x), 0xd.3094c70f034de4cp-3_x},
        {"exp 10", rtl::ExtendedExp(10), 0xa.c14ee7ca82afcf8p+11_x},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, c.expected) << c.result << " != " << c.expected;
    }
}

TEST(ElementaryFunctions, ExpUndoesLnOnWholePowersOfTwo) {
    // ln 2^k is k ln 2 within half a unit; exp of it is 2^k within one.
    for (int k : {-16000, -1000, -64, -1, 1, 63, 1000, 16000}) {
        SCOPED_TRACE(k);
        const Extended power = rtl::Scale(1.0_x, k);
        const Extended back = rtl::ExtendedExp(rtl::ExtendedLn(power));
        EXPECT_LE(rtl::Abs(back - power), rtl::Scale(rtl::Abs(power), -62) * rtl::Abs(static_cast<Extended>(k)));
    }
}

TEST(ElementaryFunctions, TheSameBitsInEveryBuild) {
    // Digests of ln over (0, 3] and of exp over [-40, 2.1], the arguments the
    // growth step meets, and of both over their whole ranges. The same
    // numbers are expected from every compiler, C library and system.
    Sequence sequence;
    std::uint64_t lnStep = 0xcbf29ce484222325ULL, expStep = lnStep, lnWide = lnStep, expWide = lnStep;
    for (int n = 0; n < 100000; ++n) {
        HashBits(lnStep, rtl::ExtendedLn(3 * sequence.Unit() + 0x1p-64_x));
        HashBits(expStep, rtl::ExtendedExp(-40 + 42.1_x * sequence.Unit()));
        // In sequence: the order in which a call's arguments are evaluated
        // differs between compilers.
        const Extended significand = 1 + sequence.Unit();
        const int exponent = static_cast<int>(sequence.Next() % 32000) - 16000;
        HashBits(lnWide, rtl::ExtendedLn(rtl::Scale(significand, exponent)));
        HashBits(expWide, rtl::ExtendedExp(-11400 + 22756.5_x * sequence.Unit()));
    }
    EXPECT_EQ(lnStep, 0xcdd8573763e853f5ULL);
    EXPECT_EQ(expStep, 0xa30e081866ec47a9ULL);
    EXPECT_EQ(lnWide, 0x43b2ae8ceea8265aULL);
    EXPECT_EQ(expWide, 0x54e85c8cd65149fbULL);
}
