/*
 * Finds out, before Qt starts, whether one of the platforms it would try can run. DisplayReachable
 * walks the candidates in Qt's order; for X11 and Wayland it first looks for the plugin file and
 * then tries a real connection, which it closes again. Each failed check writes its reason, and
 * the reasons are joined for the caller if no candidate passes. Apart from the environment and
 * Qt's library paths, nothing is shared between the steps.
 */
#include "DisplayProbe.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A variable set to an empty string counts as set here, whereas Environment makes unset and empty
// look the same.
bool IsSet(const char* name) { return std::getenv(name) != nullptr; }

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
    // The null name makes xcb read DISPLAY itself. xcb_connect returns an object even on failure,
    // so the error has to be asked for, and the object is disconnected in both cases.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (!reachable) reason = "the X display " + display + " does not answer";
    return reachable;
}

// Connects to the compositor's socket the way libwayland-client does: a
// socket handed over in WAYLAND_SOCKET, else WAYLAND_DISPLAY (wayland-0 when
// unset), an absolute path or a name inside XDG_RUNTIME_DIR. A socket file
// that nobody listens on any more counts as unreachable.
bool WaylandReachable(std::string& reason) {
    // Presence alone decides: the variable hands over a socket that is already open, so there is
    // no path to try.
    if (IsSet("WAYLAND_SOCKET")) return true;
    std::string socketPath = Environment("WAYLAND_DISPLAY");
    if (socketPath.empty()) socketPath = "wayland-0";
    // A relative name needs the runtime directory: wayland-0 with XDG_RUNTIME_DIR=/run/user/1000
    // becomes /run/user/1000/wayland-0.
    if (socketPath.front() != '/') {
        const std::string runtimeDirectory = Environment("XDG_RUNTIME_DIR");
        if (runtimeDirectory.empty()) {
            reason = "XDG_RUNTIME_DIR is not set, so the Wayland display " + socketPath + " cannot be found";
            return false;
        }
        socketPath = runtimeDirectory + "/" + socketPath;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    bool reachable = false;
    // Strictly less, because copy() adds no terminating zero: the last byte of the zeroed sun_path
    // must stay free. A longer path is never tried and counts as unreachable.
    if (socketPath.size() < sizeof address.sun_path) {
        socketPath.copy(address.sun_path, socketPath.size());
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        reachable = fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0) close(fd);
    }
    if (!reachable) reason = "no Wayland display answers at " + socketPath;
    return reachable;
}

bool PluginInstalled(const std::string& name, const std::vector<std::string>& folders, const char* what,
                     const char* package, std::string& reason) {
    if (PlatformPluginInstalled(name, folders)) return true;
    reason = std::string("Qt's ") + what + " platform plugin is not installed (package " + package + ")";
    return false;
}

bool PlatformReachable(std::string_view plugin, const std::vector<std::string>& pluginFolders, std::string& reason) {
    // Options after a colon are cut off, so "wayland:x" is checked as "wayland"; without a colon,
    // find gives npos and the whole name stays.
    const std::string name(plugin.substr(0, plugin.find(':')));
    // The plugin comes first: if it is missing, the display is not tried and the reason names the
    // package.
    if (name == "xcb") return PluginInstalled(name, pluginFolders, "X11", "libqt6gui6", reason) && XReachable(reason);
    if (name.rfind("wayland", 0) == 0)
        return PluginInstalled(name, pluginFolders, "Wayland", "qt6-wayland", reason) && WaylandReachable(reason);
    // Platforms without a display (offscreen, minimal, vnc, ...) always start.
    return true;
}

}  // namespace

std::vector<std::string> PlatformPluginFolders() {
    std::vector<std::string> folders;
    if (const std::string chosen = Environment("QT_QPA_PLATFORM_PLUGIN_PATH"); !chosen.empty()) folders.push_back(chosen);
    for (const QString& path : QCoreApplication::libraryPaths()) folders.push_back((path + "/platforms").toStdString());
    return folders;
}

bool PlatformPluginInstalled(const std::string& platform, const std::vector<std::string>& folders) {
    // The star admits suffixes, so "wayland" matches libqwayland-generic.so as well as
    // libqwayland.so.
    const QStringList pattern{QString::fromStdString("libq" + platform + "*.so")};
    for (const std::string& folder : folders)
        if (!QDir(QString::fromStdString(folder)).entryList(pattern, QDir::Files).isEmpty()) return true;
    return false;
}

std::vector<std::string> PlatformCandidates() {
    std::vector<std::string> candidates;
    if (const std::string chosen = Environment("QT_QPA_PLATFORM"); !chosen.empty()) {
        // Empty parts are skipped. With ";xcb;" the ends found are 0, 4 and 5, and only the part
        // from 1 to 4 is kept. Clamping npos to the size lets the last part end the loop.
        for (std::size_t start = 0; start <= chosen.size();) {
            const std::size_t end = std::min(chosen.find(';', start), chosen.size());
            if (end > start) candidates.push_back(chosen.substr(start, end - start));
            start = end + 1;
        }
        return candidates;
    }
    if (IsSet("WAYLAND_DISPLAY") || Environment("XDG_SESSION_TYPE") == "wayland") candidates.emplace_back("wayland");
    candidates.emplace_back("xcb");
    return candidates;
}

bool DisplayReachable(std::string& reason) {
    std::string reasons;
    const std::vector<std::string> pluginFolders = PlatformPluginFolders();
    for (const std::string& candidate : PlatformCandidates()) {
        std::string why;
        // The first success returns at once and leaves the caller's reason untouched, even if
        // earlier candidates failed.
        if (PlatformReachable(candidate, pluginFolders, why)) return true;
        reasons += (reasons.empty() ? "" : "; ") + why;
    }
    // No reasons means no candidates, as when QT_QPA_PLATFORM is just ";".
    reason = reasons.empty() ? "QT_QPA_PLATFORM names no platform" : reasons;
    return false;
}
