/*
 * Sets up a bitmap's pixel buffer and canvas.
 */
#include "TBitmap.h"

// Negative sizes become 0 before FPixels multiplies them.
TBitmap::TBitmap(int width, int height)
    : FWidth(width > 0 ? width : 0),
      FHeight(height > 0 ? height : 0),
      FPixels(static_cast<std::size_t>(FWidth) * FHeight, ColorToPixel(clWhite)),
      FCanvas(*this) {}
