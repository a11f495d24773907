#pragma once
// What the Win32 views share; private to platform/forms.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// The layer has functions and constants of these names, with the same meaning.
#undef RGB
#undef GetRValue
#undef GetGValue
#undef GetBValue
#undef MessageBox
#undef MB_OK
#undef MB_ICONERROR
#undef MB_TASKMODAL
#undef IDOK

#include <string>

#include "TColor.h"
#include "TNotifyEvent.h"
#include "TSystemColors.h"
#include "WideText.h"

class TControl;
class TForm;

namespace win32 {

// The window classes of the layer's own views.
inline constexpr const wchar_t* kApplicationClass = L"GrowthApplication";
inline constexpr const wchar_t* kFormClass = L"GrowthForm";
inline constexpr const wchar_t* kPanelClass = L"GrowthPanel";
inline constexpr const wchar_t* kImageClass = L"GrowthImage";
inline constexpr const wchar_t* kMessageClass = L"GrowthMessages";
inline constexpr const wchar_t* kParkingClass = L"GrowthParking";

// Registers the classes once; every view is made after this.
void RegisterViewClasses();

// A message-only window that holds the views of controls not yet placed on
// a parent: a child window needs a parent from the start.
HWND ParkingWindow();
// A message-only window: timers tick there.
HWND MessageWindow();

// The control whose view this is, or null for a window that is not ours.
TControl* ControlOf(HWND view);
// Makes a child view for control: hidden, on the parking window, knowing its control.
HWND CreateChildView(TControl& control, const wchar_t* windowClass, DWORD style, DWORD extendedStyle = 0);

// The form a control is placed on, directly or through other controls.
TForm* FormOf(const TControl& control);
// The font of that form, or the system's when there is none yet.
HFONT FontOf(const TControl& control);

// A colour as GDI takes it: a system colour resolved against the desktop's theme.
inline COLORREF ToColorRef(TColor color) {
    // TColor and COLORREF share the layout 0x00BBGGRR.
    return IsSystemColor(color) ? GetSysColor(color & 0xFF) : static_cast<COLORREF>(color);
}

// The designed pixels on this screen: 96 dots per inch is the design's
// scale; other densities multiply every length by dpi / 96.
int ScreenDpi();
void SetScreenDpi(int dpi);
inline int Scaled(int designed) { return MulDiv(designed, ScreenDpi(), 96); }
inline int Unscaled(int device) { return MulDiv(device, 96, ScreenDpi()); }

// The messages a parent view handles for its children: commands from
// buttons and edit boxes, the colours of static texts. True when handled.
bool HandleChildMessage(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

// The end of the desktop session, as every top-level window of the program
// hears of it: the program agrees and, when the session does end, ends in
// order at once. True when handled.
bool HandleSessionEnd(UINT message, WPARAM wParam, LRESULT& result);

// Runs a window procedure's body as a catch point: whatever it throws is
// reported, and the message counts as handled with result 0. No exception
// ever travels back into the system's code.
template <class Body>
LRESULT CatchPoint(Body body) noexcept;

// Window text in and out.
void SetText(HWND window, const std::string& text);
std::string TextOf(HWND window);

}  // namespace win32

class TEdit;

// The edit box's side of the system's notifications.
struct TEditView {
    // The view's text changed: by the user, unless the program is showing
    // a text of its own.
    static void TextChanged(TEdit& edit);
};

template <class Body>
LRESULT win32::CatchPoint(Body body) noexcept {
    try {
        return body();
    } catch (...) {
        ReportCurrentException(nullptr);
        return 0;
    }
}
