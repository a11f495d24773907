#pragma once
// The measures of concentration recorded for a grid of states x_1 .. x_N.
// They are computed in doubles, in a fixed order of operations, with the
// run-time library's correctly rounded logarithm, so every build gives the
// same bits. With m the largest state, y_i = x_i / m and Y = sum of y_i
// (the scaling keeps the sums finite for any finite states), s_i = y_i / Y
// is cell i's share:
//   mean             the growth step's own mean (sum rounded to a double after
//                    each addition, divided by N); inf when that sum overflows
//   min, max         the smallest and largest state
//   max_share        m / sum = 1 / Y
//   hhi              Herfindahl-Hirschman index, sum of s_i^2, formed as
//                    (sum of y_i^2) / Y^2 (1/N to 1)
//   effective_cells  1 / hhi
//   gini             Gini coefficient, 2 sum_k k y_(k) / (N Y) - (N + 1) / N over
//                    the y sorted ascending (0 for equal states, (N-1)/N at most)
//   theil            Theil index, (1/N) sum r_i ln r_i with r_i = y_i (N / Y)
//                    and 0 ln 0 = 0 (0 to ln N)
//   red_cells        cells whose state exceeds 255 (painted red)
//   zero_cells       cells whose state is 0
// When every state is 0 the shares are undefined: max_share, hhi,
// effective_cells, gini and theil are NaN.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class StateGrid;

namespace experiments {

enum class Measure { Mean, Min, Max, MaxShare, Hhi, EffectiveCells, Gini, Theil, RedCells, ZeroCells };
inline constexpr std::size_t kMeasureCount = 10;

// Column names, in the order of the table's columns.
inline constexpr std::array<std::string_view, kMeasureCount> kMeasureNames = {
    "mean", "min", "max", "max_share", "hhi", "effective_cells", "gini", "theil", "red_cells", "zero_cells"};

// A choice of measures; its columns keep the order of kMeasureNames.
class MeasureSet {
public:
    static MeasureSet All();
    // Names from kMeasureNames; none means all. Throws UsageError for an
    // unknown or repeated one.
    static MeasureSet Parse(const std::vector<std::string>& names, const std::string& option);

    bool Has(Measure measure) const { return FChosen[static_cast<std::size_t>(measure)]; }
    std::vector<std::string_view> Names() const;

private:
    std::array<bool, kMeasureCount> FChosen{};
};

struct MeasureValues {
    double mean = 0, min = 0, max = 0, maxShare = 0, hhi = 0, effectiveCells = 0, gini = 0, theil = 0;
    std::uint64_t redCells = 0, zeroCells = 0;
};

// Computes the chosen measures of a grid. It keeps the grid's order of states
// from one call to the next: the growth step keeps that order (the power is
// monotonic), so the Gini coefficient's sort is usually one pass.
class MeasureCalculator {
public:
    explicit MeasureCalculator(MeasureSet chosen) : FChosen(chosen) {}
    MeasureValues Of(const StateGrid& grid);

private:
    void SortedScaled(const StateGrid& grid, double max);
    void SortByState(const StateGrid& grid);

    MeasureSet FChosen;
    std::vector<std::uint32_t> FOrder;  // cells by ascending state, as last sorted
    std::vector<double> FSorted;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> FKeys, FSpare;  // the sort's buffers
};

}  // namespace experiments
