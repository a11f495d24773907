#include "TTimer.h"

#include <map>

#include "TTimerView.h"
#include "WebViews.h"

namespace {

// The views by their numbers: a tick that arrives after its timer has gone
// finds nothing.
std::map<int, TTimerView*>& Views() {
    static std::map<int, TTimerView*> views;
    return views;
}

int nextHandle = 1;

}  // namespace

TTimerView::TTimerView(TTimer& timer) : FTimer(timer), FHandle(nextHandle++) { Views()[FHandle] = this; }

TTimerView::~TTimerView() {
    Stop();
    Views().erase(FHandle);
}

bool TTimerView::Start(int interval) {
    FActive = growth_timer_start(FHandle, interval) != 0;
    return FActive;
}

void TTimerView::Stop() {
    growth_timer_stop(FHandle);
    FActive = false;
}

void TTimerView::Tick(int handle) {
    const auto found = Views().find(handle);
    if (found != Views().end() && found->second->FActive) found->second->FTimer.Tick();
}
