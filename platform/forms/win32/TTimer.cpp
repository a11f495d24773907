/*
 * Runs timers as WM_TIMER messages on the shared message window: Start sets one under its timer's
 * number, and the window procedure hands that number back when the tick arrives.
 */
#include "TTimer.h"

#include "TTimerView.h"
#include "Win32Views.h"

bool TTimerView::Start(int interval) {
    // Without a callback, ticks come through the message loop.
    FActive = SetTimer(win32::MessageWindow(), FTimer.Id(), static_cast<UINT>(interval), nullptr) != 0;
    return FActive;
}

void TTimerView::Stop() {
    if (FActive) KillTimer(win32::MessageWindow(), FTimer.Id());
    FActive = false;
}

namespace win32 {

LRESULT CALLBACK MessageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return CatchPoint([&]() -> LRESULT {
        if (message == WM_TIMER) {
            TTimer::TickArrived(wParam);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    });
}

}  // namespace win32
