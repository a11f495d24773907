// The kernel's double-double ln and exp against MPFR: their error must stay
// inside the bounds argued beside the code (kLnRelativeError, kExpRelativeError),
// which stand the stated margin inside the bound the kernel's 64-bit
// roundings take (kLnExpErrorUnits), in every variant; the stored hard cases of the rule's exp that lie in the
// kernel's range, whose results lie within 2^-30 units of a midpoint, must
// be left to the rule.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "ElementaryHardCases.h"
#include "Extended.h"
#include "GrowthKernel.h"
#include "MpfrExtended.h"
#include "StepArithmeticVariants.h"
#include "StepConstants.h"

using growth::DoubleDouble;
using mpfr_extended::Mpfr;

namespace {

struct Functions {
    const char* name;
    DoubleDouble (*ln)(DoubleDouble, int);
    DoubleDouble (*exp)(DoubleDouble, int&);
    bool (*round)(double, double, double, double&, double&);
    DoubleDouble (*shortLn)(DoubleDouble, int);
    DoubleDouble (*shortExp)(DoubleDouble, int&);
};

std::vector<Functions> Variants() {
    std::vector<Functions> variants{
        {"baseline", &growth::baseline::LnApproximation, &growth::baseline::ExpApproximation, &growth::baseline::RoundTo64Bits,
         &growth::baseline::ShortLnApproximation, &growth::baseline::ShortExpApproximation}};
#ifdef GROWTH_KERNEL_X86
    if (growth::KernelPathAvailable(growth::KernelPath::kAvx2))
        variants.push_back({"avx2", &growth::avx2::LnApproximation, &growth::avx2::ExpApproximation, &growth::avx2::RoundTo64Bits,
                            &growth::avx2::ShortLnApproximation, &growth::avx2::ShortExpApproximation});
    if (growth::KernelPathAvailable(growth::KernelPath::kAvx512))
        variants.push_back({"avx512", &growth::avx512::LnApproximation, &growth::avx512::ExpApproximation,
                            &growth::avx512::RoundTo64Bits, &growth::avx512::ShortLnApproximation,
                            &growth::avx512::ShortExpApproximation});
#endif
    return variants;
}

// |approximation / exact - 1|, exact = f(h + l) 2^extra (ln: + scale ln 2).
double RelativeError(DoubleDouble approximation, int twoPower, const Mpfr& exactValue) {
    Mpfr a(300), difference(300);
    mpfr_set_d(*a, approximation.h, MPFR_RNDN);
    mpfr_add_d(*a, *a, approximation.l, MPFR_RNDN);
    mpfr_mul_2si(*a, *a, twoPower, MPFR_RNDN);
    mpfr_sub(*difference, *a, *const_cast<Mpfr&>(exactValue), MPFR_RNDN);
    mpfr_div(*difference, *difference, *const_cast<Mpfr&>(exactValue), MPFR_RNDN);
    return std::fabs(mpfr_get_d(*difference, MPFR_RNDN));
}

// A 64-bit value near x (its significand's low 11 bits random) as h + l.
DoubleDouble SixtyFourBits(double x, std::mt19937_64& random) {
    const double ulp = std::nextafter(x, INFINITY) - x;
    const double n = static_cast<double>(static_cast<int>(random() % 2049) - 1024);
    return {x, n * std::ldexp(ulp, -11)};
}

long SampleCount() {
    const char* asked = std::getenv("GROWTH_ACCURACY_SAMPLES");
    return asked != nullptr ? std::atol(asked) / 4 : 100000;
}

// The relative bound the 64-bit roundings take: a relative error e of a
// result in [2^E, 2^(E + 1)) is at most e 2^64 units of its 64th bit.
constexpr double kTakenBound = growth::kLnExpErrorUnits * 0x1p-64;

// ln(q.h + q.l) + scale ln 2, to 300 bits.
void ExactLn(DoubleDouble q, int scale, Mpfr& exact) {
    Mpfr argument(300), shift(300);
    mpfr_set_d(*argument, q.h, MPFR_RNDN);
    mpfr_add_d(*argument, *argument, q.l, MPFR_RNDN);
    mpfr_log(*exact, *argument, MPFR_RNDN);
    mpfr_const_log2(*shift, MPFR_RNDN);
    mpfr_mul_si(*shift, *shift, scale, MPFR_RNDN);
    mpfr_add(*exact, *exact, *shift, MPFR_RNDN);
}

// exp(p.h + p.l), to 300 bits.
void ExactExp(DoubleDouble p, Mpfr& exact) {
    Mpfr argument(300);
    mpfr_set_d(*argument, p.h, MPFR_RNDN);
    mpfr_add_d(*argument, *argument, p.l, MPFR_RNDN);
    mpfr_exp(*exact, *argument, MPFR_RNDN);
}

TEST(StepArithmeticAccuracy, TheBoundTheRoundingsTakeStandsTheMarginOutsideTheArguedOnes) {
    EXPECT_GE(kTakenBound, growth::kLnExpMargin * growth::kLnRelativeError);
    EXPECT_GE(kTakenBound, growth::kLnExpMargin * growth::kExpRelativeError);
    // Wider would leave more cells to the rule, for nothing.
    EXPECT_LE(kTakenBound, 2 * growth::kLnExpMargin * std::max(growth::kLnRelativeError, growth::kExpRelativeError));
}

TEST(StepArithmeticAccuracy, LnStaysWellInsideTheBoundTheRoundingsTake) {
    for (const Functions& f : Variants()) {
        SCOPED_TRACE(f.name);
        std::mt19937_64 random(11);
        double worst = 0;
        for (long n = 0; n < SampleCount(); ++n) {
            // Quotients from 2^-60 to 2^60, half of them within 2^-10 of 1
            // (where ln is small and the bound relative), some scaled as
            // tiny states are.
            double x = std::exp2(std::uniform_real_distribution<double>(-60, 60)(random));
            if (n % 2 == 0) x = 1 + std::ldexp(std::uniform_real_distribution<double>(-1, 1)(random), -static_cast<int>(random() % 60));
            const DoubleDouble q = SixtyFourBits(x, random);
            if (q.h == 1 && q.l == 0) continue;
            const int scale = n % 16 == 0 ? -600 : 0;
            Mpfr exact(300);
            ExactLn(q, scale, exact);
            worst = std::max(worst, RelativeError(f.ln(q, scale), 0, exact));
        }
        std::printf("%s ln: largest relative error 2^%.1f\n", f.name, std::log2(worst));
        EXPECT_LT(worst, growth::kLnRelativeError);
    }
}

TEST(StepArithmeticAccuracy, ExpStaysWellInsideTheBoundTheRoundingsTake) {
    for (const Functions& f : Variants()) {
        SCOPED_TRACE(f.name);
        std::mt19937_64 random(12);
        double worst = 0;
        for (long n = 0; n < SampleCount(); ++n) {
            // Over the whole fast range, and near 0.
            double x = std::uniform_real_distribution<double>(-707, 709)(random);
            if (n % 2 == 0) x = std::ldexp(std::uniform_real_distribution<double>(-1, 1)(random), -static_cast<int>(random() % 70));
            if (x == 0) continue;
            const DoubleDouble p = SixtyFourBits(x, random);
            Mpfr exact(300);
            ExactExp(p, exact);
            int twoPower = 0;
            const DoubleDouble value = f.exp(p, twoPower);
            worst = std::max(worst, RelativeError(value, twoPower, exact));
        }
        std::printf("%s exp: largest relative error 2^%.1f\n", f.name, std::log2(worst));
        EXPECT_LT(worst, growth::kExpRelativeError);
    }
}

// A quotient as the one-test path has it: h and the remainder's quotient,
// any double within ulp(h) / 2.
DoubleDouble FullLowPart(double x, std::mt19937_64& random) {
    const double ulp = std::nextafter(x, INFINITY) - x;
    return {x, std::uniform_real_distribution<double>(-0.5, 0.5)(random) * ulp};
}

// The one test takes ln within an absolute 2^-75 and exp within a relative
// 2^-75; their arguments give 2^-76.5 and 2^-78.
TEST(StepArithmeticAccuracy, TheShortLnAndExpStayInsideTheBoundsTheOneTestTakes) {
    for (const Functions& f : Variants()) {
        SCOPED_TRACE(f.name);
        std::mt19937_64 random(13);
        double worstLn = 0, worstExp = 0;
        for (long n = 0; n < SampleCount(); ++n) {
            // Quotients as the step's ln meets them; a third within 2^-8 of
            // 1, a sixth at the coarse table's half-way points, where the
            // reduced argument is largest.
            double x = std::exp2(std::uniform_real_distribution<double>(-60, 60)(random));
            if (n % 3 == 0) x = 1 + std::ldexp(std::uniform_real_distribution<double>(-1, 1)(random), -8 - static_cast<int>(random() % 50));
            if (n % 6 == 1) x = std::ldexp((192.5 + static_cast<double>(random() % 192)) / 256, static_cast<int>(random() % 40) - 20);
            const DoubleDouble q = FullLowPart(x, random);
            const int scale = n % 16 == 0 ? -600 : 0;
            Mpfr exact(300), difference(300);
            ExactLn(q, scale, exact);
            const DoubleDouble ln = f.shortLn(q, scale);
            mpfr_set_d(*difference, ln.h, MPFR_RNDN);
            mpfr_add_d(*difference, *difference, ln.l, MPFR_RNDN);
            mpfr_sub(*difference, *difference, *exact, MPFR_RNDN);
            worstLn = std::max(worstLn, std::fabs(mpfr_get_d(*difference, MPFR_RNDN)));
            // Exponents over the whole fast range, and near 0.
            double y = std::uniform_real_distribution<double>(-707, 709)(random);
            if (n % 2 == 0) y = std::ldexp(std::uniform_real_distribution<double>(-1, 1)(random), -static_cast<int>(random() % 70));
            const DoubleDouble p = FullLowPart(y, random);
            ExactExp(p, exact);
            int twoPower = 0;
            const DoubleDouble value = f.shortExp(p, twoPower);
            worstExp = std::max(worstExp, RelativeError(value, twoPower, exact));
        }
        std::printf("%s short ln: largest absolute error 2^%.1f; short exp: largest relative error 2^%.1f\n", f.name,
                    std::log2(worstLn), std::log2(worstExp));
        EXPECT_LT(worstLn, 0x1p-76);
        EXPECT_LT(worstExp, 0x1p-77);
    }
}

// An extended value as h + l (its 64 bits in two doubles) times 2^scale,
// h in [1, 2).
DoubleDouble AsDoubles(rtl::Extended x, int& scale) {
    const int exponent = x.BiasedExponent() - 16383;
    const rtl::Extended normalised = rtl::Scale(x, -exponent);
    const double h = normalised.ToDouble();
    scale = exponent;
    return {h, (normalised - h).ToDouble()};
}

TEST(StepArithmeticAccuracy, TheStoredHardCasesAreLeftToTheRule) {
    for (const Functions& f : Variants()) {
        SCOPED_TRACE(f.name);
        int ln = 0, exp = 0;
        for (const auto& argument : elementary_hard_cases::kLn) {
            const rtl::Extended x = rtl::Extended::FromBits(argument.signAndExponent, argument.significand);
            int scale = 0;
            const DoubleDouble q = AsDoubles(x, scale);
            if (scale < -1500 || scale > 990) continue;  // beyond what a step's quotient can be
            const DoubleDouble approximation = f.ln(q, scale);
            double n = 0, low = 0;
            EXPECT_FALSE(f.round(approximation.h, approximation.l, 0x1p-21, n, low)) << testing::PrintToString(x);
            ++ln;
        }
        for (const auto& argument : elementary_hard_cases::kExp) {
            const rtl::Extended x = rtl::Extended::FromBits(argument.signAndExponent, argument.significand);
            int scale = 0;
            DoubleDouble p = AsDoubles(x, scale);
            p = {std::ldexp(p.h, scale), std::ldexp(p.l, scale)};
            if (!(p.h >= -707 && p.h <= 709)) continue;
            int twoPower = 0;
            const DoubleDouble approximation = f.exp(p, twoPower);
            double n = 0, low = 0;
            EXPECT_FALSE(f.round(approximation.h, approximation.l, 0x1p-21, n, low)) << testing::PrintToString(x);
            ++exp;
        }
        std::printf("%s: %d stored hard cases of ln and %d of exp in the fast ranges, each left to the rule\n", f.name, ln, exp);
        // The stored ln cases are all far beyond a step's quotients (the
        // rule's search looks at very large and very small arguments).
        EXPECT_GE(exp, 20);
    }
}

}  // namespace

