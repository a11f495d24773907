#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "ElementaryFunctions.h"

using rtl::Extended;

namespace {

constexpr Extended kInfinity = std::numeric_limits<Extended>::infinity();
constexpr Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();

// The 80 bits of an extended value, the same on every x86-64 system.
void HashBits(std::uint64_t& hash, Extended value) {
    unsigned char bytes[10];
    std::memcpy(bytes, &value, sizeof bytes);
    for (unsigned char byte : bytes) hash = (hash ^ byte) * 0x100000001b3ULL;  // FNV-1a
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
    Extended Unit() { return std::ldexp(static_cast<Extended>(Next()), -64); }
};

}  // namespace

TEST(ElementaryFunctions, SpecialArguments) {
    const struct {
        const char* name;
        Extended result, expected;
    } cases[] = {
        {"ln 1", rtl::ExtendedLn(1), 0},
        {"ln 0", rtl::ExtendedLn(0), -kInfinity},
        {"ln -0", rtl::ExtendedLn(-0.0L), -kInfinity},
        {"ln +inf", rtl::ExtendedLn(kInfinity), kInfinity},
        {"exp 0", rtl::ExtendedExp(0), 1},
        {"exp -0", rtl::ExtendedExp(-0.0L), 1},
        {"exp +inf", rtl::ExtendedExp(kInfinity), kInfinity},
        {"exp -inf", rtl::ExtendedExp(-kInfinity), 0},
        {"exp beyond the largest extended", rtl::ExtendedExp(11356.6L), kInfinity},
        {"exp below the smallest subnormal", rtl::ExtendedExp(-11500), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, c.expected);
        EXPECT_EQ(std::signbit(c.result), std::signbit(c.expected));
    }
    for (Extended x : {-1.0L, -kInfinity, kNaN, -std::numeric_limits<Extended>::denorm_min()}) {
        SCOPED_TRACE(static_cast<double>(x));
        EXPECT_TRUE(std::isnan(rtl::ExtendedLn(x)));
    }
    EXPECT_TRUE(std::isnan(rtl::ExtendedExp(kNaN)));
}

TEST(ElementaryFunctions, WellKnownValuesAreTheNearestExtendedNumbers) {
    // The exact values rounded to the 64-bit significand.
    const struct {
        const char* name;
        Extended result, expected;
    } cases[] = {
        {"ln 2", rtl::ExtendedLn(2), 0xb.17217f7d1cf79acp-4L},
        {"ln 10", rtl::ExtendedLn(10), 0x9.35d8dddaaa8ac17p-2L},
        {"ln 0.5", rtl::ExtendedLn(0.5L), -0xb.17217f7d1cf79acp-4L},
        {"ln 3", rtl::ExtendedLn(3), 0x8.c9f53d5681854bbp-3L},
        {"ln of the largest extended", rtl::ExtendedLn(std::numeric_limits<Extended>::max()), 0xb.17217f7d1cf79acp+10L},
        {"ln of the smallest subnormal", rtl::ExtendedLn(std::numeric_limits<Extended>::denorm_min()),
         -0xb.21b38b6aa03736cp+10L},
        {"exp 1", rtl::ExtendedExp(1), 0xa.df85458a2bb4a9bp-2L},
        {"exp -1", rtl::ExtendedExp(-1), 0xb.c5ab1b16779be35p-5L},
        {"exp 0.5", rtl::ExtendedExp(0.5L), 0xd.3094c70f034de4cp-3L},
        {"exp 10", rtl::ExtendedExp(10), 0xa.c14ee7ca82afcf8p+11L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, c.expected) << std::hexfloat << c.result << " != " << c.expected;
    }
}

TEST(ElementaryFunctions, ExpUndoesLnOnWholePowersOfTwo) {
    // ln 2^k is k ln 2 within half a unit; exp of it is 2^k within one.
    for (int k : {-16000, -1000, -64, -1, 1, 63, 1000, 16000}) {
        SCOPED_TRACE(k);
        const Extended power = std::ldexp(1.0L, k);
        const Extended back = rtl::ExtendedExp(rtl::ExtendedLn(power));
        EXPECT_LE(std::fabs(back - power), std::ldexp(std::fabs(power), -62) * std::fabs(static_cast<Extended>(k)));
    }
}

TEST(ElementaryFunctions, TheSameBitsInEveryBuild) {
    // Digests of ln over (0, 3] and of exp over [-40, 2.1], the arguments the
    // growth step meets, and of both over their whole ranges. The same
    // numbers are expected from every compiler, C library and system.
    Sequence sequence;
    std::uint64_t lnStep = 0xcbf29ce484222325ULL, expStep = lnStep, lnWide = lnStep, expWide = lnStep;
    for (int n = 0; n < 100000; ++n) {
        HashBits(lnStep, rtl::ExtendedLn(3 * sequence.Unit() + 0x1p-64L));
        HashBits(expStep, rtl::ExtendedExp(-40 + 42.1L * sequence.Unit()));
        // In sequence: the order in which a call's arguments are evaluated
        // differs between compilers.
        const Extended significand = 1 + sequence.Unit();
        const int exponent = static_cast<int>(sequence.Next() % 32000) - 16000;
        HashBits(lnWide, rtl::ExtendedLn(std::ldexp(significand, exponent)));
        HashBits(expWide, rtl::ExtendedExp(-11400 + 22756.5L * sequence.Unit()));
    }
    EXPECT_EQ(lnStep, 0xaa4306af5688f697ULL);
    EXPECT_EQ(expStep, 0x2760ed793442d238ULL);
    EXPECT_EQ(lnWide, 0x43b2ae8ceea8265aULL);
    EXPECT_EQ(expWide, 0xa4bef9dd748f271cULL);
}
