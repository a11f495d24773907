#pragma once
#include <string>

// Tells whether the window system Qt will use can be reached, before Qt is
// started: Qt aborts the process when it cannot connect. Platforms without a
// display (offscreen, for instance) always can. On failure, reason says what
// could not be reached.
bool DisplayReachable(std::string& reason);