#if defined(GROWTH_KERNEL_X86) && (defined(__x86_64__) || defined(__i386__))
// The variants this processor runs of one of the kernel's test entries, by name.
template <class Entry>
std::vector<std::pair<const char*, Entry>> EntryVariants(Entry baseline, Entry avx2, Entry avx512) {
    std::vector<std::pair<const char*, Entry>> variants{{"baseline", baseline}};
    if (growth::KernelPathAvailable(growth::KernelPath::kAvx2)) variants.push_back({"avx2", avx2});
    if (growth::KernelPathAvailable(growth::KernelPath::kAvx512)) variants.push_back({"avx512", avx512});
    return variants;
}

// The grey levels against the x87 unit, which computes the rule's (255 /
// max) x state in the extended format and rounds it to the nearest
// integer as the rule does: at states whose level lies a hair from a
// half-integer (where the margins decide), from 1/4 and 1/2 (the dark
// ones), up to 2^50, with grey scales whose extended value has a low part.
TEST(StepArithmeticAccuracy, TheGreyLevelsAreTheX87sWhereTheyAreDecided) {
    std::mt19937_64 random(15);
    for (const double max : {1.0, 3.0, 7.0, 0.001, 170001.5, 1e-30, 255.0}) {
        const long double scale = 255.0L / static_cast<long double>(max);
        growth::StepConstants k{};
        k.greyScale.h = static_cast<double>(scale);
        k.greyScale.l = static_cast<double>(scale - static_cast<long double>(k.greyScale.h));
        std::vector<double> next;
        auto around = [&](long double y) {
            double x = static_cast<double>(y / scale);
            for (int step = 0; step < 4; ++step) x = std::nextafter(x, 0.0);
            for (int step = 0; step < 9; ++step, x = std::nextafter(x, INFINITY))
                if (std::isfinite(x) && x >= 0) next.push_back(x);
        };
        for (const long double y : {0.25L, 0.5L, 1.5L, 2.5L})
            around(y);
        // States whose exact level lies within half the extended format's
        // last place of a half-integer, not on it: the extended rounding
        // makes it a tie, which the rule breaks to even, whichever side it
        // lies on. The exact product is MPFR's.
        Mpfr exact(200), target(200);
        std::size_t ties = 0;
        for (int trial = 0; trial < 400000 && ties < 200; ++trial) {
            // Large levels, where the double product lies a few of its
            // last places from the exact one, and small ones.
            const long double half = static_cast<long double>(random() % (trial % 2 == 0 ? 1u << 29 : 1u << 12) + 16) + 0.5L;
            double x = std::nextafter(static_cast<double>(half / scale), 0.0);
            for (int step = 0; step < 3; ++step, x = std::nextafter(x, INFINITY)) {
                mpfr_set_ld(*exact, scale, MPFR_RNDN);
                mpfr_mul_d(*exact, *exact, x, MPFR_RNDN);
                mpfr_set_ld(*target, half, MPFR_RNDN);
                mpfr_sub(*exact, *exact, *target, MPFR_RNDN);
                const double off = std::fabs(mpfr_get_d(*exact, MPFR_RNDN));
                int exponent = 0;
                std::frexp(static_cast<double>(half), &exponent);
                if (off != 0 && off < std::ldexp(1.0, exponent - 64)) {
                    next.push_back(x);
                    ++ties;
                }
            }
        }
        for (int n = 0; n < 300; ++n) {
            const int bits = static_cast<int>(random() % 50);
            around(std::floor(std::ldexp(static_cast<long double>(random() % 4096 + 1), bits) / 4096) + 0.5L);
            next.push_back(static_cast<double>(std::ldexp(static_cast<long double>(random() % 4096), bits) / 4096 / scale));
        }
        for (const auto& [name, greyLevels] :
             EntryVariants(&growth::baseline::GreyLevelsFast, &growth::avx2::GreyLevelsFast, &growth::avx512::GreyLevelsFast)) {
            SCOPED_TRACE(name);
            std::vector<std::int32_t> grey(next.size());
            std::unique_ptr<bool[]> decided(new bool[next.size()]);
            greyLevels(next.data(), next.size(), k, grey.data(), decided.get());
            std::size_t decidedCells = 0;
            for (std::size_t i = 0; i < next.size(); ++i) {
                if (!decided[i]) continue;
                ++decidedCells;
                const long double y = scale * static_cast<long double>(next[i]);
                const auto expected = static_cast<std::int32_t>(static_cast<std::uint32_t>(std::llrintl(y)));
                EXPECT_EQ(grey[i], expected) << std::hexfloat << "max " << max << ", state " << next[i];
            }
            // Most of them, though most lie a hair from a half-integer.
            EXPECT_GT(decidedCells, next.size() / 4);
        }
    }
}

