#include "TControl.h"

#include "TWinControl.h"
#include "Win32Views.h"

void TControl::SetWidget(HWND widget) { FWidget = widget; }

void TControl::DestroyWidget() {
    if (FWidget == nullptr) return;
    SetWindowLongPtrW(FWidget, GWLP_USERDATA, 0);
    DestroyWindow(FWidget);
}

void TControl::UpdateWidgetParent() {
    ::SetParent(FWidget, FParent != nullptr ? FParent->ClientWidget() : win32::ParkingWindow());
    SendMessageW(FWidget, WM_SETFONT, reinterpret_cast<WPARAM>(win32::FontOf(*this)), FALSE);
}

void TControl::UpdateWidgetGeometry() {
    if (FWidget == nullptr) return;
    const int left = win32::Scaled(FLeft), top = win32::Scaled(FTop), width = win32::Scaled(FWidth),
              height = win32::Scaled(FHeight);
    // A label given a caption of the same width stays where it is: moving a
    // window to its own place is still a call into the window system.
    if (RECT now; GetWindowRect(FWidget, &now)) {
        POINT origin{now.left, now.top};
        ScreenToClient(GetParent(FWidget), &origin);
        if (origin.x == left && origin.y == top && now.right - now.left == width && now.bottom - now.top == height)
            return;
    }
    // The view is painted anew in its new place: the system's copy of the
    // old contents would keep a right-justified label's old text beside the
    // new one ("9" becoming "10" would show "00").
    SetWindowPos(FWidget, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
}

void TControl::UpdateWidgetVisibility() { ShowWindow(FWidget, FVisible && FParent != nullptr ? SW_SHOWNA : SW_HIDE); }

void TControl::UpdateWidgetNames() {
    // Screen readers name a standard control by its own text or by the label
    // before it. The views that paint themselves carry their name as their
    // window text, which the system's accessibility proxy reads as the name.
    wchar_t windowClass[32];
    GetClassNameW(FWidget, windowClass, 32);
    if (lstrcmpW(windowClass, win32::kImageClass) == 0 || lstrcmpW(windowClass, win32::kPanelClass) == 0)
        win32::SetText(FWidget, FAccessibleName);
}
