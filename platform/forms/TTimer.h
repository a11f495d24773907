#pragma once
#include <cstdint>
#include <memory>

#include "TComponent.h"
#include "TNotifyEvent.h"

class TTimerView;

// Fires OnTimer every Interval milliseconds while enabled and armed. It is
// armed as soon as it is enabled with a handler and a positive interval
// (after design loading, when it is loaded from a design). Enabling an
// enabled timer does nothing, so the rhythm of a running timer never shifts;
// enabling a disabled one starts a new interval. Ticks that fall due while
// the event loop is busy collapse into one. When the window system refuses
// a timer, arming raises EOutOfResources and the timer stays enabled without
// ticks; enabling it again after disabling tries anew. Ticks that fall due
// while an error report is open run nothing, and once the report is closed
// the next tick comes one full interval later, so that the user can reach
// the window between two reports of a cause that persists.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    int Interval() const { return FInterval; }
    void SetInterval(int interval);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);
    TNotifyEvent OnTimer() const { return FOnTimer; }
    void SetOnTimer(TNotifyEvent handler);

    // True while the window system delivers ticks.
    bool Armed() const;
    // An armed timer starts a new interval from now.
    void RestartInterval();

    // The number the window system knows this timer by: never 0, never
    // used twice in a run.
    std::uintptr_t Id() const { return FId; }
    // The window system's tick for the timer with this number. A tick
    // already taken from the system's queue can arrive after its timer was
    // stopped or freed: it runs nothing.
    static void TickArrived(std::uintptr_t id);

    // Arms the timer once the design is loaded.
    void Loaded() override;

private:
    friend class TTimerView;
    void UpdateTimer();
    // Called at every tick of an armed timer.
    void Tick();

    // The port's side: the window system's timer, ticking every Interval
    // milliseconds from Start until Stop; Start is false when the system
    // refuses it.
    std::uintptr_t FId;
    std::unique_ptr<TTimerView> FTimer;
    int FInterval = 1000;
    bool FEnabled = true;
    TNotifyEvent FOnTimer;
};
