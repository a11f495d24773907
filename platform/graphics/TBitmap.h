#pragma once
#include <memory>
#include <vector>

#include "TCanvas.h"
#include "TColor.h"
#include "TObject.h"

// A pixel buffer of a fixed size that starts white, with the canvas that
// draws on it. Rows are stored top to bottom, each Width pixels long.
class TBitmap : public TObject {
public:
    TBitmap(int width, int height);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    TCanvas& Canvas() { return FCanvas; }

    // The colour of one pixel; the coordinates must lie inside the bitmap.
    TColor Pixel(int x, int y) const { return PixelToColor(FPixels[Index(x, y)]); }
    TPixel* ScanLine(int y) { return FPixels.data() + static_cast<std::size_t>(y) * FWidth; }
    const TPixel* Bits() const { return FPixels.data(); }

private:
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * FWidth + x; }

    int FWidth;
    int FHeight;
    std::vector<TPixel> FPixels;
    TCanvas FCanvas;
};
