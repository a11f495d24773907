#include "TEdit.h"

#include "WebViews.h"

// An <input>: its input event comes for the user's changes only (typing,
// deleting, cutting, pasting, undo, redo), never for the program's.
void TEdit::CreateView() { SetWidget(CreateWebView(TWebViewKind::Edit)); }

void TEdit::ShowText() { growth_view_set_text(Widget(), FText.c_str()); }
