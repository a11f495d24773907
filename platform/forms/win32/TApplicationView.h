#pragma once
// The window system's side of TApplication; private to platform/forms.
#include <vector>

#include "Win32Views.h"

// The application's own window: never seen itself, it holds the taskbar
// button, captioned with the application's title, and owns the forms, so
// that they have none of their own. The show command the program was
// started with is applied when the main form is first shown.
class TApplicationView {
public:
    explicit TApplicationView(const std::string& title);
    ~TApplicationView();
    TApplicationView(const TApplicationView&) = delete;
    TApplicationView& operator=(const TApplicationView&) = delete;

    HWND Window() const { return FWindow; }
    // How the main form is shown first: maximised when the start asked for
    // it, else normally (a minimised start minimises the application after).
    int MainFormShowCommand() const;
    bool StartsMinimized() const;
    // Minimises the application: its forms go with the taskbar button.
    void Minimize();
    // The application's window was minimised or restored: its visible forms
    // are hidden with it, and shown again, as owned windows go with their
    // owner.
    void Minimized();
    void Restored();

private:
    HWND FWindow = nullptr;
    std::vector<HWND> FHiddenForms;
    int FStartCommand = SW_SHOWNORMAL;
};
