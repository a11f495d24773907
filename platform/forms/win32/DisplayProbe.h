#pragma once
#include <string>

// A Windows program always starts on its session's desktop, so there is
// always one to reach; the function is here so that the entry point can ask
// on every system.
inline bool DisplayReachable(std::string& /*reason*/) { return true; }
