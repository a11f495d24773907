#include "TPanel.h"

#include "Win32Views.h"

namespace win32 {

LRESULT CALLBACK PanelProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return CatchPoint([&]() -> LRESULT {
        if (LRESULT result = 0; HandleChildMessage(window, message, wParam, lParam, result)) return result;
        return DefWindowProcW(window, message, wParam, lParam);
    });
}

}  // namespace win32

// A window of its own that clips the controls placed on it; the dialog
// keys go into it. With bsSingle the system's client edge, 2 pixels sunken,
// surrounds its client area.
void TPanel::CreateView() {
    SetWidget(win32::CreateChildView(*this, win32::kPanelClass, WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT));
    FClient = Widget();
}

void TPanel::ShowBorderStyle() {
    const LONG_PTR style = GetWindowLongPtrW(Widget(), GWL_EXSTYLE);
    SetWindowLongPtrW(Widget(), GWL_EXSTYLE,
                      FBorderStyle == TBorderStyle::bsSingle ? style | WS_EX_CLIENTEDGE
                                                             : style & ~static_cast<LONG_PTR>(WS_EX_CLIENTEDGE));
    SetWindowPos(Widget(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TPanel::UpdateWidgetGeometry() { TWinControl::UpdateWidgetGeometry(); }