// b^e mod m and a^-1 mod m (m odd, below 2^53), for the states below.
std::uint64_t PowerMod(std::uint64_t b, int e, std::uint64_t m) {
    unsigned __int128 r = 1, x = b % m;
    for (; e > 0; e >>= 1, x = x * x % m)
        if (e & 1) r = r * x % m;
    return static_cast<std::uint64_t>(r);
}
std::uint64_t InverseMod(std::uint64_t a, std::uint64_t m) {
    __int128 t = 0, newT = 1, r = m, newR = a;
    while (newR != 0) {
        const __int128 q = r / newR;
        t = std::exchange(newT, t - q * newT);
        r = std::exchange(newR, r - q * newR);
    }
    return static_cast<std::uint64_t>(t < 0 ? t + m : t);
}

// The quotients against the x87 unit's extended division: at states whose
// quotient by a mean of 53 odd bits lies 1 / (2 M) of a unit of its 64th bit
// from a midpoint (s 2^t = (M +- 1) / 2 mod M, the closest a 53-bit state
// comes), where only the margin stands between the approximation and the
// wrong side, and at random.
TEST(StepArithmeticAccuracy, TheQuotientsAreTheX87sWhereTheyAreDecided) {
    std::mt19937_64 random(16);
    std::vector<double> means, states;
    for (int n = 0; n < 400; ++n) {
        const std::uint64_t m = (std::uint64_t{1} << 52) | (random() & ((std::uint64_t{1} << 52) - 1)) | 1;
        for (const std::uint64_t residue : {(m - 1) / 2, (m + 1) / 2}) {
            // q = s / m in [2^E, 2^(E + 1)): its 64th bit is 2^(E - 63), and
            // s 2^(63 - E) mod m is the remainder that puts q there.
            for (int e = -1; e >= -8; --e) {
                const std::uint64_t s = static_cast<std::uint64_t>(
                    static_cast<unsigned __int128>(residue) * InverseMod(PowerMod(2, 63 - e, m), m) % m);
                const double q = static_cast<double>(s) / static_cast<double>(m);
                if (s == 0 || q < std::ldexp(1.0, e) || q >= std::ldexp(1.0, e + 1)) continue;
                const int shift = static_cast<int>(random() % 40) - 20;
                means.push_back(std::ldexp(static_cast<double>(m), shift));
                states.push_back(std::ldexp(static_cast<double>(s), shift + static_cast<int>(random() % 20) - 10));
                break;
            }
        }
    }
    for (int n = 0; n < 2000; ++n) {
        means.push_back(std::exp2(std::uniform_real_distribution<double>(-30, 30)(random)));
        states.push_back(std::exp2(std::uniform_real_distribution<double>(-30, 30)(random)));
    }
    ASSERT_GT(means.size(), 2300u);  // of the 800 tries, most find a state
    for (const auto& [name, quotients] :
         EntryVariants(&growth::baseline::QuotientsFast, &growth::avx2::QuotientsFast, &growth::avx512::QuotientsFast)) {
        SCOPED_TRACE(name);
        std::size_t decidedCells = 0;
        for (std::size_t i = 0; i < means.size(); ++i) {
            DoubleDouble q{};
            bool decided = false;
            quotients(&states[i], 1, means[i], &q, &decided);
            if (!decided) continue;
            ++decidedCells;
            const long double x87 = static_cast<long double>(states[i]) / static_cast<long double>(means[i]);
            EXPECT_EQ(static_cast<long double>(q.h) + static_cast<long double>(q.l), x87)
                << std::hexfloat << states[i] << " / " << means[i];
        }
        EXPECT_GE(decidedCells, 1900u);  // the random ones, nearly all
    }
}

