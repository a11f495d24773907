#include "StopRule.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "Texts.h"
#include "TextToFloat.h"

namespace experiments {

namespace {

// A decimal number as a researcher writes one: sign, digits, a point, an
// exponent; no hexadecimal, inf or nan. The double nearest to it: 0 (of
// its sign) for one below half the least double (1e-400), none beyond the
// largest.
std::optional<double> ReadThreshold(const std::string& text) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789.eE+-") != std::string_view::npos) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (end != digits.data() + digits.size()) return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // Out of range one way or the other: below 1 it is an underflow.
        const auto extended = rtl::TextToFloat(digits, ".");
        if (!extended || !(rtl::Abs(*extended) < rtl::Extended(1))) return std::nullopt;
        return *extended < rtl::Extended(0) ? -0.0 : 0.0;
    }
    if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

bool StopRule::Holds(const MeasureValues& values) const {
    const double v = values[measure];
    return atLeast ? v >= value : v <= value;
}

StopRule StopRule::Parse(const std::string& given, const std::string& option) {
    const std::string text = Trimmed(given);
    const auto quoted = "'" + text + "'";
    const auto at = text.find_first_of("<>=");
    if (at == std::string::npos || at + 1 >= text.size() || text[at + 1] != '=' || text[at] == '=')
        throw UsageError(option, quoted + " is not MEASURE>=VALUE or MEASURE<=VALUE, for instance max_share>=0.9");
    StopRule rule;
    rule.atLeast = text[at] == '>';
    const std::string name = Trimmed(text.substr(0, at));
    const std::string number = Trimmed(text.substr(at + 2));
    if (number.empty()) throw UsageError(option, quoted + " is not MEASURE>=VALUE or MEASURE<=VALUE: it has no value");
    const auto found = MeasureNamed(name);
    if (!found) throw UsageError(option, "in " + quoted + ", unknown measure '" + name + "' (known: " + MeasureNameList() + ")");
    rule.measure = *found;
    const auto value = ReadThreshold(number);
    if (!value) throw UsageError(option, "in " + quoted + ", '" + number + "' is not a finite decimal number");
    rule.value = *value;
    rule.text = name + (rule.atLeast ? ">=" : "<=") + number;
    return rule;
}

std::vector<StopRule> ReadStopRules(const std::vector<std::string>& items, const std::string& option) {
    std::vector<StopRule> rules;
    for (const std::string& item : items) {
        StopRule rule = StopRule::Parse(item, option);
        for (const StopRule& earlier : rules)
            if (earlier.measure == rule.measure && earlier.atLeast == rule.atLeast && earlier.value == rule.value)
                throw UsageError(option, "'" + rule.text + "' is the same rule as '" + earlier.text + "'");
        rules.push_back(std::move(rule));
    }
    return rules;
}

bool AnyHolds(const std::vector<StopRule>& rules, const MeasureValues& values) {
    return std::any_of(rules.begin(), rules.end(), [&](const StopRule& rule) { return rule.Holds(values); });
}

}  // namespace experiments
