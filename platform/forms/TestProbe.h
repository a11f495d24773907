#pragma once
#include <string>

// Hooks that only tests can reach: a test injects a library (or links code)
// that exports these C functions; the program itself never defines them, and
// no argument or setting of the program turns them on.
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
