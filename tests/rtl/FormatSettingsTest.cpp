/*
 * Checks how the decimal separator is found: a locale name is taken from the user's settings, and
 * the separator is then read from that locale. Windows and browser builds look up language tags
 * such as de-DE, while the other builds take a POSIX name from environment variables, which the
 * tests set and restore. In both, a name that can't be resolved gives the point.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "FormatSettings.h"

#if defined(_WIN32) || defined(__EMSCRIPTEN__)

// Windows' locale names and the browser's language tags are the same
// BCP 47 tags.
TEST(DecimalSeparator, ReadsEachLocalesSymbolFromTheSystem) {
    const struct {
        const char *name, *expected;
    } cases[] = {
        {"de-DE", ","}, {"fr-FR", ","}, {"en-US", "."}, {"ja-JP", "."}, {"xx-NOWHERE", "."}, {"", "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rtl::DecimalSeparatorOfLocale(c.name), c.expected);
    }
}

TEST(UserNumericLocale, IsTheUsersLocaleOfTheRegionalSettings) {
    const std::string name = rtl::UserNumericLocaleName();
    EXPECT_FALSE(name.empty());
    // Compares the two routes with each other and not with a fixed character, since the answer
    // depends on the machine's settings.
    EXPECT_EQ(rtl::FormatSettings().DecimalSeparator, rtl::DecimalSeparatorOfLocale(name));
}

#else

namespace {

// Sets or clears environment variables for one test and puts them back.
class ScopedEnvironment {
public:
    // A null value removes the variable, while "" leaves it set but empty. The old text is copied
    // before the change, because setenv may invalidate what getenv returned. List each name once:
    // a second entry would save the value set by the first and restore that last.
    ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            FSaved.push_back({name, old != nullptr, old != nullptr ? old : ""});
            if (value != nullptr) setenv(name, value, 1); else unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        for (const auto& saved : FSaved) {
            if (saved.present) setenv(saved.name, saved.value.c_str(), 1); else unsetenv(saved.name);
        }
    }

private:
    struct Saved {
        // Just the pointer is kept, so the name must outlive the object; string literals do.
        const char* name;
        // Keeps a variable that was empty apart from one that was not set, so the destructor can
        // remove the latter.
        bool present;
        std::string value;
    };
    std::vector<Saved> FSaved;
};

}  // namespace

TEST(DecimalSeparator, ReadsTheCommaFromARealGermanLocale) {
    EXPECT_EQ(rtl::DecimalSeparatorOfLocale("de_DE.UTF-8"), ",")
        << "the German locale must be generated (scripts/install-deps.sh does it)";
}

TEST(DecimalSeparator, GivesThePointForCAndForLocalesThatCannotBeRead) {
    for (const char* name : {"C", "POSIX", "C.UTF-8", "xx_NOWHERE.UTF-8", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(rtl::DecimalSeparatorOfLocale(name), ".");
    }
}

// An empty variable counts as not set: with LC_ALL "" the search goes on to LC_NUMERIC. If none of
// the three has a value, the name is "C".
TEST(UserNumericLocale, TakesLcAllThenLcNumericThenLang) {
    const struct {
        const char *all, *numeric, *lang, *expected;
    } cases[] = {
        {"de_DE.UTF-8", "C", "C", "de_DE.UTF-8"},
        {nullptr, "de_DE.UTF-8", "C", "de_DE.UTF-8"},
        {"", "de_DE.UTF-8", "C", "de_DE.UTF-8"},
        {nullptr, nullptr, "de_DE.UTF-8", "de_DE.UTF-8"},
        {nullptr, "", "", "C"},
        {nullptr, nullptr, nullptr, "C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Declared inside the loop, so the old environment is back before the next row sets its
        // own.
        ScopedEnvironment environment{{"LC_ALL", c.all}, {"LC_NUMERIC", c.numeric}, {"LANG", c.lang}};
        EXPECT_EQ(rtl::UserNumericLocaleName(), c.expected);
    }
}

#endif
