#include "Measures.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <cstring>
#include <limits>
#include <utility>

#include "ElementaryFunctions.h"
#include "ExactArithmetic.h"
#include "Exceptions.h"
#include "Texts.h"
#include "TextToFloat.h"
#include "GrowthKernel.h"
#include "GrowthStep.h"
#include "StateGrid.h"

namespace experiments {

namespace {

// The mean of the scaled states as high + low: the compensated sum divided
// by the cell count, the remainder of the first division carried into the
// second, so that high + low is within some 2^-100 of the exact mean.
struct Mean {
    double high = 0, low = 0;
};

Mean MeanOf(const CompensatedSum& total, double cells) {
    Mean m;
    m.high = total.Value() / cells;
    double p, e;
    TwoProduct(m.high, cells, p, e);
    // total.Value() - p is exact: the two lie within a rounding of each other.
    m.low = (((total.Value() - p) - e) + ((total.Sum() - total.Value()) + total.Correction())) / cells;
    return m;
}

// d = z / mu - 1 for z >= 0 and the mean mu. Where z lies within a factor 2
// of it, z - high is exact (Sterbenz) and the low part is taken off before
// the one rounding division, so d keeps its digits however near the mean z
// is (the division by high instead of mu changes d by a factor 1 + 2^-52 at
// most); elsewhere |d| >= 1/2 and the quotient's rounding is small beside it.
double Deviation(double z, const Mean& mu) {
    if (z >= mu.high / 2 && z <= 2 * mu.high) return ((z - mu.high) - mu.low) / mu.high;
    return z / mu.high - 1;
}

// 1 / (k (k - 1)) for k = 2 .. 17: the coefficients of
// (1 + d) ln(1 + d) - d = d^2 sum_k (-d)^(k-2) / (k (k - 1)).
constexpr auto kTheilSeries = [] {
    std::array<double, 16> c{};
    for (int k = 2; k <= 17; ++k) c[static_cast<std::size_t>(k - 2)] = 1.0 / (k * (k - 1.0));
    return c;
}();

// r ln r - r + 1 for r = 1 + d, which is never negative (0 at r = 1, 1 at
// r = 0). For |d| <= 1/16 the series: its terms fall by at least 16 each, so
// 16 of them leave out less than 2^-64 relatively, and the bracket is a sum
// of decreasing alternating terms from 1/2, so it stays above 0.49 and
// rounds to a few units in its last place. Farther out the value is at least
// 0.0019 and the direct form in the extended format loses no more than a
// factor of 35 of its 2^-64 to cancellation.
double TheilTerm(double z, const Mean& mu) {
    if (z == 0) return 1;
    const double d = Deviation(z, mu);
    if (std::fabs(d) <= 0.0625) {
        double bracket = kTheilSeries.back();
        for (std::size_t k = kTheilSeries.size() - 1; k-- > 0;) bracket = bracket * -d + kTheilSeries[k];
        return d * d * bracket;
    }
    const rtl::Extended r = rtl::Extended(z) / rtl::Extended(mu.high);
    return std::max(0.0, (r * rtl::ExtendedLn(r) - (r - rtl::Extended(1))).ToDouble());
}

}  // namespace

std::optional<double> ReadDecimalNumber(const std::string& text) {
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


MeasureSet MeasureSet::All() {
    MeasureSet set;
    set.FChosen.fill(true);
    return set;
}

std::optional<Measure> MeasureNamed(std::string_view name) {
    const auto found = std::find_if(kMeasures.begin(), kMeasures.end(), [&](const MeasureColumn& m) { return m.name == name; });
    if (found == kMeasures.end()) return std::nullopt;
    return static_cast<Measure>(found - kMeasures.begin());
}

std::string MeasureNameList() {
    std::string known;
    for (const MeasureColumn& m : kMeasures) {
        if (!known.empty()) known += ", ";
        known += m.name;
    }
    return known;
}

namespace {

// The extras' names for messages.
constexpr const char* kParametrisedNames = "top_share:P, above:X, quantile:Q";

// A fraction of 0 to `most` (x 10^0) as an exact decimal.
PlainDecimal Fraction(const std::string& text, const std::string& parameter, std::int64_t most, bool zero,
                      const std::string& option, const std::string& what) {
    const auto d = ReadPlainDecimal(parameter);
    bool inRange = d && d->mantissa >= 0 && (zero || d->mantissa > 0);
    if (inRange) {
        __int128 limit = most;
        for (int k = 0; k < d->scale; ++k) limit *= 10;
        inRange = d->mantissa <= limit;
    }
    if (!inRange) throw UsageError(option, "in " + Quoted(text) + ", " + Quoted(parameter) + " is not " + what);
    return *d;
}

// ceil(mantissa x 10^-scale x n / divisor), exactly.
std::size_t CellsOf(const ExtraMeasure& m, std::size_t n, std::int64_t divisor) {
    __int128 denominator = divisor;
    for (int k = 0; k < m.scale; ++k) denominator *= 10;
    const __int128 product = static_cast<__int128>(m.mantissa) * static_cast<__int128>(n);
    return static_cast<std::size_t>((product + denominator - 1) / denominator);
}

}  // namespace

std::optional<ExtraMeasure> ReadParametrisedMeasure(const std::string& text, const std::string& option) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) return std::nullopt;
    const std::string kind = Trimmed(text.substr(0, colon)), parameter = Trimmed(text.substr(colon + 1));
    ExtraMeasure m;
    m.name = kind + ":" + parameter;
    PlainDecimal fraction;
    if (kind == "top_share") {
        m.kind = ExtraKind::TopShare;
        fraction = Fraction(text, parameter, 100, false, option, "a percentage above 0, at most 100 (a plain decimal)");
    } else if (kind == "quantile") {
        m.kind = ExtraKind::Quantile;
        fraction = Fraction(text, parameter, 1, true, option, "a fraction from 0 to 1 (a plain decimal)");
    } else if (kind == "above") {
        m.kind = ExtraKind::Above;
        const auto x = ReadDecimalNumber(parameter);
        if (!x) throw UsageError(option, "in " + Quoted(text) + ", " + Quoted(parameter) + " is not a finite decimal number");
        m.threshold = *x;
        return m;
    } else {
        throw UsageError(option, "unknown measure " + Quoted(text) + " (with a parameter: " + kParametrisedNames + ")");
    }
    m.mantissa = fraction.mantissa;
    m.scale = fraction.scale;
    return m;
}

