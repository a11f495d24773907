#pragma once
#include <string>

#include "TControl.h"

enum class TAlignment { taLeftJustify, taRightJustify };

// A static text. Sized to its text when AutoSize is set (the default): a
// right-justified label then keeps its right edge and grows at its left.
class TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner);

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& caption);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment alignment);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool autoSize);
    // Sizes the label to its designed text.
    void Loaded() override { AdjustBounds(); }

private:
    void AdjustBounds();

    std::string FCaption;
    TAlignment FAlignment = TAlignment::taLeftJustify;
    bool FAutoSize = true;
};
