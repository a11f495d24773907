#include "TLabel.h"

#include "TWinControl.h"

namespace {

// The name a label gives its control: the caption without the colons and
// blanks that set it off (": alpha scale" names "alpha scale").
std::string LabelledName(const std::string& caption) {
    const auto first = caption.find_first_not_of(": ");
    if (first == std::string::npos) return {};
    return caption.substr(first, caption.find_last_not_of(": ") - first + 1);
}

}  // namespace

TLabel::TLabel(TComponent* owner) : TControl(owner) { CreateView(); }

void TLabel::SetCaption(const std::string& caption) {
    if (caption == FCaption) return;
    FCaption = caption;
    ShowCaption();
    NameFocusControl();
    AdjustBounds();
}

void TLabel::SetFocusControl(TWinControl* control) {
    FFocusControl = control;
    ShowFocusControl();
    NameFocusControl();
}

void TLabel::NameFocusControl() {
    if (FFocusControl != nullptr) FFocusControl->SetAccessibleName(LabelledName(FCaption));
}

void TLabel::SetAlignment(TAlignment alignment) {
    FAlignment = alignment;
    ShowAlignment();
}

void TLabel::SetAutoSize(bool autoSize) {
    FAutoSize = autoSize;
    AdjustBounds();
}

void TLabel::AdjustBounds() {
    if (!FAutoSize || Loading()) return;
    int width = 0, height = 0;
    MeasureCaption(width, height);
    // One row more than the font's height: some fonts draw the underscore
    // below their descent.
    height += 1;
    const int left = FAlignment == TAlignment::taRightJustify ? Left() + Width() - width : Left();
    SetBounds(left, Top(), width, height);
}
