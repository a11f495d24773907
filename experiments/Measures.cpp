/*
 * Turns lists of measure names into a set of flags and computes the measures of one grid. A
 * calculation first passes over the raw states for extremes and counts, then, if a share measure
 * is chosen, over the states divided by the largest. Only the Gini coefficient needs sorted
 * states; the order found for it stays in the calculator and is tried first on the next grid, so
 * one calculator should follow one run's successive grids.
 */
#include "Measures.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

#include "ElementaryFunctions.h"
#include "Exceptions.h"
#include "Experiment.h"
#include "GrowthStep.h"
#include "StateGrid.h"

namespace experiments {

MeasureSet MeasureSet::All() {
    MeasureSet set;
    set.FChosen.fill(true);
    return set;
}

MeasureSet MeasureSet::Parse(const std::vector<std::string>& names, const std::string& option) {
    if (names.empty()) return All();
    MeasureSet set;
    for (const std::string& name : names) {
        const auto found = std::find(kMeasureNames.begin(), kMeasureNames.end(), name);
        if (found == kMeasureNames.end()) {
            std::string known;
            for (std::string_view n : kMeasureNames) known += (known.empty() ? "" : ", ") + std::string(n);
            throw UsageError(option, "unknown measure '" + name + "' (known: " + known + ")");
        }
        // The position in kMeasureNames is also the Measure value that Has looks up, so both lists
        // must keep the same order.
        bool& chosen = set.FChosen[static_cast<std::size_t>(found - kMeasureNames.begin())];
        if (chosen) throw UsageError(option, "measure '" + name + "' is given twice");
        chosen = true;
    }
    return set;
}

std::vector<std::string_view> MeasureSet::Names() const {
    std::vector<std::string_view> names;
    for (std::size_t i = 0; i < kMeasureCount; ++i)
        if (FChosen[i]) names.push_back(kMeasureNames[i]);
    return names;
}

// Needs FOrder and FSorted already sized to the cell count, as SortedScaled leaves them; it
// overwrites both.
void MeasureCalculator::SortByState(const StateGrid& grid) {
    // The states are not negative, so their IEEE bits order as they do.
    // Equal states keep the order of their cells: the result depends on
    // nothing but the grid. Large grids take an LSD radix sort of (bits,
    // cell) pairs, 11 bits a pass, leaving out passes whose digit is the
    // same for every cell; its buffers are kept for the next call.
    const std::size_t n = grid.CellCount();
    FKeys.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint64_t bits;
        const double state = grid.StateOf(i);
        std::memcpy(&bits, &state, sizeof bits);
        FKeys[i] = {bits, static_cast<std::uint32_t>(i)};
    }
    if (n < (1u << 14)) {
        // Pairs compare by bits, then by cell number, which gives ties the same order as the
        // stable radix passes.
        std::sort(FKeys.begin(), FKeys.end());
    } else {
        constexpr int kDigit = 11;
        constexpr std::uint64_t kMask = (1u << kDigit) - 1;
        FSpare.resize(n);
        std::vector<std::size_t> counts(1u << kDigit);
        // Six passes, at shifts 0 to 55; the last one sees only the top 9 bits.
        for (int shift = 0; shift < 64; shift += kDigit) {
            std::fill(counts.begin(), counts.end(), 0);
            for (const auto& key : FKeys) ++counts[(key.first >> shift) & kMask];
            if (counts[(FKeys[0].first >> shift) & kMask] == n) continue;
            std::size_t total = 0;
            // Turns each count into the first position of its digit: counts 3, 0, 2 become 0, 3,
            // 3.
            for (std::size_t& count : counts) total += std::exchange(count, total);
            // Going through the keys in order keeps equal digits as the earlier passes left them,
            // which the sort relies on.
            for (const auto& key : FKeys) FSpare[counts[(key.first >> shift) & kMask]++] = key;
            FKeys.swap(FSpare);
        }
    }
    for (std::size_t k = 0; k < n; ++k) {
        FOrder[k] = FKeys[k].second;
        std::memcpy(&FSorted[k], &FKeys[k].first, sizeof(double));
    }
}

