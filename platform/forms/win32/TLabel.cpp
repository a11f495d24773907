#include "TLabel.h"

#include <new>

#include "TWinControl.h"
#include "Win32Views.h"

// A system static text, read by screen readers as a label with its text.
void TLabel::CreateView() { SetWidget(win32::CreateChildView(*this, L"STATIC", SS_LEFT | SS_NOPREFIX)); }

void TLabel::ShowCaption() { win32::SetText(Widget(), FCaption); }

void TLabel::ShowFocusControl() {
    // The system names an edit box by the static text just before it among
    // its siblings.
    if (FFocusControl != nullptr && FFocusControl->Widget() != nullptr)
        SetWindowPos(Widget(), GetWindow(FFocusControl->Widget(), GW_HWNDPREV), 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TLabel::ShowAlignment() {
    const LONG_PTR style = GetWindowLongPtrW(Widget(), GWL_STYLE) & ~static_cast<LONG_PTR>(SS_TYPEMASK);
    SetWindowLongPtrW(Widget(), GWL_STYLE, style | (FAlignment == TAlignment::taRightJustify ? SS_RIGHT : SS_LEFT));
    InvalidateRect(Widget(), nullptr, TRUE);
}

void TLabel::MeasureCaption(int& width, int& height) const {
    // A memory device context, made once, measures as the screen's does
    // without asking the window system for the label's visible region.
    static const HDC dc = [] {
        const HDC made = CreateCompatibleDC(nullptr);
        if (made == nullptr) throw std::bad_alloc();  // the system's resources are exhausted
        return made;
    }();
    const HGDIOBJ previous = SelectObject(dc, win32::FontOf(*this));
    const std::wstring text = rtl::Widened(FCaption);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    width = win32::Unscaled(extent.cx);
    height = win32::Unscaled(metrics.tmHeight);
}
