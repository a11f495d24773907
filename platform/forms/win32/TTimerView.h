#pragma once
// The view of a TTimer; private to platform/forms.
class TTimer;

// A system timer on the layer's message window, identified by its timer's
// number. WM_TIMER is posted only when the message queue is otherwise
// empty, and never twice: ticks that fall due while the loop is busy
// collapse into one.
class TTimerView {
public:
    explicit TTimerView(TTimer& timer) : FTimer(timer) {}
    ~TTimerView() { Stop(); }
    TTimerView(const TTimerView&) = delete;
    TTimerView& operator=(const TTimerView&) = delete;

    // Ticks every interval milliseconds from now on (setting the timer again
    // starts a new interval); false when the system refuses it.
    bool Start(int interval);
    void Stop();
    bool Active() const { return FActive; }

private:
    TTimer& FTimer;
    bool FActive = false;
};
