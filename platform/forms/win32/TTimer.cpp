#include "TTimer.h"

#include <set>

#include "TTimerView.h"
#include "Win32Views.h"

namespace {

// The views with a timer set: a tick already taken from the queue may
// arrive after its timer was killed and its view freed.
std::set<const TTimerView*>& ActiveViews() {
    static std::set<const TTimerView*> views;
    return views;
}

}  // namespace

bool TTimerView::Start(int interval) {
    const bool set =
        SetTimer(win32::MessageWindow(), reinterpret_cast<UINT_PTR>(this), static_cast<UINT>(interval), nullptr) != 0;
    if (set) ActiveViews().insert(this); else ActiveViews().erase(this);
    return set;
}

void TTimerView::Stop() {
    if (ActiveViews().erase(this) != 0) KillTimer(win32::MessageWindow(), reinterpret_cast<UINT_PTR>(this));
}

bool TTimerView::Active() const { return ActiveViews().count(this) != 0; }

void TTimerView::Tick(unsigned long long id) {
    auto* view = reinterpret_cast<TTimerView*>(static_cast<UINT_PTR>(id));
    if (ActiveViews().count(view) != 0) view->FTimer.Tick();
}

namespace win32 {

LRESULT CALLBACK MessageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return CatchPoint([&]() -> LRESULT {
        if (message == WM_TIMER) {
            TTimerView::Tick(wParam);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    });
}

}  // namespace win32
