/*
 * Checks the display that the environment names, X11 by opening a connection and Wayland by
 * looking for its socket file. The helper that fails writes the reason; on success it stays
 * untouched.
 */
#include "DisplayProbe.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>
#include <sys/stat.h>

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool XReachable(std::string& reason) {
    const std::string display = Environment("DISPLAY");
    if (display.empty()) {
        reason = "DISPLAY is not set";
        return false;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    // xcb_connect returns an object even on failure, so it is released on both paths.
    xcb_disconnect(connection);
    if (!reachable) reason = "the X display " + display + " does not answer";
    return reachable;
}

bool WaylandReachable(std::string& reason) {
    std::string socket = Environment("WAYLAND_DISPLAY");
    if (socket.empty()) socket = "wayland-0";
    // A relative name lies in the runtime directory: wayland-0 under /run/user/1000 becomes
    // /run/user/1000/wayland-0.
    if (socket.front() != '/') socket = Environment("XDG_RUNTIME_DIR") + "/" + socket;
    struct stat info {};
    const bool reachable = stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
    if (!reachable) reason = "no Wayland display at " + socket;
    return reachable;
}

}  // namespace

bool DisplayReachable(std::string& reason) {
    const std::string platform = Environment("QT_QPA_PLATFORM");
    // Drops options after a colon; without one, find gives npos and the whole name stays.
    const std::string_view name = std::string_view(platform).substr(0, platform.find(':'));
    if (name.empty() || name == "xcb") return XReachable(reason);
    if (name.rfind("wayland", 0) == 0) return WaylandReachable(reason);
    return true;
}
