#include "TCanvas.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "TBitmap.h"

namespace {

// Rectangles up to this width, unclipped, are drawn by copying rows.
constexpr long kTemplateWidth = 256;

// Sets the pixels [from, to) of one row.
inline void Fill(TPixel* row, long from, long to, TPixel pixel) {
    for (long x = from; x < to; ++x) row[x] = pixel;
}

// Copies count pixels in pieces of constant size, which the compiler copies
// inline: a cell's row is short, and a call into the C library for each of
// them costs more than the copy (the most under Wine, whose memcpy is slow).
inline void CopyPixels(TPixel* to, const TPixel* from, long count) {
    long i = 0;
    for (; count - i >= 8; i += 8) std::memcpy(to + i, from + i, 8 * sizeof(TPixel));
    if (count - i >= 4) {
        std::memcpy(to + i, from + i, 4 * sizeof(TPixel));
        i += 4;
    }
    if (count - i >= 2) {
        std::memcpy(to + i, from + i, 2 * sizeof(TPixel));
        i += 2;
    }
    if (count - i >= 1) to[i] = from[i];
}

// As Fill, clipped to [0, width).
inline void Run(TPixel* row, long from, long to, long width, TPixel pixel) {
    Fill(row, std::max(from, 0L), std::min(to, width), pixel);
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
        const bool unclipped = ol >= 0 && orr <= bitmapWidth && il < ir;
        const long top = std::max(ot, 0L), end = std::min(ob, static_cast<long>(FBitmap.Height()));
        const long span = orr - ol;
        if (unclipped && width == 1 && solid && span <= kTemplateWidth) {
            // The cells' case: every row is one of two patterns, all pen, or
            // pen, fill, pen. Build each once and copy it into the rows.
            TPixel edge[kTemplateWidth], middle[kTemplateWidth];
            Fill(edge, 0, span, pen);
            Fill(middle, 0, span, fill);
            middle[0] = middle[span - 1] = pen;
            for (long y = top; y < end; ++y)
                CopyPixels(FBitmap.ScanLine(static_cast<int>(y)) + ol, y < it || y >= ib ? edge : middle, span);
        } else {
            // One pass over the rows: a row of the pen's band is all pen; a
            // row through the inside is pen, fill, pen.
            for (long y = top; y < end; ++y) {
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
    }
    Changed();
}
