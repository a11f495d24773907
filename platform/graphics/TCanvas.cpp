#include "TCanvas.h"

#include <algorithm>
#include <utility>

#include "TBitmap.h"

void TCanvas::FillClipped(long left, long top, long right, long bottom, TColor color) {
    left = std::max(left, 0L);
    top = std::max(top, 0L);
    right = std::min(right, static_cast<long>(FBitmap.Width()));
    bottom = std::min(bottom, static_cast<long>(FBitmap.Height()));
    if (left >= right || top >= bottom) return;
    const TPixel pixel = ColorToPixel(color);
    for (long y = top; y < bottom; ++y) {
        TPixel* row = FBitmap.ScanLine(static_cast<int>(y));
        std::fill(row + left, row + right, pixel);
    }
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
    // Wide intermediates: corners near the int range must not overflow.
    long l = left, t = top, r = right, b = bottom;
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    if (l < r && t < b) {
        const long width = std::max(Pen.Width(), 1);
        // The pen's band: 'width' pixels, centred on the one-pixel outline.
        const long outside = (width - 1) / 2;
        const long inside = width - outside;
        const long ol = l - outside, ot = t - outside, orr = r + outside, ob = b + outside;
        const long il = l + inside, it = t + inside, ir = r - inside, ib = b - inside;
        if (Brush.Style() == TBrushStyle::bsSolid && il < ir && it < ib)
            FillClipped(il, it, ir, ib, Brush.Color());
        const TColor pen = Pen.Color();
        FillClipped(ol, ot, orr, std::min(it, ob), pen);                  // top band
        FillClipped(ol, std::max(ib, it), orr, ob, pen);                  // bottom band
        FillClipped(ol, it, std::min(il, orr), ib, pen);                  // left band
        FillClipped(std::max(ir, il), it, orr, ib, pen);                  // right band
    }
    Changed();
}