bool ExtraMeasure::SameAs(const ExtraMeasure& other) const {
    if (kind != other.kind) return false;
    if (kind == ExtraKind::Own) return name == other.name;
    if (kind == ExtraKind::Above) return threshold == other.threshold;
    // m x 10^-s = m' x 10^-s'
    __int128 a = mantissa, b = other.mantissa;
    for (int k = scale; k < other.scale; ++k) a *= 10;
    for (int k = other.scale; k < scale; ++k) b *= 10;
    return a == b;
}

MeasureSet MeasureSet::Parse(const std::vector<std::string>& names, const std::string& option) {
    if (names.empty()) return All();
    MeasureSet set;
    for (const std::string& name : names) {
        if (auto extra = ReadParametrisedMeasure(name, option)) {
            set = set.WithExtra(std::move(*extra), option);
            continue;
        }
        const auto found = MeasureNamed(name);
        if (!found)
            throw UsageError(option, "unknown measure '" + name + "' (known: " + MeasureNameList() + ", " + kParametrisedNames + ")");
        bool& chosen = set.FChosen[static_cast<std::size_t>(*found)];
        if (chosen) throw UsageError(option, "measure '" + name + "' is given twice");
        chosen = true;
    }
    return set;
}

MeasureSet MeasureSet::WithExtra(ExtraMeasure extra, const std::string& option) const {
    for (const ExtraMeasure& earlier : FExtras)
        if (earlier.name == extra.name || earlier.SameAs(extra))
            throw UsageError(option, "measure " + Quoted(extra.name) + " is " +
                                         (earlier.name == extra.name ? "given twice" : Quoted(earlier.name) + " again"));
    if (MeasureNamed(extra.name)) throw UsageError(option, "measure " + Quoted(extra.name) + " is a built-in one's name");
    MeasureSet set = *this;
    set.FExtras.push_back(std::move(extra));
    return set;
}

