#pragma once
// The texts every input of an experiment is read from, below everything
// else that reads one: the error that names a bad input, the blanks around
// a value, lists, the quoting of a text in a message, and the one reader of
// whole numbers.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace experiments {

// A bad input: which option (or experiment file key) and what is wrong.
class UsageError : public std::runtime_error {
public:
    UsageError(std::string option, std::string problem)
        : std::runtime_error(option + ": " + problem), FOption(std::move(option)), FProblem(std::move(problem)) {}
    const std::string& Option() const { return FOption; }
    // What is wrong, without the option.
    const std::string& Problem() const { return FProblem; }

private:
    std::string FOption;
    std::string FProblem;
};

// The text without the blanks (spaces and tabs, or those given) around it.
std::string Trimmed(const std::string& text, const char* blanks = " \t");
// A text as messages quote it: in single quotes, its control characters
// written as \n, \r, \t or \xNN, so that a line end or a NUL in it
// neither breaks the message's one line nor hides.
std::string Quoted(std::string_view text);

// The parts of a text between the separators (an empty text is one part).
std::vector<std::string> SplitOn(const std::string& text, char separator);
// The items of a comma-separated list, as the command line gives one, each
// without the blanks around it; an empty item is a UsageError.
std::vector<std::string> SplitList(const std::string& list, const std::string& option);

// A whole number of decimal digits only (no sign, no blanks), at most
// `max`; none for any other text.
std::optional<std::uint64_t> ReadWhole(std::string_view text, std::uint64_t max = UINT64_MAX);

// A plain decimal: an optional sign, digits, optionally a point and digits
// (at most kPlainDecimalDigits digits in all), exactly mantissa x 10^-scale.
struct PlainDecimal {
    std::int64_t mantissa = 0;
    int scale = 0;
};
inline constexpr int kPlainDecimalDigits = 17;
std::optional<PlainDecimal> ReadPlainDecimal(std::string_view text);

}  // namespace experiments
