#pragma once
#include <string>
#include <vector>

// The platforms Qt will try, in its order: those QT_QPA_PLATFORM lists
// (separated by ';'), or else Wayland first when WAYLAND_DISPLAY is set or
// XDG_SESSION_TYPE says wayland, then X11. Qt takes the first that starts.
std::vector<std::string> PlatformCandidates();

// The folders Qt loads platform plugins from, in its order:
// QT_QPA_PLATFORM_PLUGIN_PATH, then "platforms" in each of its library paths.
std::vector<std::string> PlatformPluginFolders();

// Whether one of the folders holds Qt's plugin for the platform: its file
// is named libq<platform>... (libqxcb.so; libqwayland-generic.so serves
// "wayland").
bool PlatformPluginInstalled(const std::string& platform, const std::vector<std::string>& folders);

// Tells whether one of those platforms can be reached, before Qt is started:
// Qt aborts the process when none can. Platforms without a display
// (offscreen, for instance) always can; a display platform whose plugin is
// not installed cannot. On failure, reason says what could not be reached,
// for every platform tried.
bool DisplayReachable(std::string& reason);