std::optional<MeasureRef> MeasureSet::Find(std::string_view name) const {
    if (const auto found = MeasureNamed(name)) return MeasureRef{*found, 0};
    for (std::size_t k = 0; k < FExtras.size(); ++k)
        if (FExtras[k].name == name) return MeasureRef{std::nullopt, k};
    return std::nullopt;
}

std::vector<std::string_view> MeasureSet::Names() const {
    std::vector<std::string_view> names;
    for (std::size_t i = 0; i < kMeasureCount; ++i)
        if (FChosen[i]) names.push_back(kMeasures[i].name);
    for (const ExtraMeasure& extra : FExtras) names.push_back(extra.name);
    return names;
}

template <class Body>
void MeasureCalculator::EachCell(std::size_t count, Body&& body) {
    for (std::size_t begin = 0; begin < count; begin += kPulseCells) {
        if (FPulse) FPulse();
        const std::size_t end = std::min(count, begin + kPulseCells);
        for (std::size_t i = begin; i < end; ++i) body(i);
    }
}

void MeasureCalculator::SortByState(const StateGrid& grid) {
    // The states are not negative, so their IEEE bits order as they do.
    // Equal states keep the order of their cells: the result depends on
    // nothing but the grid. Large grids take an LSD radix sort of (bits,
    // cell) pairs, 11 bits a pass, leaving out passes whose digit is the
    // same for every cell; its buffers are kept for the next call.
    const std::size_t n = grid.CellCount();
    FKeys.resize(n);
    EachCell(n, [&](std::size_t i) {
        std::uint64_t bits;
        const double state = grid.StateOf(i);
        std::memcpy(&bits, &state, sizeof bits);
        FKeys[i] = {bits, static_cast<std::uint32_t>(i)};
    });
    if (n < (1u << 14)) {
        std::sort(FKeys.begin(), FKeys.end());
    } else {
        constexpr int kDigit = 11;
        constexpr std::uint64_t kMask = (1u << kDigit) - 1;
        FSpare.resize(n);
        std::vector<std::size_t> counts(1u << kDigit);
        for (int shift = 0; shift < 64; shift += kDigit) {
            std::fill(counts.begin(), counts.end(), 0);
            EachCell(n, [&](std::size_t i) { ++counts[(FKeys[i].bits >> shift) & kMask]; });
            if (counts[(FKeys[0].bits >> shift) & kMask] == n) continue;
            std::size_t total = 0;
            for (std::size_t& count : counts) total += std::exchange(count, total);
            EachCell(n, [&](std::size_t i) { FSpare[counts[(FKeys[i].bits >> shift) & kMask]++] = FKeys[i]; });
            FKeys.swap(FSpare);
        }
    }
    EachCell(n, [&](std::size_t k) {
        FOrder[k] = FKeys[k].cell;
        std::memcpy(&FSorted[k], &FKeys[k].bits, sizeof(double));
    });
}

void MeasureCalculator::Sorted(const StateGrid& grid) {
    const std::size_t n = grid.CellCount();
    if (FOrder.size() != n) {
        FOrder.resize(n);
        EachCell(n, [&](std::size_t k) { FOrder[k] = static_cast<std::uint32_t>(k); });
    }
    FSorted.resize(n);
    EachCell(n, [&](std::size_t k) { FSorted[k] = grid.StateOf(FOrder[k]); });
    if (std::is_sorted(FSorted.begin(), FSorted.end())) {
        // kept as it was
    } else if (std::is_sorted(FSorted.rbegin(), FSorted.rend())) {
        // a negative alpha reverses the order at every step
        std::reverse(FOrder.begin(), FOrder.end());
        std::reverse(FSorted.begin(), FSorted.end());
    } else {
        SortByState(grid);
    }
}

