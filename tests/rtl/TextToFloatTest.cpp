#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "FormatSettings.h"
#include "TextToFloat.h"

#include "ExtendedTesting.h"

using extended_testing::operator""_x;
using rtl::Extended;

namespace {

struct Accepted {
    const char* text;
    const char* separator;
    Extended value;
};

struct Rejected {
    std::string text;
    const char* separator;
};

}  // namespace

TEST(TextToFloat, AcceptsTheGrammar) {
    const Accepted cases[] = {
        {"1,9", ",", 0xf.333333333333333p-3_x},
        {"  1,9  ", ",", 0xf.333333333333333p-3_x},
        {"2E1", ",", 20},
        {"2e", ",", 2},
        {"2e+", ",", 2},
        {"2e-1", ",", 0xc.ccccccccccccccdp-6_x},
        {"+,5", ",", 0x8p-4_x},
        {",", ",", 0},
        {"-,", ",", 0},
        {"5,", ",", 5},
        {"-3", ",", -3},
        {"007", ",", 7},
        {"1.9", ".", 0xf.333333333333333p-3_x},
        {"1E499", ".", 0xc.7c265ea160544acp+1654_x},
        {"1E500", ".", 0xf.9b2ff649b8695d7p+1657_x},
        {"1E-500", ".", 0x8.33ada2003db9a8p-1664_x},
        {"1E0000000000003", ".", 1000},
        {"0,1E-4999", ",", 0},  // 4, 49, 499, 4999 is read; 1E-5000 underflows to 0, no overflow
        {"٫5", "٫", 0x8p-4_x},  // a separator of more than one byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "' with '" + c.separator + "'");
        const auto value = rtl::TextToFloat(c.text, c.separator);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, c.value);
    }
}

TEST(TextToFloat, RejectsWhatTheGrammarDoesNotHold) {
    const Rejected cases[] = {
        {"", ","},
        {"   ", ","},
        {"+", ","},
        {"-", ","},
        {"E5", ","},
        {"1.9", ","},
        {"1,9", "."},
        {"\t1,9", ","},
        {"1,9\t", ","},
        {"1.000,5", ","},
        {"1,000,5", ","},
        {"1 9", ","},
        {"abc", ","},
        {"1,9x", ","},
        {"0x10", "."},
        {"inf", "."},
        {"nan", "."},
        {"1E50000", "."},  // the digit after 5000 is one too many
        {"1E5000", "."},   // read, but 1E5000 overflows the extended range
        {"1E4999", "."},   // 4, 49, 499, 4999: read, and overflows
        {"1E++5", "."},
        {"1e5.5", "."},
        {"--1", "."},
        {std::string(5000, '9'), "."},  // overflows the extended range
        {std::string("1\0" "2", 3), "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.text + "' with '" + c.separator + "'");
        EXPECT_FALSE(rtl::TextToFloat(c.text, c.separator).has_value());
    }
}

TEST(TextToFloat, FormsTheValueInExtendedPrecisionCorrectlyRounded) {
    // 0.1 in extended differs from the double 0.1.
    EXPECT_EQ(*rtl::TextToFloat("0,1", ","), 0xc.ccccccccccccccdp-7_x);
    EXPECT_NE(*rtl::TextToFloat("0,1", ","), static_cast<Extended>(0.1));
    const std::string longText = "0," + std::string(3000, '3');
    EXPECT_EQ(*rtl::TextToFloat(longText, ","), 0x8p-3_x / 0xcp-2_x);
    EXPECT_EQ(*rtl::TextToFloat("1189731495357231765E4913", "."), 0xc.cccccccccccccccp+16377_x);
}

TEST(TextToFloat, TheProcessLocaleDoesNotChangeWhatATextMeans) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";
    // Linux's name of the German locale, then Windows' C run-time's.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr && std::setlocale(LC_NUMERIC, "German_Germany.1252") == nullptr)
        GTEST_SKIP() << "no German locale";
    EXPECT_EQ(*rtl::TextToFloat("1.5", "."), 0xcp-3_x);
    EXPECT_FALSE(rtl::TextToFloat("1,5", ".").has_value());
    // Too many digits for the exact fast path: the C library reads these.
    EXPECT_EQ(*rtl::TextToFloat("1.50000000000000000000000001", "."), 0xcp-3_x);
    EXPECT_EQ(*rtl::TextToFloat("1,50000000000000000000000001", ","), 0xcp-3_x);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(StrToFloat, RejectionRaisesEConvertErrorQuotingTheText) {
    // From a std::string: assigning the literal itself makes GCC 12 at -O3
    // report a -Wrestrict overlap inside std::string that cannot happen.
    const rtl::TFormatSettings saved = rtl::FormatSettings();
    rtl::FormatSettings().DecimalSeparator = std::string(",");
    EXPECT_EQ(rtl::StrToFloat(" 1,25 "), 0xap-3_x);
    for (const std::string text : {"abc", "", " 1.9 ", "1.000,5"}) {
        SCOPED_TRACE(text);
        try {
            rtl::StrToFloat(text);
            ADD_FAILURE() << "accepted";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.Message(), "'" + text + "' ist kein gültiger Gleitkommawert");
            EXPECT_STREQ(error.ClassName(), "EConvertError");
        }
    }
    rtl::FormatSettings() = saved;  // the settings are the whole run's
}

TEST(TextToFloat, LongTextsAreReadCorrectlyRoundedAndTheSameInEveryBuild) {
    // More digits than the exact fast path takes: the C library reads these,
    // glibc's and mingw-w64's alike to the nearest extended value.
    const struct {
        const char* text;
        Extended value;
    } cases[] = {
        {"3.14159265358979323846264338327950288", 0xc.90fdaa22168c235p-2_x},
        {"1.50000000000000000000000001", 0xcp-3_x},
        {"9.99999999999999999999e4931", 0xd.72cb2a95c7ef6cdp+16380_x},
        {"1e-4940", 0x0.000000663278e62p-16385_x},
        {"0.1000000000000000000000000000000000001", 0xc.ccccccccccccccdp-7_x},
        {"123456789012345678901234567890", 0xc.77487fb61b9f077p+93_x},
        {"2.7182818284590452353602874713526625e-300", 0xe.9035351503e147bp-999_x},
        {"1.18973149535723176502e4932", 0xf.fffffffffffffffp+16380_x},
        {"3.6451995318824746025e-4951", 0x0.000000000000001p-16385_x},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto value = rtl::TextToFloat(c.text, ".");
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, c.value) << *value;
    }
}