void MeasureCalculator::SortedScaled(const StateGrid& grid, double max) {
    const std::size_t n = grid.CellCount();
    // On the first call or a changed cell count the kept order is useless, so it restarts as 0, 1,
    // 2 and so on.
    if (FOrder.size() != n) {
        FOrder.resize(n);
        std::iota(FOrder.begin(), FOrder.end(), 0u);
    }
    FSorted.resize(n);
    for (std::size_t k = 0; k < n; ++k) FSorted[k] = grid.StateOf(FOrder[k]);
    if (std::is_sorted(FSorted.begin(), FSorted.end())) {
        // kept as it was
    } else if (std::is_sorted(FSorted.rbegin(), FSorted.rend())) {
        // a negative alpha reverses the order at every step
        std::reverse(FOrder.begin(), FOrder.end());
        std::reverse(FSorted.begin(), FSorted.end());
    } else {
        SortByState(grid);
    }
    // Of has already returned when max is 0. Dividing by a positive number leaves the ascending
    // order intact.
    for (double& y : FSorted) y /= max;
}

MeasureValues MeasureCalculator::Of(const StateGrid& grid) {
    MeasureValues v;
    const std::size_t n = grid.CellCount();
    const double cells = static_cast<double>(n);
    if (FChosen.Has(Measure::Mean)) {
        try {
            v.mean = growth::MomentsOf(grid, grid.CellCount32()).mean;
        } catch (const EOverflow&) {
            v.mean = std::numeric_limits<double>::infinity();
        }
    }
    // Cell 0 is read before the loop, so the grid must have at least one cell.
    double min = grid.StateOf(0), max = min;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = grid.StateOf(i);
        min = std::min(min, x);
        max = std::max(max, x);
        v.redCells += x > 255.0;
        v.zeroCells += x == 0.0;
    }
    v.min = min;
    v.max = max;
    const bool shares = FChosen.Has(Measure::MaxShare) || FChosen.Has(Measure::Hhi) ||
                        FChosen.Has(Measure::EffectiveCells) || FChosen.Has(Measure::Gini) || FChosen.Has(Measure::Theil);
    if (!shares) return v;
    // Stops before the divisions by max below, which would be 0 / 0.
    if (max == 0) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        v.maxShare = v.hhi = v.effectiveCells = v.gini = v.theil = nan;
        return v;
    }
    double total = 0, squares = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double y = grid.StateOf(i) / max;
        total += y;
        squares += y * y;
    }
    // The largest scaled state is 1, so its share is 1 / total. States 1 and 3 scale to 1/3 and 1:
    // total 4/3, share 0.75, hhi 0.625, effective cells 1.6.
    v.maxShare = 1 / total;
    v.hhi = squares / (total * total);
    v.effectiveCells = 1 / v.hhi;
    if (FChosen.Has(Measure::Gini)) {
        SortedScaled(grid, max);
        double weighted = 0;
        for (std::size_t k = 0; k < n; ++k) weighted += static_cast<double>(k + 1) * FSorted[k];
        // For states 1 and 3 weighted is 1/3 + 2 = 7/3, which gives 1.75 - 1.5 = 0.25.
        v.gini = 2 * weighted / (cells * total) - (cells + 1) / cells;
    }
    if (FChosen.Has(Measure::Theil)) {
        const double scale = cells / total;
        double sum = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // This is the state over the mean: 1 and 3 give 0.5 and 1.5.
            const double r = grid.StateOf(i) / max * scale;
            if (r > 0) sum += r * rtl::ExtendedLn(rtl::Extended(r)).ToDouble();
        }
        v.theil = sum / cells;
    }
    return v;
}

}  // namespace experiments
