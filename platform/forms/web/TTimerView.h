#pragma once
// The view of a TTimer; private to platform/forms.
class TTimer;

// The page's interval timer, identified by its timer's number. A browser
// runs an interval's callback only when the page's script is idle, and
// never twice for ticks that fell due while it was busy.
class TTimerView {
public:
    explicit TTimerView(TTimer& timer) : FTimer(timer) {}
    ~TTimerView() { Stop(); }
    TTimerView(const TTimerView&) = delete;
    TTimerView& operator=(const TTimerView&) = delete;

    // Ticks every interval milliseconds from now on (setting the timer again
    // starts a new interval); false when the page refuses it.
    bool Start(int interval);
    void Stop();
    bool Active() const { return FActive; }

private:
    int Handle() const;

    TTimer& FTimer;
    bool FActive = false;
};
