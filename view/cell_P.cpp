/*
 * Paints one cell through the caller's canvas, whose pen and brush are left changed for whatever
 * draws next.
 */
#include "cell_P.h"

#include "FloatMath.h"
#include "Wrap32.h"

void TCell::Draw(TCanvas& canvas) const {
    canvas.Pen.SetWidth(1);
    canvas.Pen.SetColor(clGreen);
    TColor fill;
    if (rtl::Greater(FState, 255.0)) {
        fill = clRed;
    } else {
        // The cast wraps instead of clamping: GreyLevel 256 gives 0, black, and -1 gives 255,
        // white.
        const auto g = static_cast<std::uint8_t>(GreyLevel);
        fill = RGB(g, g, g);
    }
    canvas.Brush.SetColor(fill);
    // The corners wrap for extreme fields, as 32-bit arithmetic does.
    const std::int64_t x = FPositionX, y = FPositionY, size = FSize;
    canvas.Rectangle(rtl::Wrap32(x - size), rtl::Wrap32(y - size), rtl::Wrap32(x + size), rtl::Wrap32(y + size));
}
