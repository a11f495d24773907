#pragma once
// Where the grid's cells are painted, for every picture of a grid: the
// window's drawing surface, the batch tool's pictures and the Python
// module's colours. Cell (col, row) is a square of 2 x 10 pixels centred at
// (20 col + 10, 20 row + 10), so that the squares tile the surface 20 pixels
// apart.
#include <cstdint>
#include <memory>

#include "cell_P.h"

// Distance in pixels between the centres of neighbouring cells.
inline constexpr std::int32_t CellPitch = 20;
inline constexpr std::int32_t CellHalfSide = 10;

inline std::int32_t CellCentre(std::int32_t index) { return index * CellPitch + CellHalfSide; }

// The cell of column col and row row at its place, with state 0.
inline std::unique_ptr<TCell> NewCellAt(std::int32_t col, std::int32_t row) {
    return std::make_unique<TCell>(CellCentre(col), CellCentre(row), CellHalfSide, 0);
}
