#pragma once
// What the window's drawing panel shows of a grid: a bitmap of the panel's
// size for the grid (20 pixels a cell, and the 4 pixels the designed 404-pixel
// panel has beyond its 20 x 20 cells), white, with every cell painted by the
// window's own cell painting (green outline, grey of its grey level, red
// above 255).
#include <cstdint>
#include <memory>

class StateGrid;
class TBitmap;

namespace experiments {

// The picture's size in pixels for a grid of cols x rows cells.
std::int64_t PictureWidth(std::int32_t cols);
std::int64_t PictureHeight(std::int32_t rows);

std::unique_ptr<TBitmap> GridPicture(const StateGrid& grid);

}  // namespace experiments
