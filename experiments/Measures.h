#pragma once
// The measures of concentration recorded for a grid of states x_1 .. x_N.
// They are computed in doubles, in a fixed order of operations, with the
// run-time library's correctly rounded logarithm, so every build gives the
// same bits. With z_i = x_i 2^-e (e the exponent of the largest state m, a
// scaling that is exact and keeps every sum finite), Z = sum of z_i, mu = Z / N
// and d_i = z_i / mu - 1, each cell's deviation from the mean:
//   mean             the growth step's own mean (sum rounded to a double after
//                    each addition, divided by N); inf when that sum overflows
//   min, max         the smallest and largest state
//   max_share        m / sum, in [1/N, 1]
//   hhi              Herfindahl-Hirschman index, sum of the squared shares,
//                    formed as (1 + mean of d_i^2) / N: in [1/N, 1]
//   effective_cells  1 / hhi, formed as N / (1 + mean of d_i^2): in [1, N]
//   gini             Gini coefficient, the mean absolute difference of all
//                    pairs over twice the mean, formed from the gaps between
//                    the sorted states, sum_k k (N - k) (z_(k+1) - z_(k)) / (N Z):
//                    in [0, (N-1)/N]
//   theil            Theil index, the mean of r ln r - r + 1 over r_i = 1 + d_i
//                    (0 ln 0 = 0): in [0, ln N]
//   red_cells        cells whose state exceeds 255 (painted red)
//   zero_cells       cells whose state is 0
// hhi, gini and theil are sums of terms that are never negative, each term
// computed from d_i without cancellation (d_i is exact up to one rounding
// where z_i lies near the mean), so that near equality they keep their
// digits and every value stays in its range; the sums are compensated. When
// every state is 0 the shares are undefined: max_share, hhi,
// effective_cells, gini and theil are NaN. So they are when a state is
// negative, infinite or NaN, as a grid given to start from may hold; then
// min and max are NaN when a state is, and the mean is NaN where the sum is
// an invalid operation.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "UninitializedAllocator.h"

class StateGrid;

namespace experiments {

enum class Measure { Mean, Min, Max, MaxShare, Hhi, EffectiveCells, Gini, Theil, RedCells, ZeroCells };
inline constexpr std::size_t kMeasureCount = 10;

// A column of the steps table: its name, and whether it holds whole numbers
// (counts), written without a fraction.
struct MeasureColumn {
    std::string_view name;
    bool whole;
};

// The one list of the measures, in the order of the table's columns and of
// Measure; every other list (the Python package's among them) is read from it.
inline constexpr std::array<MeasureColumn, kMeasureCount> kMeasures = {{{"mean", false},
                                                                        {"min", false},
                                                                        {"max", false},
                                                                        {"max_share", false},
                                                                        {"hhi", false},
                                                                        {"effective_cells", false},
                                                                        {"gini", false},
                                                                        {"theil", false},
                                                                        {"red_cells", true},
                                                                        {"zero_cells", true}}};

// The measure of this name, none for another name; and every name, for
// messages ("mean, min, ...").
std::optional<Measure> MeasureNamed(std::string_view name);
std::string MeasureNameList();

// A measure beside the built-in ones, with a parameter, or a researcher's
// own (a function the Python package calls with the states):
//   top_share:P   the share of the total held by the largest ceil(P N / 100)
//                 cells (0 < P <= 100): a compensated sum over the sorted states
//   above:X       the cells whose state exceeds X (a count)
//   quantile:Q    the smallest state that at least ceil(Q N) states do not
//                 exceed (0 <= Q <= 1; the first for Q = 0): a state of the
//                 grid, no interpolation
// P and Q are exact decimals, so that the cell counts are exact. The share
// and the quantile are NaN when a state is negative, infinite or NaN.
enum class ExtraKind { TopShare, Above, Quantile, Own };
struct ExtraMeasure {
    std::string name;  // its column, as given
    ExtraKind kind = ExtraKind::Own;
    double threshold = 0;                // above's X
    std::int64_t mantissa = 0;           // top_share's P or quantile's Q: mantissa x 10^-scale
    int scale = 0;
    bool Whole() const { return kind == ExtraKind::Above; }
    // The same measure, by what it computes.
    bool SameAs(const ExtraMeasure& other) const;
};

// The measure a text with a parameter names (top_share:10), none for a text
// without a colon; throws UsageError for an unknown one or a bad parameter.
std::optional<ExtraMeasure> ReadParametrisedMeasure(const std::string& text, const std::string& option);

// A decimal number as a researcher writes one: sign, digits, a point, an
// exponent; no hexadecimal, inf or nan. The double nearest to it: 0 (of
// its sign) for one below half the least double (1e-400), none beyond the
// largest.
std::optional<double> ReadDecimalNumber(const std::string& text);

// A measure a rule refers to: a built-in one, or an extra by its index.
struct MeasureRef {
    std::optional<Measure> builtin;
    std::size_t extra = 0;
    friend bool operator==(const MeasureRef&, const MeasureRef&) = default;
};

// A choice of measures: the built-in ones in the order of kMeasures, then
// the extras in the order given.
class MeasureSet {
public:
    static MeasureSet All();
    // Names from kMeasures, and measures with a parameter; none means every
    // built-in one. Throws UsageError for an unknown or repeated one.
    static MeasureSet Parse(const std::vector<std::string>& names, const std::string& option);

