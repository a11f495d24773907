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
    if (FWidget != nullptr)
        MoveWindow(FWidget, win32::Scaled(FLeft), win32::Scaled(FTop), win32::Scaled(FWidth), win32::Scaled(FHeight), TRUE);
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
