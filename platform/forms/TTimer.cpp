#include "TTimer.h"

#include <QTimer>

TTimer::TTimer(TComponent* owner) : TComponent(owner), FTimer(std::make_unique<QTimer>()) {
    // The default coarse timer may fire up to 5 % early.
    FTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(FTimer.get(), &QTimer::timeout, FTimer.get(), [this] { DispatchEvent(FOnTimer, this); });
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

void TTimer::Loaded() { UpdateTimer(); }

void TTimer::UpdateTimer() {
    if (Owner() != nullptr && Owner()->Loading()) return;
    FTimer->stop();
    if (FInterval > 0 && FEnabled && FOnTimer) FTimer->start(FInterval);
}