// A 64-bit value, the integer l 2^-63 2^scale, as h + l.
DoubleDouble SixtyFourBitValue(std::uint64_t l, int scale) {
    const double h = std::ldexp(static_cast<double>(l >> 11), 11 - 63 + scale);
    return {h, std::ldexp(static_cast<double>(l & 2047), -63 + scale)};
}

// The products against the x87 unit's: at products a L of a 53-bit alpha
// and a 64-bit L whose 53 dropped bits lie a few units from half (a L mod
// 2^53 = 2^52 + d, L from a's inverse mod 2^53), on and beside the midpoints
// the approximation cannot tell apart, and at random.
TEST(StepArithmeticAccuracy, TheProductsAreTheX87sWhereTheyAreDecided) {
    std::mt19937_64 random(17);
    const std::uint64_t low53 = (std::uint64_t{1} << 53) - 1;
    for (int trial = 0; trial < 300; ++trial) {
        // a in [1.5, 2) 2^52 and L in [1.5, 2) 2^63: a L has 117 bits, 53 of them dropped.
        const std::uint64_t a = (std::uint64_t{3} << 51) | (random() & ((std::uint64_t{1} << 51) - 1)) | 1;
        const std::uint64_t inverse = InverseMod(a, std::uint64_t{1} << 53);
        std::vector<DoubleDouble> ln;
        for (const std::int64_t d : std::initializer_list<std::int64_t>{0, 1, -1, 2, -2, 1000, -1000, 1 << 20, -(1 << 20)}) {
            const std::uint64_t target = (std::uint64_t{1} << 52) + static_cast<std::uint64_t>(d);
            const std::uint64_t low = static_cast<std::uint64_t>(static_cast<unsigned __int128>(target & low53) * inverse & low53);
            // The top 11 bits above the 53 found: L in [1.5, 2) 2^63.
            const std::uint64_t high = (std::uint64_t{3} << 9) | (random() & 511);
            ln.push_back(SixtyFourBitValue(high << 53 | low, static_cast<int>(random() % 20) - 10));
        }
        for (int n = 0; n < 4; ++n) ln.push_back(SixtyFourBitValue(random() | (std::uint64_t{1} << 63), 0));
        const double alpha = std::ldexp(static_cast<double>(a), -52 + static_cast<int>(random() % 6) - 3) * (trial % 2 ? -1 : 1);
        for (const auto& [name, products] :
             EntryVariants(&growth::baseline::ProductsFast, &growth::avx2::ProductsFast, &growth::avx512::ProductsFast)) {
            SCOPED_TRACE(name);
            std::vector<DoubleDouble> p(ln.size());
            std::unique_ptr<bool[]> decided(new bool[ln.size()]);
            products(ln.data(), ln.size(), alpha, p.data(), decided.get());
            for (std::size_t i = 0; i < ln.size(); ++i) {
                if (!decided[i]) continue;
                const long double x87 =
                    static_cast<long double>(alpha) * (static_cast<long double>(ln[i].h) + static_cast<long double>(ln[i].l));
                EXPECT_EQ(static_cast<long double>(p[i].h) + static_cast<long double>(p[i].l), x87)
                    << std::hexfloat << alpha << " x (" << ln[i].h << " + " << ln[i].l << ")";
            }
        }
    }
}