void MeasureCalculator::Extras(const StateGrid& grid, bool shared, MeasureValues& v) {
    const std::vector<ExtraMeasure>& extras = FChosen.Extras();
    v.extras.assign(extras.size(), std::numeric_limits<double>::quiet_NaN());
    const std::size_t n = grid.CellCount();
    const bool sorted = shared && std::any_of(extras.begin(), extras.end(), [](const ExtraMeasure& m) {
                            return m.kind == ExtraKind::TopShare || m.kind == ExtraKind::Quantile;
                        });
    if (sorted) Sorted(grid);
    for (std::size_t k = 0; k < extras.size(); ++k) {
        const ExtraMeasure& m = extras[k];
        if (m.kind == ExtraKind::Above) {
            std::uint64_t count = 0;
            EachCell(n, [&](std::size_t i) { count += grid.StateOf(i) > m.threshold; });
            v.extras[k] = static_cast<double>(count);
        } else if (m.kind == ExtraKind::Quantile && sorted) {
            v.extras[k] = FSorted[std::max<std::size_t>(CellsOf(m, n, 1), 1) - 1];
        } else if (m.kind == ExtraKind::TopShare && sorted) {
            // The largest k states over all of them, the sums compensated,
            // each from its largest term down.
            // Scaled by the largest state's power of two, so that no sum overflows.
            const std::size_t top = std::min(CellsOf(m, n, 100), n);
            int exponent = 0;
            std::frexp(FSorted[n - 1], &exponent);
            CompensatedSum part, total;
            for (std::size_t i = n; i-- > 0;) {
                const double z = std::ldexp(FSorted[i], -exponent);
                total.Add(z);
                if (i >= n - top) part.Add(z);
            }
            v.extras[k] = total.Value() == 0 ? std::numeric_limits<double>::quiet_NaN()
                                             : std::min(1.0, part.Value() / total.Value());
        }
    }
}

namespace {

// The states scaled by a power of two that brings the largest into
// [1/2, 1): exact, except for states below 2^-1022 of the largest, which
// weigh nothing beside it. A product with 2^-exponent where that is a
// double: rounded once, as ldexp rounds, at a fraction of its cost.
class PowerScale {
public:
    explicit PowerScale(double max) {
        std::frexp(max, &FExponent);
        FByProduct = FExponent >= -1022 && FExponent <= 1022;
        FFactor = FByProduct ? std::ldexp(1.0, -FExponent) : 0;
    }
    double operator()(double x) const { return FByProduct ? x * FFactor : std::ldexp(x, -FExponent); }

private:
    int FExponent = 0;
    bool FByProduct = false;
    double FFactor = 0;
};

// The squared deviations and Theil's terms, from the mean.
void SpreadOf(const StateGrid& grid, const PowerScale& scaled, const Mean& mu, const MeasureSet& chosen,
              const std::function<void()>& pulse, MeasureValues& v) {
    const std::size_t n = grid.CellCount();
    const double cells = static_cast<double>(n);
    const bool theil = chosen.Has(Measure::Theil);
    // The terms beyond Theil's series from the kernel's arithmetic, a block
    // at a time, where it proves them; the others as before. Only the cells
    // that need it are handed to the kernel.
    CompensatedSum squares, terms;
    constexpr std::size_t kBlock = 256;
    double scaledOf[kBlock], far[kBlock], fast[kBlock];
    bool isFar[kBlock], decided[kBlock];
    for (std::size_t begin = 0; begin < n; begin += kBlock) {
        if (pulse && (begin & (MeasureCalculator::kPulseCells - 1)) == 0) pulse();
        const std::size_t count = std::min(kBlock, n - begin);
        std::size_t farCount = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const double x = scaled(grid.StateOf(begin + i));
            const double d = Deviation(x, mu);
            squares.Add(d * d);
            scaledOf[i] = x;
            isFar[i] = x != 0 && std::fabs(d) > 0.0625;
            if (isFar[i]) far[farCount++] = x;
        }
        if (!theil) continue;
        growth::TheilTerms(far, farCount, mu.high, fast, decided);
        for (std::size_t i = 0, next = 0; i < count; ++i) {
            if (isFar[i] && decided[next]) terms.Add(fast[next]);
            else terms.Add(TheilTerm(scaledOf[i], mu));
            next += isFar[i];
        }
    }
    const double spread = 1 + squares.Value() / cells;
    v[Measure::Hhi] = std::min(1.0, spread / cells);
    v[Measure::EffectiveCells] = std::max(1.0, cells / spread);
    if (theil) v[Measure::Theil] = std::min(terms.Value() / cells, rtl::ExtendedLn(rtl::Extended(cells)).ToDouble());
}

}  // namespace

