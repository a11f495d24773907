/*
 * Creates the windows behind the controls and brings the system's messages back to them. A child
 * view starts hidden on the parking window with its control's address in its user data; ControlOf
 * reads that address back, and HandleChildMessage uses it to turn what a parent window receives
 * into clicks, text changes and colours. Fonts and ground brushes come from the form found by
 * walking up the parents. Window classes, the parking window and the message window are made at
 * first use and kept.
 */
#include "Win32Views.h"

#include <new>

#include "TApplication.h"
#include "TButton.h"
#include "TEdit.h"
#include "TForm.h"
#include "TFormWindow.h"
#include "TWinControl.h"

namespace win32 {

namespace {

int screenDpi = 96;

// Edit boxes send their notifications to the parent they were made on,
// whichever parent they have later: the parking window passes them on.
LRESULT CALLBACK ParkingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return CatchPoint([&]() -> LRESULT {
        if (LRESULT result = 0; HandleChildMessage(window, message, wParam, lParam, result)) return result;
        return DefWindowProcW(window, message, wParam, lParam);
    });
}

}  // namespace

int ScreenDpi() { return screenDpi; }
// A density of zero or less falls back to 96, at which images are painted pixel for pixel.
void SetScreenDpi(int dpi) { screenDpi = dpi > 0 ? dpi : 96; }

LRESULT CALLBACK FormProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK PanelProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ImageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ApplicationProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK MessageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void RegisterViewClasses() {
    // The static's initialiser runs on the first call only, so whatever creates a window can call
    // this first at no cost.
    static const bool registered = [] {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        // Each image is loaded once, at the sizes the system shows, so that
        // registering a class makes no copy of its own.
        const auto icon = [&](int width, int height) {
            return static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(width),
                                                 GetSystemMetrics(height), LR_DEFAULTCOLOR));
        };
        const HICON large = icon(SM_CXICON, SM_CYICON), small = icon(SM_CXSMICON, SM_CYSMICON);
        const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
        auto add = [&](const wchar_t* name, WNDPROC procedure, HBRUSH background, bool withIcon) {
            WNDCLASSEXW windowClass{};
            windowClass.cbSize = sizeof windowClass;
            windowClass.lpfnWndProc = procedure;
            windowClass.hInstance = instance;
            windowClass.hCursor = arrow;
            windowClass.hbrBackground = background;
            windowClass.hIcon = withIcon ? large : nullptr;
            windowClass.hIconSm = withIcon ? small : nullptr;
            windowClass.lpszClassName = name;
            RegisterClassExW(&windowClass);
        };
        add(kApplicationClass, ApplicationProcedure, nullptr, true);
        add(kFormClass, FormProcedure, nullptr, true);
        // A system colour stands in for a brush as its index plus one, so that index 0 is not
        // taken for no brush. The classes given none are not erased by the system: forms and
        // images handle WM_ERASEBKGND themselves.
        add(kPanelClass, PanelProcedure, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), false);
        add(kImageClass, ImageProcedure, nullptr, false);
        add(kMessageClass, MessageProcedure, nullptr, false);
        add(kParkingClass, ParkingProcedure, nullptr, false);
        return true;
    }();
    (void)registered;
}

HWND ParkingWindow() {
    // A message-only window: never shown, it needs nothing of the display.
    static const HWND parking = [] {
        // The class must exist before a window of it can be created.
        RegisterViewClasses();
        return CreateWindowExW(0, kParkingClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                               nullptr);
    }();
    return parking;
}

HWND MessageWindow() {
    static const HWND messages = [] {
        RegisterViewClasses();
        return CreateWindowExW(0, kMessageClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                               nullptr);
    }();
    return messages;
}

TControl* ControlOf(HWND view) {
    if (view == nullptr) return nullptr;
    DWORD process = 0;
    GetWindowThreadProcessId(view, &process);
    // User data is a control's address only in windows of this process; in another's it would be a
    // meaningless number. A view whose user data was cleared on destruction gives null here, so
    // callers must check.
    if (process != GetCurrentProcessId()) return nullptr;
    return reinterpret_cast<TControl*>(GetWindowLongPtrW(view, GWLP_USERDATA));
}

