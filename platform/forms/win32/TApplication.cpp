#include "TApplication.h"

#include "TApplicationView.h"
#include "TButton.h"
#include "TForm.h"

namespace win32 {

LRESULT CALLBACK ApplicationProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return CatchPoint([&]() -> LRESULT {
        if (LRESULT result = 0; HandleSessionEnd(message, wParam, result)) return result;
        switch (message) {
            case WM_ACTIVATE:
                // Activating the taskbar button activates the main form.
                if (LOWORD(wParam) != WA_INACTIVE && Application != nullptr && Application->MainForm() != nullptr &&
                    IsWindowVisible(Application->MainForm()->Widget()) && !IsIconic(window))
                    SetActiveWindow(Application->MainForm()->Widget());
                return 0;
            case WM_SIZE:
                if (Application != nullptr && Application->View() != nullptr) {
                    if (wParam == SIZE_MINIMIZED) Application->View()->Minimized();
                    if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) Application->View()->Restored();
                }
                return 0;
            case WM_CLOSE:
                // Closing from the taskbar closes the main form.
                if (Application != nullptr && Application->MainForm() != nullptr) Application->MainForm()->Close();
                return 0;
            default:
                return DefWindowProcW(window, message, wParam, lParam);
        }
    });
}

}  // namespace win32

namespace {

// Enter and Return click the focused button, as Space does; true when the
// message was such a key.
bool ClickedByEnter(const MSG& message) {
    if (message.message != WM_KEYDOWN || message.wParam != VK_RETURN) return false;
    if ((message.lParam & (1 << 30)) != 0) return false;  // auto-repeat
    if (GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
    auto* button = dynamic_cast<TButton*>(win32::ControlOf(GetFocus()));
    if (button == nullptr) return false;
    button->Click();
    return true;
}

// The dialog keys (Tab, Shift+Tab, the arrows, Space on buttons, Alt with a
// mnemonic) within the form that has the message.
bool IsDialogKey(MSG& message) {
    const HWND root = GetAncestor(message.hwnd, GA_ROOT);
    return root != nullptr && dynamic_cast<TForm*>(win32::ControlOf(root)) != nullptr && IsDialogMessageW(root, &message);
}

}  // namespace

TApplicationView::TApplicationView(const std::string& title) {
    win32::RegisterViewClasses();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    if ((startup.dwFlags & STARTF_USESHOWWINDOW) != 0) FStartCommand = startup.wShowWindow;
    // Without a size of its own nothing of it shows but the taskbar button.
    const int x = GetSystemMetrics(SM_CXSCREEN) / 2, y = GetSystemMetrics(SM_CYSCREEN) / 2;
    FWindow = CreateWindowExW(0, win32::kApplicationClass, rtl::Widened(title).c_str(),
                              WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPSIBLINGS, x, y, 0, 0, nullptr,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
}

TApplicationView::~TApplicationView() {
    if (FWindow != nullptr) DestroyWindow(FWindow);
}

int TApplicationView::MainFormShowCommand() const {
    return FStartCommand == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
}

bool TApplicationView::StartsMinimized() const {
    return FStartCommand == SW_SHOWMINIMIZED || FStartCommand == SW_MINIMIZE || FStartCommand == SW_SHOWMINNOACTIVE ||
           FStartCommand == SW_FORCEMINIMIZE;
}

void TApplicationView::Minimize() { ShowWindow(FWindow, SW_MINIMIZE); }

void TApplicationView::Minimized() {
    if (Application == nullptr) return;
    for (int i = 0; i < Application->ComponentCount(); ++i)
        if (auto* form = dynamic_cast<TForm*>(Application->Components(i)); form != nullptr && IsWindowVisible(form->Widget())) {
            FHiddenForms.push_back(form->Widget());
            ShowWindow(form->Widget(), SW_HIDE);
        }
}

void TApplicationView::Restored() {
    for (HWND form : FHiddenForms)
        if (IsWindow(form)) ShowWindow(form, SW_SHOW);
    FHiddenForms.clear();
    if (Application != nullptr && Application->MainForm() != nullptr && IsWindowVisible(Application->MainForm()->Widget()))
        SetActiveWindow(Application->MainForm()->Widget());
}

void TApplicationViewDeleter::operator()(TApplicationView* view) const { delete view; }

std::unique_ptr<TApplicationView, TApplicationViewDeleter> TApplication::MakeView(const char* /*programName*/,
                                                                                  const std::string& /*desktopId*/) {
    // Lengths in the designed pixels are scaled to the screen's density.
    const HDC screen = GetDC(nullptr);
    win32::SetScreenDpi(GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    return std::unique_ptr<TApplicationView, TApplicationViewDeleter>(new TApplicationView(FTitle));
}

void TApplication::WatchForTheEnd() {
    // The end of the session reaches every top-level window of the program
    // as WM_QUERYENDSESSION and WM_ENDSESSION; the window procedures answer.
}

void TApplication::ShowMainForm() {
    ShowWindow(FView->Window(), SW_SHOWNOACTIVATE);
    FMainForm->Show();
    if (FView->StartsMinimized()) FView->Minimize();
}

void TApplication::RunEventLoop() {
    MSG message;
    while (!FTerminated && GetMessageW(&message, nullptr, 0, 0) > 0) {
        // The last catch point: whatever escapes a window procedure's own.
        try {
            if (ClickedByEnter(message) || IsDialogKey(message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        } catch (...) {
            ReportCurrentException(this);
        }
    }
}

void TApplication::EndEventLoop() { PostQuitMessage(0); }

void TApplication::ShowMessageBox(const std::string& text, const std::string& caption, int flags) {
    const HWND previouslyActive = GetActiveWindow();
    HWND owner = (flags & MB_TASKMODAL) != 0 ? nullptr : previouslyActive;
    // With none of the program's windows active the box still belongs to
    // the program: it is owned by the main form.
    if (owner == nullptr && (flags & MB_TASKMODAL) == 0 && FMainForm != nullptr && IsWindowVisible(FMainForm->Widget()))
        owner = FMainForm->Widget();
    MessageBoxW(owner, rtl::Widened(text).c_str(), rtl::Widened(caption).c_str(),
                static_cast<UINT>(MB_OK | (flags & (MB_ICONERROR | MB_TASKMODAL))));
}
