#pragma once
#include <cstdint>

#include "TCanvas.h"
#include "TObject.h"

// One square cell of the grid: where it is drawn (centre and half side, in
// pixels of the drawing surface), its state, and the grey level the grid
// derives from that state. It validates nothing and decides nothing: the
// grid sets its state and grey level and asks it to paint itself.
class TCell : public TObject {
public:
    TCell(std::int32_t positionX, std::int32_t positionY, std::int32_t size, std::int32_t fillColor)
        : FPositionX(positionX), FPositionY(positionY), FSize(size), FFillColor(fillColor) {}

    // Brightness of the fill, 0 black to 255 white; painting uses its low 8 bits.
    std::int32_t GreyLevel = 0;

    std::int32_t PositionX() const { return FPositionX; }
    std::int32_t PositionY() const { return FPositionY; }
    std::int32_t Size() const { return FSize; }
    // Stored as given; painting does not use it.
    std::int32_t FillColor() const { return FFillColor; }
    double State() const { return FState; }

    void SetPositionX(std::int32_t value) { FPositionX = value; }
    void SetPositionY(std::int32_t value) { FPositionY = value; }
    void SetSize(std::int32_t value) { FSize = value; }
    void SetFillColor(std::int32_t value) { FFillColor = value; }
    void SetState(double value) { FState = value; }

    // Paints the square, 2 x Size pixels each way from (PositionX - Size,
    // PositionY - Size): a one-pixel green outline, filled red when State
    // exceeds 255 and otherwise with the grey of GreyLevel's low 8 bits.
    // A State that is not a number raises EInvalidOp once the pen is set.
    void Draw(TCanvas& canvas) const;

private:
    std::int32_t FPositionX;
    std::int32_t FPositionY;
    std::int32_t FSize;
    std::int32_t FFillColor;
    double FState = 0.0;
};
