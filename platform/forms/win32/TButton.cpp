#include "TButton.h"

#include "Win32Views.h"

// A system push button: it clicks by the mouse and, with the focus, by
// Space; the dialog keys of the message loop click it by Enter and Return.
void TButton::CreateView() { SetWidget(win32::CreateChildView(*this, L"BUTTON", BS_PUSHBUTTON)); }

void TButton::ShowCaption() { win32::SetText(Widget(), FCaption); }
