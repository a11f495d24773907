/*
 * Turns a QTimer's timeouts into calls of TTimer::Tick.
 */
#include "TTimer.h"

#include "TTimerView.h"

TTimerView::TTimerView(TTimer& timer) {
    FTimer.setTimerType(Qt::PreciseTimer);
    // The lambda holds a reference, so timer must outlive this view.
    QObject::connect(&FTimer, &QTimer::timeout, &FTimer, [&timer] { timer.Tick(); });
}

bool TTimerView::Start(int interval) {
    FTimer.start(interval);
    return FTimer.isActive();
}
