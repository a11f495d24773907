#pragma once
#include <string>

// Hooks that only tests can reach: a test injects a library (or links code)
// that exports these C functions, or on the page puts functions of these
// names into globalThis.growthProbes before the page's script runs (the
// allocation probe there answers true to refuse the memory); the program
// itself never defines them, and no argument or setting of the program
// turns them on. Allocation points: "Show" (the main form's first
// showing), "MessageBox" (a box about to show), and each handler's event
// ("OnClick", "OnChange", "OnTimer", "OnCreate", "OnDestroy") just before
// the handler runs.
//   bool growth_probe_refuse_timers(void);          the window system refuses timers
//   void growth_probe_event(const char* what);      a lifecycle event happened
//   void growth_probe_allocation(const char* where); the program is about to
//                                                    allocate there; the probe
//                                                    may make operator new fail
namespace probe {
bool TimersRefused();
void Event(const std::string& what);
void Allocation(const char* where);
}  // namespace probe
