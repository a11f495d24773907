/*
 * Parses the rules that end a run early and tests them against a run's measures. Parse resolves
 * the measure's name to a MeasureRef, extending the caller's set when needed, so Holds only has to
 * look up a value and compare it. The values passed to Holds must therefore come from the set as
 * it stands after parsing.
 */
#include "StopRule.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "Texts.h"

namespace experiments {

bool StopRule::Holds(const MeasureValues& values) const {
    const double v = values[measure];
    // Both comparisons are false for a NaN; turning one into a negated opposite would make NaN
    // meet the rule.
    return atLeast ? v >= value : v <= value;
}

StopRule StopRule::Parse(const std::string& given, const std::string& option, MeasureSet& measures) {
    const std::string text = Trimmed(given);
    const auto quoted = "'" + text + "'";
    const auto at = text.find_first_of("<>=");
    // In "hhi>=0.5" the first sign is at 3 and '=' follows it. "hhi>0.5" fails for want of the
    // '=', and "hhi==0.5" because its first sign is '='.
    if (at == std::string::npos || at + 1 >= text.size() || text[at + 1] != '=' || text[at] == '=')
        throw UsageError(option, quoted + " is not MEASURE>=VALUE or MEASURE<=VALUE, for instance max_share>=0.9");
    StopRule rule;
    rule.atLeast = text[at] == '>';
    const std::string name = Trimmed(text.substr(0, at));
    const std::string number = Trimmed(text.substr(at + 2));
    if (number.empty()) throw UsageError(option, quoted + " is not MEASURE>=VALUE or MEASURE<=VALUE: it has no value");
    std::optional<MeasureRef> found = measures.Find(name);
    if (!found) {
        std::optional<ExtraMeasure> extra;
        try {
            // Only names the set does not find are tried as parametrised measures. An error is
            // thrown again with the whole rule quoted.
            extra = ReadParametrisedMeasure(name, option);
        } catch (const UsageError& error) {
            throw UsageError(option, "in " + quoted + ", " + error.Problem());
        }
        if (!extra) {
            std::string known = MeasureNameList() + ", top_share:P, above:X, quantile:Q";
            for (const ExtraMeasure& m : measures.Extras())
                if (m.kind == ExtraKind::Own) known += ", " + m.name;
            throw UsageError(option, "in " + quoted + ", unknown measure '" + name + "' (known: " + known + ")");
        }
        const auto& extras = measures.Extras();
        const auto same = std::find_if(extras.begin(), extras.end(), [&](const ExtraMeasure& m) { return m.SameAs(*extra); });
        // Its index, the next one when the set lacks it.
        const auto index = static_cast<std::size_t>(same - extras.begin());
        // Assigning the set can invalidate the extras reference and the iterator, so the index is
        // taken before. In a set of two extras, a new one gets index 2.
        if (same == extras.end()) measures = measures.WithExtra(*extra, option);
        found = MeasureRef{std::nullopt, index};
    }
    rule.measure = *found;
    const auto value = ReadDecimalNumber(number);
    if (!value) throw UsageError(option, "in " + quoted + ", '" + number + "' is not a finite decimal number");
    rule.value = *value;
    // Rebuilt from the trimmed parts, keeping the number's own digits: " hhi >= 0.50 " becomes
    // "hhi>=0.50".
    rule.text = name + (rule.atLeast ? ">=" : "<=") + number;
    return rule;
}

std::vector<StopRule> ReadStopRules(const std::vector<std::string>& items, const std::string& option,
                                    MeasureSet& measures) {
    std::vector<StopRule> rules;
    for (const std::string& item : items) {
        StopRule rule = StopRule::Parse(item, option, measures);
        // Compared by meaning, not text, so "hhi>=0.5" and "hhi>=0.50" clash, while "hhi<=0.5" may
        // stand beside them.
        for (const StopRule& earlier : rules)
            if (earlier.measure == rule.measure && earlier.atLeast == rule.atLeast && earlier.value == rule.value)
                throw UsageError(option, "'" + rule.text + "' is the same rule as '" + earlier.text + "'");
        rules.push_back(std::move(rule));
    }
    return rules;
}

// An empty list gives false, so a run without rules is not stopped here.
bool AnyHolds(const std::vector<StopRule>& rules, const MeasureValues& values) {
    return std::any_of(rules.begin(), rules.end(), [&](const StopRule& rule) { return rule.Holds(values); });
}

}  // namespace experiments