    bool Has(Measure measure) const { return FChosen[static_cast<std::size_t>(measure)]; }
    // This choice and `measure`.
    MeasureSet With(Measure measure) const {
        MeasureSet set = *this;
        set.FChosen[static_cast<std::size_t>(measure)] = true;
        return set;
    }
    // This choice and an extra, after the others; throws UsageError for
    // `option` when its name or its measure is one already chosen.
    MeasureSet WithExtra(ExtraMeasure extra, const std::string& option) const;
    // The built-in ones alone.
    MeasureSet BuiltIn() const {
        MeasureSet set;
        set.FChosen = FChosen;
        return set;
    }
    const std::vector<ExtraMeasure>& Extras() const { return FExtras; }
    // The measure of a name among the built-in ones (chosen or not) and these extras.
    std::optional<MeasureRef> Find(std::string_view name) const;
    std::vector<std::string_view> Names() const;

private:
    std::array<bool, kMeasureCount> FChosen{};
    std::vector<ExtraMeasure> FExtras;
};

// Every measure's value, the counts as doubles (exact: a grid has fewer than
// 2^31 cells), and the extras' in their order.
struct MeasureValues {
    std::array<double, kMeasureCount> values{};
    std::vector<double> extras;
    double& operator[](Measure m) { return values[static_cast<std::size_t>(m)]; }
    double operator[](Measure m) const { return values[static_cast<std::size_t>(m)]; }
    double operator[](const MeasureRef& m) const { return m.builtin ? (*this)[*m.builtin] : extras.at(m.extra); }
};

// Computes the chosen measures of a grid. It keeps the grid's order of states
// from one call to the next: the growth step keeps that order (the power is
// monotonic), so the Gini coefficient's sort is usually one pass.
class MeasureCalculator {
public:
    // `pulse` is called before every few tens of thousands of cells, so that
    // a caller can end a long computation by throwing from it.
    explicit MeasureCalculator(MeasureSet chosen, std::function<void()> pulse = {})
        : FChosen(chosen), FPulse(std::move(pulse)) {}
    MeasureValues Of(const StateGrid& grid);

    // The cells handled between two pulses.
    static constexpr std::size_t kPulseCells = std::size_t{1} << 16;

private:
    template <class Body>
    void EachCell(std::size_t count, Body&& body);
    void Sorted(const StateGrid& grid);
    // The extras with a parameter, from the sorted states; an own one is NaN.
    void Extras(const StateGrid& grid, bool shared, MeasureValues& v);
    // One family of measures each: the mean, the extremes and the counts
    // (the largest state, and whether every state is a share: finite and
    // not negative); the shares and Gini's coefficient from the scaled
    // total; the squared deviations and Theil's terms from the mean.
    struct Basics {
        double max = 0;
        bool shared = true;
    };
    Basics BasicsOf(const StateGrid& grid, MeasureValues& v);
    void SharesOf(const StateGrid& grid, double max, MeasureValues& v);
    void SortByState(const StateGrid& grid);

    // A cell's state's bits and the cell, which the sort orders.
    struct SortKey {
        std::uint64_t bits;
        std::uint32_t cell;
        friend bool operator<(const SortKey& a, const SortKey& b) {
            return a.bits != b.bits ? a.bits < b.bits : a.cell < b.cell;
        }
    };
    // Buffers whose new elements are first written in the passes below,
    // which look at the pulse, not zeroed when they grow.
    template <class T>
    using Buffer = std::vector<T, UninitializedAllocator<T>>;

    MeasureSet FChosen;
    std::function<void()> FPulse;
    Buffer<std::uint32_t> FOrder;  // cells by ascending state, as last sorted
    Buffer<double> FSorted;
    Buffer<SortKey> FKeys, FSpare;  // the sort's buffers
};

}  // namespace experiments
