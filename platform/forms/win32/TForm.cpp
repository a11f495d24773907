#include "TForm.h"

#include <cwchar>

#include "FormatSettings.h"
#include "TApplication.h"
#include "TApplicationView.h"
#include "TFormWindow.h"

namespace {

// Sets the font of every control placed on control, directly or through
// other controls.
void SetFontOfControls(const TWinControl& control, HFONT font) {
    for (int i = 0; i < control.ControlCount(); ++i) {
        TControl* child = control.Controls(i);
        if (child->Widget() != nullptr) SendMessageW(child->Widget(), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        if (auto* win = dynamic_cast<TWinControl*>(child)) SetFontOfControls(*win, font);
    }
}

// Places every control on control again at its bounds, at the screen's
// present density.
void PlaceControls(const TWinControl& control) {
    for (int i = 0; i < control.ControlCount(); ++i) {
        TControl* child = control.Controls(i);
        child->SetBounds(child->Left(), child->Top(), child->Width(), child->Height());
        if (auto* win = dynamic_cast<TWinControl*>(child)) PlaceControls(*win);
    }
}

bool IsWithin(HWND window, HWND ancestor) { return window != nullptr && (window == ancestor || IsChild(ancestor, window)); }

}  // namespace

namespace win32 {

LRESULT CALLBACK FormProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return CatchPoint([&]() -> LRESULT {
        auto* form = dynamic_cast<TForm*>(ControlOf(window));
        if (form == nullptr || form->Window() == nullptr) return DefWindowProcW(window, message, wParam, lParam);
        return form->Window()->Handle(message, wParam, lParam);
    });
}

}  // namespace win32

TFormWindow::TFormWindow(TForm& form) : FForm(form) {
    win32::RegisterViewClasses();
    const HWND owner = Application != nullptr && Application->View() != nullptr ? Application->View()->Window() : nullptr;
    FHandle = CreateWindowExW(WS_EX_CONTROLPARENT, win32::kFormClass, L"",
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (FHandle == nullptr) throw std::bad_alloc();
    SetWindowLongPtrW(FHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&form));
}

TFormWindow::~TFormWindow() {
    if (FFont != nullptr) DeleteObject(FFont);
    if (FBackground != nullptr) DeleteObject(FBackground);
}

void TFormWindow::SetFont(const TFont& font) {
    const HFONT previous = FFont;
    // A negative height is the character height in pixels, as the design
    // gives it; GDI reads it the same way.
    FFont = CreateFontW(win32::Scaled(font.Height), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                        rtl::Widened(font.Name).c_str());
    SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(FFont), FALSE);
    SetFontOfControls(FForm, FFont);
    if (previous != nullptr) DeleteObject(previous);
}

void TFormWindow::SetBackground(COLORREF color) {
    const HBRUSH previous = FBackground;
    FBackground = CreateSolidBrush(color);
    RedrawWindow(FHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    if (previous != nullptr) DeleteObject(previous);
}

LRESULT TFormWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (LRESULT result = 0; win32::HandleChildMessage(FHandle, message, wParam, lParam, result) ||
                            win32::HandleSessionEnd(message, wParam, result))
        return result;
    switch (message) {
        case WM_ERASEBKGND: {
            RECT client;
            GetClientRect(FHandle, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, FBackground);
            return 1;
        }
        case WM_CLOSE:
            // The main form stays on screen until the loop has ended and the
            // form is freed; any other form is hidden.
            if (!FForm.WindowClosed()) ShowWindow(FHandle, SW_HIDE);
            return 0;
        case WM_ACTIVATE:
            // As the dialog manager does: the focus leaves with the window and
            // comes back to the same control; the first time to the first
            // control in the tab order.
            if (LOWORD(wParam) == WA_INACTIVE) {
                if (IsWithin(GetFocus(), FHandle)) FLastFocus = GetFocus();
            } else if (HIWORD(wParam) == 0) {
                if (FLastFocus != nullptr && IsWindow(FLastFocus) && IsChild(FHandle, FLastFocus))
                    SetFocus(FLastFocus);
                else
                    FForm.SelectFirst();
            }
            return 0;
        case WM_SYSCOMMAND:
            // The main form minimises into the application's taskbar button.
            if ((wParam & 0xFFF0) == SC_MINIMIZE && Application != nullptr && Application->MainForm() == &FForm) {
                Application->View()->Minimize();
                return 0;
            }
            break;
        case WM_SETTINGCHANGE:
            // The user changed the regional settings: numbers are read with
            // the new decimal separator from now on.
            if (lParam != 0 && std::wcscmp(reinterpret_cast<const wchar_t*>(lParam), L"intl") == 0)
                rtl::ReloadFormatSettings();
            break;
        case WM_DPICHANGED: {
            // Moved to a screen of another density (or the user changed its
            // scale): the designed pixels are scaled anew, type included, and
            // the window takes the rectangle the system suggests.
            win32::SetScreenDpi(HIWORD(wParam));
            FForm.SetFont(FForm.Font());
            PlaceControls(FForm);
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(FHandle, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_SYSCOLORCHANGE:
        case WM_THEMECHANGED:
            FForm.ApplyColors();
            break;
        default:
            break;
    }
    return DefWindowProcW(FHandle, message, wParam, lParam);
}

TForm::TForm(TComponent* owner) : TWinControl(owner), FColor(clBtnFace) {
    FWindow = new TFormWindow(*this);
    SetWidget(FWindow->Handle());
    SetFont(FFont);
    SetColor(FColor);
}

TForm::~TForm() {
    // The controls' views go after this, and their last messages to this
    // window must no longer find the form.
    SetWindowLongPtrW(Widget(), GWLP_USERDATA, 0);
    delete FWindow;
    FWindow = nullptr;
}

HWND TForm::ClientWidget() const { return Widget(); }

void TForm::ShowCaption() { win32::SetText(Widget(), FCaption); }

void TForm::ShowFont() { FWindow->SetFont(FFont); }

void TForm::ApplyColors() { FWindow->SetBackground(win32::ToColorRef(FColor)); }

void TForm::UpdateWidgetGeometry() {
    // The place is the window system's; Width and Height are the window's
    // rectangle, frame and title bar included, as Windows counts it.
    SetWindowPos(Widget(), nullptr, 0, 0, win32::Scaled(Width()), win32::Scaled(Height()),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int TForm::ClientWidth() const {
    RECT client;
    GetClientRect(Widget(), &client);
    return win32::Unscaled(client.right);
}

int TForm::ClientHeight() const {
    RECT client;
    GetClientRect(Widget(), &client);
    return win32::Unscaled(client.bottom);
}

void TForm::Show() {
    if (!FWindow->Shown()) {
        FWindow->SetShown();
        const bool main = Application != nullptr && Application->MainForm() == this;
        ShowWindow(Widget(), main ? Application->View()->MainFormShowCommand() : SW_SHOWNORMAL);
    } else {
        ShowWindow(Widget(), SW_SHOW);
    }
    if (!IsWithin(GetFocus(), Widget())) SelectFirst();
}

void TForm::Hide() { ShowWindow(Widget(), SW_HIDE); }

void TForm::Close() { SendMessageW(Widget(), WM_CLOSE, 0, 0); }
