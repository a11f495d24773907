#pragma once
#include <functional>

#include "TColor.h"

class TBitmap;

class TPen {
public:
    int Width() const { return FWidth; }
    TColor Color() const { return FColor; }
    void SetWidth(int width) { FWidth = width; }
    void SetColor(TColor color) { FColor = color; }

private:
    int FWidth = 1;
    TColor FColor = clBlack;
};

enum class TBrushStyle { bsSolid, bsClear };

class TBrush {
public:
    TColor Color() const { return FColor; }
    TBrushStyle Style() const { return FStyle; }
    // Giving a clear brush a colour makes it solid.
    void SetColor(TColor color) {
        FColor = color;
        FStyle = TBrushStyle::bsSolid;
    }
    void SetStyle(TBrushStyle style) { FStyle = style; }

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = TBrushStyle::bsSolid;
};

// Draws on one bitmap. Every drawing operation calls OnChange afterwards, so
// that whoever shows the bitmap knows to repaint. Drawing clips to the
// bitmap: pixels outside it are not painted.
class TCanvas {
public:
    explicit TCanvas(TBitmap& bitmap) : FBitmap(bitmap) {}

    TPen Pen;
    TBrush Brush;
    std::function<void()> OnChange;

    // The rectangle from (left, top) up to but excluding (right, bottom),
    // outlined with the pen along its inner edge and filled inside with the
    // brush. Swapped corners are put in order first; a rectangle without
    // area draws nothing. A pen wider than one pixel is centred on that edge.
    void Rectangle(int left, int top, int right, int bottom);

private:
    void Changed() {
        if (OnChange) OnChange();
    }

    TBitmap& FBitmap;
};
