#include "TCanvas.h"

#include <algorithm>
#include <utility>

#include "TBitmap.h"

namespace {

// Sets the pixels [from, to) of one row, clipped to [0, width).
inline void Run(TPixel* row, long from, long to, long width, TPixel pixel) {
    from = std::max(from, 0L);
    to = std::min(to, width);
    for (long x = from; x < to; ++x) row[x] = pixel;
}

}  // namespace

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
        const long bitmapWidth = FBitmap.Width();
        const TPixel pen = ColorToPixel(Pen.Color());
        const TPixel fill = ColorToPixel(Brush.Color());
        const bool solid = Brush.Style() == TBrushStyle::bsSolid;
        // One pass over the rows: a row of the pen's band is all pen; a row
        // through the inside is pen, fill, pen.
        for (long y = std::max(ot, 0L), end = std::min(ob, static_cast<long>(FBitmap.Height())); y < end; ++y) {
            TPixel* row = FBitmap.ScanLine(static_cast<int>(y));
            if (y < it || y >= ib || il >= ir) {
                Run(row, ol, orr, bitmapWidth, pen);
                continue;
            }
            Run(row, ol, il, bitmapWidth, pen);
            if (solid) Run(row, il, ir, bitmapWidth, fill);
            Run(row, ir, orr, bitmapWidth, pen);
        }
    }
    Changed();
}
