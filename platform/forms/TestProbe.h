#pragma once
#include <string>

// Hooks that only tests can reach: a test injects a library (or links code)
// that exports these C functions; the program itself never defines them, and
// no argument or setting of the program turns them on.
//   bool growth_probe_refuse_timers(void);          the window system refuses timers
//   void growth_probe_event(const char* what);      a lifecycle event happened
namespace probe {
bool TimersRefused();
void Event(const std::string& what);
}  // namespace probe
