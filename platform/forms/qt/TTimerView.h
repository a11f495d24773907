#pragma once
// The view of a TTimer; private to platform/forms.
#include <QTimer>

class TTimer;

// A precise QTimer: the default coarse one may fire up to 5 % early.
class TTimerView {
public:
    explicit TTimerView(TTimer& timer);

    // Ticks every interval milliseconds from now on; false when refused.
    bool Start(int interval);
    void Stop() { FTimer.stop(); }
    bool Active() const { return FTimer.isActive(); }

private:
    QTimer FTimer;
};
