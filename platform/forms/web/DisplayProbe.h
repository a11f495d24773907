#pragma once
#include <string>

// A page always has its browser's window to show itself in; the function is
// here so that the entry point can ask on every system.
inline bool DisplayReachable(std::string& /*reason*/) { return true; }
