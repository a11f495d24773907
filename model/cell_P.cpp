/*
 * Paints a cell as a green-edged square centred on its position, red for states above 255,
 * otherwise grey.
 */
#include "cell_P.h"

#include "FloatMath.h"

namespace {
// 32-bit arithmetic that wraps, as the cell's corners do for extreme fields.
std::int32_t Wrap(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }
}  // namespace

void TCell::Draw(TCanvas& canvas) const {
    canvas.Pen.SetWidth(1);
    canvas.Pen.SetColor(clGreen);
    TColor fill;
    if (rtl::Greater(FState, 255.0)) {
        fill = clRed;
    } else {
        // Keeps the low eight bits only: a level of 256 gives 0, black.
        const auto g = static_cast<std::uint8_t>(GreyLevel);
        fill = RGB(g, g, g);
    }
    canvas.Brush.SetColor(fill);
    // Widened first, so the corner sums cannot overflow before Wrap reduces them.
    const std::int64_t x = FPositionX, y = FPositionY, size = FSize;
    canvas.Rectangle(Wrap(x - size), Wrap(y - size), Wrap(x + size), Wrap(y + size));
}