MeasureCalculator::Basics MeasureCalculator::BasicsOf(const StateGrid& grid, MeasureValues& v) {
    if (FChosen.Has(Measure::Mean)) {
        try {
            v[Measure::Mean] = growth::MomentsOfGrid(grid, [this] {
                                   if (FPulse) FPulse();
                               }).mean;
        } catch (const EOverflow&) {
            v[Measure::Mean] = std::numeric_limits<double>::infinity();
        } catch (const EInvalidOp&) {
            // A given grid's NaN, or infinities of both signs.
            v[Measure::Mean] = std::numeric_limits<double>::quiet_NaN();
        }
    }
    double min = grid.StateOf(0), max = min;
    std::uint64_t red = 0, zero = 0, unshared = 0;
    EachCell(grid.CellCount(), [&](std::size_t i) {
        const double x = grid.StateOf(i);
        min = std::min(min, x);
        max = std::max(max, x);
        red += x > 255.0;
        zero += x == 0.0;
        // Not a share of a finite total: a grid given to start from may hold these.
        unshared += !(x >= 0.0 && x <= std::numeric_limits<double>::max());
    });
    const bool anyNan = unshared != 0 && std::any_of(grid.States().begin(), grid.States().end(), [](double x) { return x != x; });
    v[Measure::Min] = anyNan ? std::numeric_limits<double>::quiet_NaN() : min;
    v[Measure::Max] = anyNan ? std::numeric_limits<double>::quiet_NaN() : max;
    v[Measure::RedCells] = static_cast<double>(red);
    v[Measure::ZeroCells] = static_cast<double>(zero);
    return {max, unshared == 0};
}

void MeasureCalculator::SharesOf(const StateGrid& grid, double max, MeasureValues& v) {
    const std::size_t n = grid.CellCount();
    const double cells = static_cast<double>(n);
    const PowerScale scaled(max);
    // The sums in as few passes as their order allows, each pass carrying
    // independent sums side by side: the states' total with Gini's gaps
    // (in the states' order), then the squared deviations with Theil's
    // terms, which need the mean.
    const bool gini = FChosen.Has(Measure::Gini);
    if (gini) Sorted(grid);
    CompensatedSum total, gaps;
    if (gini) {
        total.Add(scaled(grid.StateOf(0)));
        EachCell(n - 1, [&](std::size_t i) {
            const std::size_t k = i + 1;
            total.Add(scaled(grid.StateOf(k)));
            const auto pairs = static_cast<double>(static_cast<std::uint64_t>(k) * (n - k));
            gaps.Add(pairs * scaled(FSorted[k] - FSorted[k - 1]));
        });
    } else {
        EachCell(n, [&](std::size_t i) { total.Add(scaled(grid.StateOf(i))); });
    }
    const double z = total.Value();
    v[Measure::MaxShare] = std::clamp(scaled(max) / z, 1 / cells, 1.0);
    if (gini) v[Measure::Gini] = std::min(gaps.Value() / (cells * z), (cells - 1) / cells);
    const bool squares = FChosen.Has(Measure::Hhi) || FChosen.Has(Measure::EffectiveCells);
    if (squares || FChosen.Has(Measure::Theil)) SpreadOf(grid, scaled, MeanOf(total, cells), FChosen, FPulse, v);
}

MeasureValues MeasureCalculator::Of(const StateGrid& grid) {
    MeasureValues v;
    const Basics basics = BasicsOf(grid, v);
    Extras(grid, basics.shared, v);
    const bool shares = FChosen.Has(Measure::MaxShare) || FChosen.Has(Measure::Hhi) ||
                        FChosen.Has(Measure::EffectiveCells) || FChosen.Has(Measure::Gini) || FChosen.Has(Measure::Theil);
    if (!shares) return v;
    if (basics.max == 0 || !basics.shared) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        for (Measure m : {Measure::MaxShare, Measure::Hhi, Measure::EffectiveCells, Measure::Gini, Measure::Theil}) v[m] = nan;
        return v;
    }
    SharesOf(grid, basics.max, v);
    return v;
}

}  // namespace experiments
