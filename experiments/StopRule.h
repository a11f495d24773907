#pragma once
// A rule that ends a run early: MEASURE>=VALUE or MEASURE<=VALUE, looked at
// after seeding and after every step. A run that meets one of its rules ends
// there, with the outcome "stopped" and that step recorded. The rules change
// the tables, so they are part of the experiment.
#include <string>
#include <vector>

#include "Measures.h"

namespace experiments {

struct StopRule {
    MeasureRef measure;
    bool atLeast = true;  // >= when true, <= when false
    double value = 0;     // the nearest double to the decimal text
    std::string text;     // as written back: the measure, the operator, the value's text

    // Whether the values meet the rule; never for a NaN value.
    bool Holds(const MeasureValues& values) const;

    // Reads "hhi>=0.5" (blanks around the parts allowed), the measure one
    // of `measures` (a built-in one, an extra of the set, or one with a
    // parameter, which is added to the set); throws UsageError naming
    // `option` for an unknown measure, another operator or a value that is
    // not a finite decimal number.
    static StopRule Parse(const std::string& text, const std::string& option, MeasureSet& measures);
};

// Reads every rule, refusing one given twice; `measures` gains the extras
// the rules name that it lacks.
std::vector<StopRule> ReadStopRules(const std::vector<std::string>& items, const std::string& option,
                                    MeasureSet& measures);

// Whether any of the rules holds.
bool AnyHolds(const std::vector<StopRule>& rules, const MeasureValues& values);

}  // namespace experiments
