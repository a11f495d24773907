#pragma once
// The view of a TForm; private to platform/forms.
#include "Win32Views.h"

class TForm;
struct TFont;

// A top-level window owned by the application's window (which holds the
// taskbar button), with the form's font for its controls and its ground
// colour as a brush.
class TFormWindow {
public:
    explicit TFormWindow(TForm& form);
    ~TFormWindow();
    TFormWindow(const TFormWindow&) = delete;
    TFormWindow& operator=(const TFormWindow&) = delete;

    HWND Handle() const { return FHandle; }
    HFONT Font() const { return FFont; }
    void SetFont(const TFont& font);
    HBRUSH Background() const { return FBackground; }
    void SetBackground(COLORREF color);

    // Whether the window has been shown before: the first showing takes the
    // start's show command.
    bool Shown() const { return FShown; }
    void SetShown() { FShown = true; }

    // The window procedure's work for this form.
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

private:
    TForm& FForm;
    HWND FHandle = nullptr;
    HFONT FFont = nullptr;
    HBRUSH FBackground = nullptr;
    HWND FLastFocus = nullptr;
    bool FShown = false;
};
