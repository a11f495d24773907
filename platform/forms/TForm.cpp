/*
 * Stores and shows a form's properties, fires its creation and destruction events, picks the first
 * focus, and turns the main form's closing into the application's end.
 */
#include "TForm.h"

#include "TApplication.h"
#include "TestProbe.h"

void TForm::AfterConstruction() { DispatchEvent(OnCreate, this, "OnCreate"); }

// Each property is stored, then shown.
void TForm::SetCaption(const std::string& caption) {
    FCaption = caption;
    ShowCaption();
}

void TForm::SetFont(const TFont& font) {
    FFont = font;
    ShowFont();
    // The font carries the text colour, which is resolved here and not by ShowFont.
    ApplyColors();
}

void TForm::SetColor(TColor color) {
    FColor = color;
    ApplyColors();
}

void TForm::BeforeDestruction() {
    Hide();
    probe::Event("OnDestroy " + Name());
    DispatchEvent(OnDestroy, this, "OnDestroy");
}

void TForm::SelectFirst() {
    TWinControl* first = nullptr;
    for (int i = 0; i < ControlCount(); ++i) {
        auto* control = dynamic_cast<TWinControl*>(Controls(i));
        // The strict comparison keeps the earlier control on a tie: with tab orders 2, 0, 0 the
        // second one wins.
        if (control != nullptr && control->TabStop() && control->Visible() &&
            (first == nullptr || control->TabOrder() < first->TabOrder()))
            first = control;
    }
    if (first != nullptr) first->SetFocus();
}

bool TForm::WindowClosed() {
    if (Application == nullptr || Application->MainForm() != this) return false;
    Application->Terminate();
    return true;
}
