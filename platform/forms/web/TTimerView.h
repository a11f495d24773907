#pragma once
// The view of a TTimer; private to platform/forms.
class TTimer;

// The page's interval timer, identified by a number of its own. A browser
// runs an interval's callback only when the page's script is idle, and
// never twice for ticks that fell due while it was busy.
class TTimerView {
public:
    explicit TTimerView(TTimer& timer);
    ~TTimerView();
    TTimerView(const TTimerView&) = delete;
    TTimerView& operator=(const TTimerView&) = delete;

    // Ticks every interval milliseconds from now on (setting the timer again
    // starts a new interval); false when the page refuses it.
    bool Start(int interval);
    void Stop();
    bool Active() const { return FActive; }

    // The tick of the timer with this number, from the page.
    static void Tick(int handle);

private:
    TTimer& FTimer;
    int FHandle;
    bool FActive = false;
};