HWND CreateChildView(TControl& control, const wchar_t* windowClass, DWORD style, DWORD extendedStyle) {
    RegisterViewClasses();
    // A child window needs a parent from the start, and the control may have none yet. Without
    // WS_VISIBLE and with no size, the view stays unseen until the control's parent, bounds and
    // visibility are applied.
    HWND view = CreateWindowExW(extendedStyle, windowClass, L"", WS_CHILD | style, 0, 0, 0, 0, ParkingWindow(), nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    // The system refuses windows when its resources are exhausted.
    if (view == nullptr) throw std::bad_alloc();
    // Messages sent during creation come before this line, so ControlOf finds no control for them.
    SetWindowLongPtrW(view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&control));
    return view;
}

TForm* FormOf(const TControl& control) {
    // The walk starts at the control itself, so a form yields itself; a control not yet placed on
    // a form yields null.
    for (const TControl* at = &control; at != nullptr; at = at->Parent())
        if (auto* form = dynamic_cast<const TForm*>(at)) return const_cast<TForm*>(form);
    return nullptr;
}

HFONT FontOf(const TControl& control) {
    // The font stays the form window's, which deletes it when the font changes: callers must
    // neither delete nor keep it. Off a form, the system's stock font serves.
    if (TForm* form = FormOf(control); form != nullptr && form->Window() != nullptr) return form->Window()->Font();
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

bool HandleChildMessage(HWND /*parent*/, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_COMMAND: {
            TControl* control = ControlOf(reinterpret_cast<HWND>(lParam));
            // Menu and accelerator commands carry no window in lParam, so they end here and go on
            // to the caller's default handling, as do notifications not matched below.
            if (control == nullptr) return false;
            const WORD code = HIWORD(wParam);
            if (auto* button = dynamic_cast<TButton*>(control); button != nullptr && code == BN_CLICKED) {
                button->Click();
                result = 0;
                return true;
            }
            if (auto* edit = dynamic_cast<TEdit*>(control); edit != nullptr && code == EN_CHANGE) {
                // EN_CHANGE also comes when the program sets the text; TextChanged drops those.
                TEditView::TextChanged(*edit);
                result = 0;
                return true;
            }
            return false;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: {
            // Static texts and buttons stand on the form's ground, in its font's colour.
            TControl* control = ControlOf(reinterpret_cast<HWND>(lParam));
            TForm* form = control != nullptr ? FormOf(*control) : nullptr;
            // The form's window is gone while the form is being destroyed, and its brush with it.
            if (form == nullptr || form->Window() == nullptr) return false;
            const HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, ToColorRef(form->Font().Color));
            SetBkColor(dc, ToColorRef(form->Color()));
            // The system paints the ground with the returned brush but does not free it; the
            // form's window still owns it.
            result = reinterpret_cast<LRESULT>(form->Window()->Background());
            return true;
        }
        default:
            return false;
    }
}

bool HandleSessionEnd(UINT message, WPARAM wParam, LRESULT& result) {
    switch (message) {
        case WM_QUERYENDSESSION:
            result = TRUE;  // nothing to save: the session may end
            return true;
        case WM_ENDSESSION:
            // A zero wParam means that the session is not ending after all, so the application
            // runs on.
            if (wParam != FALSE && Application != nullptr) Application->EndSession();
            result = 0;
            return true;
        default:
            return false;
    }
}

void SetText(HWND window, const std::string& text) { SetWindowTextW(window, rtl::Widened(text).c_str()); }

std::string TextOf(HWND window) {
    // One more than the length leaves room for the terminating null: for "abc" the buffer holds 4,
    // GetWindowTextW returns 3, and the text is cut to 3. The reported length may exceed the real
    // one, so the copied count decides; an empty or failed read gives an empty string.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    const int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    return rtl::Narrowed(text);
}

}  // namespace win32