// RoundTo64Bits against the x87 unit, whose long double has a 64-bit
// significand and rounds h + l to it, ties to even, in one addition: for
// sums of a double and a low part below half its last place (the double
// from 2^-958 to 2^1024, as the kernel calls it), at powers of
// two from either side (where the grid below is half as wide), at ties
// and around them, and at random.
TEST(StepArithmeticAccuracy, TheRoundingTo64BitsIsTheX87sRounding) {
    static_assert(std::numeric_limits<long double>::digits == 64);
    std::mt19937_64 random(14);
    std::vector<std::pair<double, double>> sums;
    for (const int exponent : {-958, -60, -1, 0, 1, 52, 1023}) {  // its range: 2^-958 to 2^1024
        const double power = std::ldexp(1.0, exponent);
        for (const double h : {power, std::nextafter(power, 0.0), std::nextafter(power, INFINITY), 1.5 * power}) {
            const double ulp = std::nextafter(h, INFINITY) - h;
            // Units of the 64th bit above h, and below it where h is a power of two.
            for (const double unit : {std::ldexp(ulp, -11), std::ldexp(ulp, -12)})
                for (const double k : {0.25, 0.5, 0.75, 1.0, 1.5, 2.5, 3.5, 1023.5, 1024.0})
                    for (const double sign : {1.0, -1.0})
                        if (k * unit <= ulp / 2) sums.push_back({h, sign * k * unit});
            for (int n = 0; n < 200; ++n) {
                const double l = std::uniform_real_distribution<double>(-0.5, 0.5)(random) * ulp;
                sums.push_back({h, l});
                sums.push_back({-h, l});
            }
        }
    }
    for (const Functions& f : Variants()) {
        SCOPED_TRACE(f.name);
        for (const auto& [h, l] : sums) {
            const long double x87 = static_cast<long double>(h) + static_cast<long double>(l);
            const double expectedLow = static_cast<double>(x87 - static_cast<long double>(h));
            double n = 0, low = 0;
            // Exact: always decided, and the x87's value.
            ASSERT_TRUE(f.round(h, l, -1.0, n, low)) << std::hexfloat << h << " " << l;
            EXPECT_EQ(low, expectedLow) << std::hexfloat << h << " + " << l;
            // Within 2^-20 units: decided only away from the ties, and then the same.
            if (f.round(h, l, 0x1p-20, n, low)) {
                EXPECT_EQ(low, expectedLow) << std::hexfloat << h << " + " << l;
            }
        }
    }
}
#endif
