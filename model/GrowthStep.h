#pragma once
// The grid's arithmetic, for every caller: the window drives it over its
// cells, painting each as it is done; headless callers drive it over a
// StateGrid. It knows no window and no canvas.
//
// A grid is anything that offers, for the cells in pass order (rows outer,
// columns inner, from 0):
//   std::size_t CellCount() const;
//   double StateOf(std::size_t cell) const;
//   void SetStateOf(std::size_t cell, double state);
//   void SetGreyLevelOf(std::size_t cell, std::int32_t level);
//
// Every operation computes in extended precision and rounds to a double only
// where a value is stored (a state, the running sum, the mean, the maximum,
// alpha). Errors are the run-time library's (EInvalidOp, EZeroDivide,
// EOverflow, and whatever the caller's alpha raises), raised at the
// operation that causes them; the cells handled before keep what they got.
#include <concepts>
#include <cstddef>
#include <cstdint>

#include "Extended.h"
#include "FloatMath.h"
#include "Wrap32.h"

namespace growth {

template <class Grid>
concept GrowthGrid = requires(Grid& grid, const Grid& readOnly, std::size_t cell, double state, std::int32_t level) {
    { readOnly.CellCount() } -> std::convertible_to<std::size_t>;
    { readOnly.StateOf(cell) } -> std::convertible_to<double>;
    grid.SetStateOf(cell, state);
    grid.SetGreyLevelOf(cell, level);
};

// A grey level: the value rounded to a 64-bit integer (ties to even), of
// which the low 32 bits are kept. Beyond the 64-bit range it is EInvalidOp.
inline std::int32_t GreyLevelOf(rtl::Extended value) { return rtl::Wrap32(rtl::Round(value)); }

// Seeds one cell: the next random real as its state, and 255 x state,
// rounded, as its grey level (0 to 255; 128 for exactly 0.5).
template <GrowthGrid Grid, class NextRandom>
void SeedCell(Grid& grid, std::size_t cell, NextRandom&& nextRandom) {
    grid.SetStateOf(cell, nextRandom());
    grid.SetGreyLevelOf(cell, GreyLevelOf(rtl::Mul(255, grid.StateOf(cell))));
}

// A seeding pass: every cell in pass order is seeded, then cellSeeded(cell).
template <GrowthGrid Grid, class NextRandom, class CellSeeded>
void SeedStates(Grid& grid, NextRandom&& nextRandom, CellSeeded&& cellSeeded) {
    const std::size_t count = grid.CellCount();
    for (std::size_t cell = 0; cell < count; ++cell) {
        SeedCell(grid, cell, nextRandom);
        cellSeeded(cell);
    }
}

// The callback of a pass that wants none.
struct NoCallback {
    void operator()(std::size_t) const {}
};

// What the first pass of a step finds.
struct StepMoments {
    double sum = 0;
    double max = 0;
    double mean = 0;
};

// The first pass: the running sum, rounded to a double after each addition,
// and the largest state (strictly greater replaces); then the mean, the sum
// divided by cellCount (the grid's 32-bit product of columns and rows). An
// empty grid divides 0 by 0: EInvalidOp. cellSummed(cell) follows each
// cell, so that a headless caller can end a long pass by throwing from it.
inline void AddToMoments(StepMoments& m, double s) {
    m.sum = rtl::StoreDouble(rtl::Add(m.sum, s));
    if (rtl::Greater(s, m.max)) m.max = s;
}
inline double MeanOf(double sum, std::int32_t cellCount) { return rtl::StoreDouble(rtl::Div(sum, cellCount)); }

template <GrowthGrid Grid, class CellSummed = NoCallback>
StepMoments MomentsOf(const Grid& grid, std::int32_t cellCount, CellSummed&& cellSummed = {}) {
    StepMoments m;
    const std::size_t count = grid.CellCount();
    for (std::size_t cell = 0; cell < count; ++cell) {
        AddToMoments(m, grid.StateOf(cell));
        cellSummed(cell);
    }
    m.mean = MeanOf(m.sum, cellCount);
    return m;
}

// One cell of the second pass after the first: q := state / mean, the new
// state := q ^ alpha rounded to a double, then its grey level :=
// greyScale x new state rounded. A failure at the grey level leaves the
// cell with its new state.
template <GrowthGrid Grid>
void StepCell(Grid& grid, std::size_t cell, double mean, double alpha, rtl::Extended greyScale) {
    const rtl::Extended q = rtl::Div(grid.StateOf(cell), mean);
    grid.SetStateOf(cell, rtl::StoreDouble(rtl::Power(q, alpha)));
    grid.SetGreyLevelOf(cell, GreyLevelOf(rtl::Mul(greyScale, grid.StateOf(cell))));
}
inline rtl::Extended GreyScaleOf(double max) { return rtl::Div(255, max); }

// Where a step's second pass is: the cell it works on, or has failed at;
// CellCount() once it has completed, kBeforeSecondPass while it has not begun.
inline constexpr std::size_t kBeforeSecondPass = static_cast<std::size_t>(-1);

// The second pass, in pass order, for each cell: alpha := alphaForCell() (a
// double; the window reads its text anew for every cell), q := state / mean,
// the new state := q ^ alpha rounded to a double, its grey level :=
// (255 / max) x new state rounded, then cellStepped(cell). 255 / max is
// formed when the first cell needs it, so that a step that fails earlier
// never divides. A failure leaves `cell` at the failing cell; one at the grey
// level leaves that cell with its new state and its old grey level.
template <GrowthGrid Grid, class AlphaForCell, class CellStepped>
void SecondPass(Grid& grid, const StepMoments& moments, AlphaForCell&& alphaForCell, CellStepped&& cellStepped,
                std::size_t& cell) {
    const std::size_t count = grid.CellCount();
    rtl::Extended greyScale = 0;
    for (cell = 0; cell < count; ++cell) {
        const double alpha = alphaForCell();
        if (cell == 0) {
            const rtl::Extended q = rtl::Div(grid.StateOf(cell), moments.mean);
            grid.SetStateOf(cell, rtl::StoreDouble(rtl::Power(q, alpha)));
            greyScale = GreyScaleOf(moments.max);
            grid.SetGreyLevelOf(cell, GreyLevelOf(rtl::Mul(greyScale, grid.StateOf(cell))));
        } else {
            StepCell(grid, cell, moments.mean, alpha, greyScale);
        }
        cellStepped(cell);
    }
}

// One growth step: every state becomes (state / mean) ^ alpha. `cell` tells
// afterwards, or when it has thrown, where the second pass got to.
template <GrowthGrid Grid, class AlphaForCell, class CellStepped, class CellSummed = NoCallback>
void GrowthStep(Grid& grid, std::int32_t cellCount, AlphaForCell&& alphaForCell, CellStepped&& cellStepped,
                std::size_t& cell, CellSummed&& cellSummed = {}) {
    cell = kBeforeSecondPass;
    const StepMoments moments = MomentsOf(grid, cellCount, cellSummed);
    SecondPass(grid, moments, alphaForCell, cellStepped, cell);
}

}  // namespace growth
