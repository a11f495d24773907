#pragma once
// Starting the window on a given run: its alpha text and its seed, from the
// command line (--alpha TEXT, --seed S, or --run DIR N for run N of a
// growth-batch folder) or from the page's address (#alpha=TEXT&seed=S).
// The grid is then the one that run starts from, and its steps are the
// tables' steps. Without them the window starts as it always does.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class TForm1;

// A value the start cannot take: one line, naming the option.
class StartRunError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct StartRun {
    std::optional<std::string> alpha;  // with the point as the decimal separator, as the tables write it
    std::optional<std::uint32_t> seed;
    // The grid a run from a sweep needs: the window's own grid size only.
    std::optional<std::int32_t> cols, rows;
    std::string source;  // what gave the run, for messages ("run 3 of sweep")

    bool Given() const { return alpha || seed; }
};

// --alpha TEXT and --seed S, and --run DIR N through `readRun`; every other
// argument is left alone, as the program has always left its command line.
// Throws StartRunError.
StartRun StartRunOfArguments(const std::vector<std::string>& arguments,
                             StartRun (*readRun)(const std::string& folder, const std::string& run) = nullptr);

// The page's address fragment: alpha=TEXT&seed=S (the leading # allowed,
// the values percent-encoded or not). Throws StartRunError.
StartRun StartRunOfFragment(const std::string& fragment);

// The alpha text as the user's regional format writes it: the point
// replaced by the decimal separator.
std::string InRegionalFormat(const std::string& alphaText, const std::string& decimalSeparator);

// Before the window is made: the seed its first seeding takes.
void PrepareSeed(const StartRun& start);
// Once it is made: the alpha box shows the run's alpha, the steps going on
// from the start as they always do; a grid of another size than the run's
// is a StartRunError.
void ApplyToWindow(const StartRun& start, TForm1& form);
