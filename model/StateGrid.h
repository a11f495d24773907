#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "UninitializedAllocator.h"
#include "Wrap32.h"

// A grid of cells as headless callers keep it: the states and grey levels in
// pass order (rows outer, columns inner), cell (c, r) at r x Cols + c. It
// offers what the growth step needs of a grid (GrowthStep.h). A new grid's
// cells hold no values until they are seeded or set: the seeding pass is
// the first to touch their memory.
class StateGrid {
public:
    // Throws std::bad_alloc when memory does not hold the grid.
    StateGrid(std::int32_t cols, std::int32_t rows)
        : FCols(cols), FRows(rows),
          FStates(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows)),
          FGreyLevels(FStates.size()) {}

    std::int32_t Cols() const { return FCols; }
    std::int32_t Rows() const { return FRows; }
    // The 32-bit product of columns and rows, as the step divides by it.
    std::int32_t CellCount32() const { return rtl::Wrap32(std::int64_t{FCols} * FRows); }

    std::size_t CellCount() const { return FStates.size(); }
    double StateOf(std::size_t cell) const { return FStates[cell]; }
    void SetStateOf(std::size_t cell, double state) { FStates[cell] = state; }
    std::int32_t GreyLevelOf(std::size_t cell) const { return FGreyLevels[cell]; }
    void SetGreyLevelOf(std::size_t cell, std::int32_t level) { FGreyLevels[cell] = level; }

    std::span<const double> States() const { return FStates; }
    std::span<const std::int32_t> GreyLevels() const { return FGreyLevels; }
    std::span<double> States() { return FStates; }
    std::span<std::int32_t> GreyLevels() { return FGreyLevels; }

    using StateArray = std::vector<double, UninitializedAllocator<double>>;
    using GreyLevelArray = std::vector<std::int32_t, UninitializedAllocator<std::int32_t>>;
    // Exchanges the grid's arrays with these, of the grid's size: a pass
    // that writes its new cells apart gives them to the grid without a copy
    // (spans of the old arrays then see the given ones).
    void ExchangeCells(StateArray& states, GreyLevelArray& greyLevels) {
        FStates.swap(states);
        FGreyLevels.swap(greyLevels);
    }

private:
    std::int32_t FCols;
    std::int32_t FRows;
    StateArray FStates;
    GreyLevelArray FGreyLevels;
};
