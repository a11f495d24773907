/*
 * Paints a grid into a new bitmap, which the caller owns, by making a short-lived cell object for
 * each place and letting it draw itself.
 */
#include "GridPicture.h"

#include "StateGrid.h"
#include "TBitmap.h"
#include "CellPlace.h"

namespace experiments {

namespace {
constexpr std::int32_t kPanelMargin = 4;
}  // namespace

// Widened before the multiplication, so a large column count cannot overflow 32 bits.
std::int64_t PictureWidth(std::int32_t cols) { return std::int64_t{cols} * CellPitch + kPanelMargin; }
std::int64_t PictureHeight(std::int32_t rows) { return std::int64_t{rows} * CellPitch + kPanelMargin; }

std::unique_ptr<TBitmap> GridPicture(const StateGrid& grid) {
    auto bitmap = std::make_unique<TBitmap>(static_cast<int>(PictureWidth(grid.Cols())),
                                            static_cast<int>(PictureHeight(grid.Rows())));
    // Runs on across rows without a reset: with 3 columns, row 1, column 2 is cell 5.
    std::size_t cell = 0;
    for (std::int32_t r = 0; r < grid.Rows(); ++r) {
        for (std::int32_t c = 0; c < grid.Cols(); ++c, ++cell) {
            const std::unique_ptr<TCell> painted = NewCellAt(c, r);
            painted->SetState(grid.StateOf(cell));
            painted->GreyLevel = grid.GreyLevelOf(cell);
            painted->Draw(bitmap->Canvas());
        }
    }
    return bitmap;
}

}  // namespace experiments
