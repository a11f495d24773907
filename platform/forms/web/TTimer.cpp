/*
 * Runs the page's interval timer and keeps its answer to a start in FActive.
 */
#include "TTimer.h"

#include "TTimerView.h"
#include "WebViews.h"

bool TTimerView::Start(int interval) {
    FActive = growth_timer_start(Handle(), interval) != 0;
    return FActive;
}

void TTimerView::Stop() {
    growth_timer_stop(Handle());
    FActive = false;
}

// growth_timer_tick gets this number back and widens it for TTimer::TickArrived.
int TTimerView::Handle() const { return static_cast<int>(FTimer.Id()); }
