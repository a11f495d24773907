#include "TTimer.h"

#include <QTimer>

#include "Exceptions.h"
#include "TApplication.h"
#include "TestProbe.h"

TTimer::TTimer(TComponent* owner) : TComponent(owner), FTimer(std::make_unique<QTimer>()) {
    // The default coarse timer may fire up to 5 % early.
    FTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(FTimer.get(), &QTimer::timeout, FTimer.get(), [this] {
        // While an error report is open, ticks run nothing: reports must not
        // pile up above each other.
        if (Application != nullptr && Application->Reporting()) return;
        DispatchEvent(FOnTimer, this);
    });
    if (owner == nullptr || !owner->Loading()) UpdateTimer();
}

TTimer::~TTimer() = default;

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

bool TTimer::Armed() const { return FTimer->isActive(); }

void TTimer::RestartInterval() {
    if (FTimer->isActive()) FTimer->start(FInterval);
}

void TTimer::Loaded() { UpdateTimer(); }

void TTimer::UpdateTimer() {
    if (Owner() != nullptr && Owner()->Loading()) return;
    FTimer->stop();
    if (FInterval > 0 && FEnabled && FOnTimer) {
        if (!probe::TimersRefused()) FTimer->start(FInterval);
        // The timer stays enabled but delivers no ticks.
        if (!FTimer->isActive()) throw EOutOfResources(rtl::strings::SOutOfResources);
    }
}
