/*
 * Holds an edit box's text; program and user changes both store it before OnChange fires.
 */
#include "TEdit.h"

TEdit::TEdit(TComponent* owner) : TWinControl(owner) {
    CreateView();
    SetTabStop(true);
}

void TEdit::SetText(const std::string& text) {
    // Setting the same text again fires no OnChange.
    if (text == FText) return;
    FText = text;
    ShowText();
    if (!Loading()) DispatchEvent(OnChange, this, "OnChange");
}

void TEdit::UserChangedText(std::string text) {
    FText = std::move(text);
    DispatchEvent(OnChange, this, "OnChange");
}
