/*
 * Puts tab stops, focus and tab order into the system windows themselves, where the dialog keys
 * read them as styles and z-order.
 */
#include "TWinControl.h"

#include "Win32Views.h"

void TWinControl::ApplyFocusPolicy() {
    if (Widget() == nullptr) return;
    const LONG_PTR style = GetWindowLongPtrW(Widget(), GWL_STYLE);
    SetWindowLongPtrW(Widget(), GWL_STYLE, FTabStop ? style | WS_TABSTOP : style & ~static_cast<LONG_PTR>(WS_TABSTOP));
}

bool TWinControl::Focused() const { return Widget() != nullptr && GetFocus() == Widget(); }

void TWinControl::SetFocus() {
    if (Widget() != nullptr) ::SetFocus(Widget());
}

void TWinControl::ChainViews(const std::vector<TWinControl*>& chain) {
    // The dialog keys go through sibling windows in their z-order.
    HWND previous = HWND_TOP;
    // Each control goes just behind the one before: for A, B, C, A goes on top, B under A, C under
    // B.
    for (TWinControl* control : chain) {
        SetWindowPos(control->Widget(), previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = control->Widget();
    }
}
