#pragma once
#include <string>

#include "TControl.h"

enum class TAlignment { taLeftJustify, taRightJustify };

class TWinControl;

// A static text. Sized to its text when AutoSize is set (the default): a
// right-justified label then keeps its right edge and grows at its left.
// Assistive technology reads it as a label with its caption as its name;
// the control it labels (FocusControl) is named by the caption as well.
class TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner);

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& caption);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment alignment);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool autoSize);
    // The control this label names; it must outlive the label's use of it.
    TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* control);
    // Sizes the label to its designed text.
    void Loaded() override { AdjustBounds(); }

private:
    void AdjustBounds();
    void NameFocusControl();
    // The port's side: the view, made by the constructor; the caption, the
    // alignment and the labelled control shown; the size the caption needs
    // in the form's font: its text's width and the font's height.
    void CreateView();
    void ShowCaption();
    void ShowAlignment();
    void ShowFocusControl();
    void MeasureCaption(int& width, int& height) const;

    std::string FCaption;
    TAlignment FAlignment = TAlignment::taLeftJustify;
    bool FAutoSize = true;
    TWinControl* FFocusControl = nullptr;
};
