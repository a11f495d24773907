/*
 * Stores a push button's caption before showing it, and sends clicks through DispatchEvent.
 */
#include "TButton.h"

TButton::TButton(TComponent* owner) : TWinControl(owner) {
    CreateView();
    SetTabStop(true);
}

void TButton::SetCaption(const std::string& caption) {
    FCaption = caption;
    ShowCaption();
}

void TButton::Click() { DispatchEvent(OnClick, this, "OnClick"); }
