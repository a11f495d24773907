// Many growth steps on random grids with hostile alpha texts, through the
// real window: no crash, every failure one of the step's kinds, every state
// finite and non-negative after a completed step. GROWTH_SOAK_STEPS sets the
// number of steps (a short run by default; 100000 or more by hand).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <string>

#include "Exceptions.h"
#include "GridFixture.h"

namespace {

// atol gives 0 for text that does not begin with a number, so a mistyped variable makes no step
// and the final check for a completed step fails.
long SoakSteps() {
    const char* steps = std::getenv("GROWTH_SOAK_STEPS");
    return steps != nullptr ? std::atol(steps) : 3000;
}

// Of the ten equally likely kinds, 0 to 5 take a fixed text, 6 a very long one, 7 a whole number,
// and 8 and 9 a short decimal fraction.
std::string HostileAlpha(std::mt19937_64& random) {
    static const char* const fixed[] = {
        "1,9", "0", ",", "1", "-1", "2", "-2", "100", "-100", "0,5", "-0,5", "1E308", "1,7976931348623157E308",
        "1,8E308", "1E400", "1E499", "1E-400", "-1E4000", "1E4931", "2147483647", "2147483648", "-2147483647",
        "-2147483647,5", "4,9E-324", "abc", "", " ", "1.9", "--1", "1,9 ", "\t1,9", "1.000,5", "+,5E+", "1e",
        "nan", "inf", "0,000000000000000000001", "99999999999999999999", "-0", "3000,5", "20000"};
    std::uniform_int_distribution<int> pick(0, 9);
    const int kind = pick(random);
    if (kind < 6) return fixed[random() % std::size(fixed)];
    if (kind == 6) {  // 32 767 characters: a long number or a long non-number
        std::string text = random() % 2 ? "1," : "x";
        text.append(32767 - text.size(), static_cast<char>('0' + random() % 10));
        return text;
    }
    // The cast comes before the subtraction so that the result can be negative: remainders 0 to
    // 3999 give -2000 to 1999.
    if (kind == 7) return std::to_string(static_cast<long long>(random() % 4000) - 2000);
    char buffer[64];
    // The digits after the comma are not padded: a remainder of 5 gives ",5", not ",000005".
    std::snprintf(buffer, sizeof buffer, "%lld,%llu", static_cast<long long>(random() % 21) - 10,
                  static_cast<unsigned long long>(random() % 1000000));
    return buffer;
}

// Half of the draws are plain fractions below 1; the rest are zero, denormals, or fractions scaled
// by 2^-1000 to 2^999. Each is finite and non-negative, so a state that breaks the rule after a
// step was made by the step.
double HostileState(std::mt19937_64& random) {
    switch (random() % 6) {
        case 0: return 0.0;
        case 1: return std::numeric_limits<double>::denorm_min() * static_cast<double>(random() % 1000);
        case 2: return std::ldexp(static_cast<double>(random() % 4294967296ULL) * 0x1p-32, static_cast<int>(random() % 2000) - 1000);
        default: return static_cast<double>(random() % 4294967296ULL) * 0x1p-32;
    }
}

}  // namespace

TEST(Soak, ManyStepsOnRandomGridsWithHostileAlphaFailOnlyAsSpecified) {
    ScopedDecimalSeparator comma(",");
    // The fixed seed repeats the same sequence in each run, so a failure can be reproduced with
    // the same number of steps.
    std::mt19937_64 random(20261215);
    const long steps = SoakSteps();
    std::map<std::string, long> outcomes;
    const int panels[][2] = {{60, 40}, {404, 404}, {200, 100}, {10, 404}};
    long done = 0;
    for (const auto& panel : panels) {
        FormPtr form = MakeForm(panel[0], panel[1]);
        // Each of the four panels gets a quarter of the steps, rounded down: 3001 steps make 750
        // per panel, 3000 in all, which is the total checked at the end.
        for (long i = 0; i < steps / 4; ++i, ++done) {
            // Between two seedings the grid carries on from what the earlier steps left, failed
            // ones included.
            if (i % 50 == 0)
                for (auto& column : form->Cells)
                    for (auto& cell : column) cell->SetState(HostileState(random));
            form->Edit_alpha->SetText(HostileAlpha(random));
            try {
                // The handler is called directly, without the event loop, so its exceptions arrive
                // in the catch clauses below.
                form->Timer1Timer(nullptr);
                ++outcomes["completed"];
                for (double s : StatesOf(*form)) ASSERT_TRUE(std::isfinite(s) && s >= 0) << s;
            } catch (const EConvertError&) {
                ++outcomes["EConvertError"];
            } catch (const EInvalidOp&) {
                ++outcomes["EInvalidOp"];
            } catch (const EZeroDivide&) {
                ++outcomes["EZeroDivide"];
            } catch (const EOverflow&) {
                ++outcomes["EOverflow"];
            }
            // Anything else escapes and fails the test.
        }
    }
    for (const auto& [outcome, count] : outcomes) std::printf("%-14s %ld\n", outcome.c_str(), count);
    EXPECT_EQ(done, steps / 4 * 4);
    // A missing outcome reads as 0 here and fails. Both checks guard against a run in which the
    // texts were all accepted or all refused.
    EXPECT_GT(outcomes["completed"], 0);
    EXPECT_GT(outcomes["EConvertError"], 0);
}
