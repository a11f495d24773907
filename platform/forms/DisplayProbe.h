#pragma once
#include <string>
#include <vector>

// The platforms Qt will try, in its order: those QT_QPA_PLATFORM lists
// (separated by ';'), or else Wayland first when WAYLAND_DISPLAY is set or
// XDG_SESSION_TYPE says wayland, then X11. Qt takes the first that starts.
std::vector<std::string> PlatformCandidates();

// Tells whether one of those platforms can be reached, before Qt is started:
// Qt aborts the process when none can. Platforms without a display
// (offscreen, for instance) always can. On failure, reason says what could
// not be reached, for every platform tried.
bool DisplayReachable(std::string& reason);
