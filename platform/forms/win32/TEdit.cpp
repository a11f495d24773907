#include "TEdit.h"

#include "Win32Views.h"

namespace {

// Set while the program puts a text into an edit box: the system reports
// that change as it reports the user's.
TEdit* showingText = nullptr;

}  // namespace

void TEditView::TextChanged(TEdit& edit) {
    if (showingText == &edit) return;
    edit.UserChangedText(win32::TextOf(edit.Widget()));
}

void TEdit::CreateView() {
    SetWidget(win32::CreateChildView(*this, L"EDIT", ES_AUTOHSCROLL | ES_LEFT, WS_EX_CLIENTEDGE));
}

void TEdit::ShowText() {
    TEdit* const previous = showingText;
    showingText = this;
    win32::SetText(Widget(), FText);
    showingText = previous;
}
