// The accuracy of the program's ln and exp against MPFR, in units in the
// last place of the extended format, beside the C library's logl and expl
// on the same arguments.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "ElementaryFunctions.h"
#include "ElementaryTables.h"

using rtl::Extended;

namespace {

// A number of MPFR's at a precision that makes its rounding irrelevant.
class Exact {
public:
    explicit Exact(mpfr_prec_t bits = 256) { mpfr_init2(FValue, bits); }
    ~Exact() { mpfr_clear(FValue); }
    Exact(const Exact&) = delete;
    Exact& operator=(const Exact&) = delete;
    mpfr_ptr operator*() { return FValue; }

private:
    mpfr_t FValue;
};

// |computed - exact| in units of the last place of the extended number
// nearest to exact.
double UlpError(Extended computed, mpfr_ptr exact) {
    Exact difference;
    mpfr_set_ld(*difference, computed, MPFR_RNDN);
    mpfr_sub(*difference, *difference, exact, MPFR_RNDN);
    // exact lies in [2^(e-1), 2^e); the last of its 64 bits weighs 2^(e-64).
    mpfr_mul_2si(*difference, *difference, 64 - mpfr_get_exp(exact), MPFR_RNDN);
    return std::fabs(mpfr_get_d(*difference, MPFR_RNDN));
}

struct Accuracy {
    double ours = 0, library = 0;
    long differing = 0;
};

using MpfrFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

template <class Arguments>
Accuracy Measure(int count, Arguments next, Extended (*ours)(Extended), Extended (*library)(Extended),
                 MpfrFunction reference) {
    Accuracy accuracy;
    Exact argument(64), exact;
    for (int n = 0; n < count; ++n) {
        const Extended x = next();
        mpfr_set_ld(*argument, x, MPFR_RNDN);
        reference(*exact, *argument, MPFR_RNDN);
        const Extended a = ours(x), b = library(x);
        accuracy.ours = std::max(accuracy.ours, UlpError(a, *exact));
        accuracy.library = std::max(accuracy.library, UlpError(b, *exact));
        accuracy.differing += a != b;
    }
    return accuracy;
}

Extended LibraryLn(Extended x) { return std::log(x); }
Extended LibraryExp(Extended x) { return std::exp(x); }

constexpr int kSample = 200000;

}  // namespace

TEST(ElementaryAccuracy, EveryTableEntryCarriesTheValueToTwiceTheExtendedPrecision) {
    Exact exact, pair;
    auto check = [&](const rtl::ExtendedPair& entry) {
        mpfr_set_ld(*pair, entry.hi, MPFR_RNDN);
        Exact lo;
        mpfr_set_ld(*lo, entry.lo, MPFR_RNDN);
        mpfr_add(*pair, *pair, *lo, MPFR_RNDN);
        mpfr_sub(*pair, *pair, *exact, MPFR_RNDN);
        // hi is the nearest extended number, and hi + lo misses by < 2^-127 relative.
        EXPECT_EQ(entry.hi, mpfr_get_ld(*exact, MPFR_RNDN));
        if (mpfr_zero_p(*pair) == 0) {
            EXPECT_LT(mpfr_get_exp(*pair), mpfr_get_exp(*exact) - 127);
        }
    };
    for (int j = 0; j < 32; ++j) {
        SCOPED_TRACE(testing::Message() << "2^(" << j << "/32)");
        mpfr_set_si(*exact, j, MPFR_RNDN);
        mpfr_div_si(*exact, *exact, 32, MPFR_RNDN);
        mpfr_exp2(*exact, *exact, MPFR_RNDN);
        check(rtl::kExp2Table[j]);
    }
    for (int i = 96; i <= 192; ++i) {
        if (i == 128) continue;  // ln 1 = 0, the pair is exact
        SCOPED_TRACE(testing::Message() << "ln(" << i << "/128)");
        mpfr_set_si(*exact, i, MPFR_RNDN);
        mpfr_div_si(*exact, *exact, 128, MPFR_RNDN);
        mpfr_log(*exact, *exact, MPFR_RNDN);
        check(rtl::kLnTable[i - 96]);
    }
    EXPECT_EQ(rtl::kLnTable[128 - 96].hi, 0);
    EXPECT_EQ(rtl::kLnTable[128 - 96].lo, 0);
}

TEST(ElementaryAccuracy, WithinHalfAUnitAndAHairAndNoWorseThanTheCLibrary) {
    std::mt19937_64 generator(20261216);
    std::uniform_real_distribution<long double> quotient(0, 3), logQuotient(-9000, 1.0986L),
        stepProduct(-40, 2.1L), wholeRange(-11355, 11356.5L);
    const struct {
        const char* name;
        Accuracy accuracy;
        double bound;
    } cases[] = {
        {"ln over (0, 3], the quotients of a step",
         Measure(kSample, [&] { return std::max(quotient(generator), 0x1p-64L); }, rtl::ExtendedLn, LibraryLn, mpfr_log),
         0.51},
        {"ln over (e^-9000, 3], very small quotients",
         Measure(kSample, [&] { return std::exp(logQuotient(generator)); }, rtl::ExtendedLn, LibraryLn, mpfr_log), 0.51},
        {"exp over [-40, 2.1], alpha ln q of a step",
         Measure(kSample, [&] { return stepProduct(generator); }, rtl::ExtendedExp, LibraryExp, mpfr_exp), 0.53},
        {"exp over its whole normal range",
         Measure(kSample, [&] { return wholeRange(generator); }, rtl::ExtendedExp, LibraryExp, mpfr_exp), 0.53},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::printf("%s: ours %.4f ulp, the C library's %.4f ulp, %ld of %d results differ\n", c.name,
                    c.accuracy.ours, c.accuracy.library, c.accuracy.differing, kSample);
        EXPECT_LT(c.accuracy.ours, c.bound);
        EXPECT_LE(c.accuracy.ours, c.accuracy.library);
    }
}
