#include "TTimer.h"

#include <map>

#include "Exceptions.h"
#include "TApplication.h"
#include "TTimerView.h"
#include "TestProbe.h"

namespace {

// The timers that exist, by their numbers.
std::map<std::uintptr_t, TTimer*>& LiveTimers() {
    static std::map<std::uintptr_t, TTimer*> timers;
    return timers;
}

std::uintptr_t nextId = 1;

}  // namespace

TTimer::TTimer(TComponent* owner) : TComponent(owner), FId(nextId++), FTimer(std::make_unique<TTimerView>(*this)) {
    LiveTimers()[FId] = this;
    try {
        if (owner == nullptr || !owner->Loading()) UpdateTimer();
    } catch (...) {
        // A refused timer: this one is not made after all.
        LiveTimers().erase(FId);
        throw;
    }
}

TTimer::~TTimer() { LiveTimers().erase(FId); }

void TTimer::TickArrived(std::uintptr_t id) {
    const auto found = LiveTimers().find(id);
    if (found != LiveTimers().end() && found->second->Armed()) found->second->Tick();
}

void TTimer::SetInterval(int interval) {
    if (interval == FInterval) return;
    FInterval = interval;
    UpdateTimer();
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled == FEnabled) return;
    FEnabled = enabled;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
    FOnTimer = std::move(handler);
    UpdateTimer();
}

bool TTimer::Armed() const { return FTimer->Active(); }

void TTimer::RestartInterval() {
    if (FTimer->Active()) FTimer->Start(FInterval);
}

void TTimer::Loaded() { UpdateTimer(); }

void TTimer::Tick() {
    // While an error report is open, ticks run nothing: reports must not
    // pile up above each other.
    if (Application != nullptr && Application->Reporting()) return;
    DispatchEvent(FOnTimer, this, "OnTimer");
}

void TTimer::UpdateTimer() {
    if (Owner() != nullptr && Owner()->Loading()) return;
    FTimer->Stop();
    if (FInterval > 0 && FEnabled && FOnTimer) {
        // The timer stays enabled but delivers no ticks.
        if (probe::TimersRefused() || !FTimer->Start(FInterval)) throw EOutOfResources(rtl::strings::SOutOfResources);
    }
}
