// Which platforms the display check tries, in Qt's order, and what it says
// when none can be reached. The Wayland cases run against a real listening
// socket, a stale socket file nobody listens on, and no socket at all.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include <QCoreApplication>
#include <QStringList>

#include "DisplayProbe.h"

namespace {

// Runs the display check in surroundings the tests control: ScopedEnvironment replaces the
// variables listed here, RuntimeFolder supplies real sockets, and temporary folders stand in for
// Qt's plugin folders. Each case sets up its environment, calls the probe and compares the
// candidates, the answer or the reason given. Environment and library paths belong to the whole
// process, so these tests must not run in parallel threads. A variable the check reads but this
// list lacks would leak in from the developer's session.
const char* const kVariables[] = {"QT_QPA_PLATFORM", "XDG_SESSION_TYPE", "WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                                  "XDG_RUNTIME_DIR", "DISPLAY"};

// Sets exactly the given variables of those the check reads, for one case,
// and puts the process's own back afterwards.
class ScopedEnvironment {
public:
    // Variables that were not set stay out of FSaved, which keeps them apart from those set to an
    // empty text. The names passed in should come from kVariables, as the destructor clears no
    // others.
    explicit ScopedEnvironment(const std::map<std::string, std::string>& values) {
        for (const char* name : kVariables) {
            if (const char* value = getenv(name)) FSaved[name] = value;
            unsetenv(name);
        }
        for (const auto& [name, value] : values) setenv(name.c_str(), value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        // Clearing everything first matters: a variable set for the case but absent before is not
        // in FSaved and would otherwise stay set.
        for (const char* name : kVariables) unsetenv(name);
        for (const auto& [name, value] : FSaved) setenv(name.c_str(), value.c_str(), 1);
    }

private:
    std::map<std::string, std::string> FSaved;
};

// A runtime folder with a compositor socket that listens ("live") and one
// whose listener has gone ("stale").
class RuntimeFolder {
public:
    RuntimeFolder() {
        // mkdtemp writes the final name into its argument, so this has to be a writable array and
        // not a string literal.
        char folder[] = "/tmp/growth-probe-XXXXXX";
        FPath = mkdtemp(folder);
        FListener = Bind("live", true);
        // Closing a Unix socket leaves its file in place, which is just the stale state wanted:
        // the path exists, but a connection is refused.
        close(Bind("stale", false));
    }
    ~RuntimeFolder() {
        // The listener is held open for the object's whole life, since "live" answers just as long
        // as this descriptor exists.
        close(FListener);
        std::filesystem::remove_all(FPath);
    }
    const std::string& Path() const { return FPath; }

private:
    // Returns the open descriptor, which the caller has to close. With listening false the socket
    // file is created but accepts no connections.
    int Bind(const std::string& name, bool listening) const {
        sockaddr_un address{};
        // Zeroed first, and the copy below leaves out the last byte, so the path stays terminated
        // whatever its length.
        address.sun_family = AF_UNIX;
        (FPath + "/" + name).copy(address.sun_path, sizeof address.sun_path - 1);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        // The kernel completes connections into this queue of 4 by itself, so the probe can
        // connect although no code here calls accept.
        if (listening) listen(fd, 4);
        return fd;
    }

    std::string FPath;
    int FListener = -1;
};

}  // namespace

TEST(DisplayProbe, TriesThePlatformsInQtsOrder) {
    const struct {
        const char* name;
        std::map<std::string, std::string> environment;
        // Platforms in the order they are to be tried. Arguments after a colon stay with their
        // platform, and the empty item after a trailing semicolon is dropped.
        std::vector<std::string> candidates;
    } cases[] = {
        {"nothing set: X11, Qt's default", {}, {"xcb"}},
        {"an X session", {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}, {"xcb"}},
        {"a Wayland session type", {{"XDG_SESSION_TYPE", "wayland"}}, {"wayland", "xcb"}},
        {"a Wayland display", {{"WAYLAND_DISPLAY", "wayland-1"}, {"DISPLAY", ":0"}}, {"wayland", "xcb"}},
        {"QT_QPA_PLATFORM wins", {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-0"}}, {"xcb"}},
        {"a list with arguments", {{"QT_QPA_PLATFORM", "wayland-egl;xcb:foo;"}}, {"wayland-egl", "xcb:foo"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one pass of the loop, so no case sees the variables of the one before.
        const ScopedEnvironment environment(c.environment);
        EXPECT_EQ(PlatformCandidates(), c.candidates);
    }
}

TEST(DisplayProbe, ReachesAWaylandDisplayThatListensAndSaysWhatIsMissingOtherwise) {
    // Declared before the table because the cases build their paths from it; it must also outlive
    // the loop that connects to the sockets.
    const RuntimeFolder runtime;
    const struct {
        const char* name;
        std::map<std::string, std::string> environment;
        // When several platforms are tried, the reasons are joined with "; " in that order: a
        // stale Wayland socket is reported first, then the missing DISPLAY. With QT_QPA_PLATFORM
        // set to wayland there is no fallback to X11, and so one reason.
        std::optional<std::string> reason;  // nothing: reachable
    } cases[] = {
        {"a compositor that listens",
         {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "live"}, {"XDG_RUNTIME_DIR", runtime.Path()}},
         std::nullopt},
        {"its absolute path", {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", runtime.Path() + "/live"}},
         std::nullopt},
        {"a socket handed over", {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_SOCKET", "3"}}, std::nullopt},
        {"a stale socket and no X display",
         {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "stale"}, {"XDG_RUNTIME_DIR", runtime.Path()}},
         "no Wayland display answers at " + runtime.Path() + "/stale; DISPLAY is not set"},
        {"the default socket missing",
         {{"QT_QPA_PLATFORM", "wayland"}, {"XDG_RUNTIME_DIR", runtime.Path()}},
         "no Wayland display answers at " + runtime.Path() + "/wayland-0"},
        {"no runtime folder",
         {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "live"}},
         "XDG_RUNTIME_DIR is not set, so the Wayland display live cannot be found"},
        {"no display at all", {}, "DISPLAY is not set"},
        {"X11 asked for, none there", {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "live"},
                                       {"XDG_RUNTIME_DIR", runtime.Path()}}, "DISPLAY is not set"},
        {"a platform without a display", {{"QT_QPA_PLATFORM", "offscreen"}}, std::nullopt},
        {"an empty list", {{"QT_QPA_PLATFORM", ";"}}, "QT_QPA_PLATFORM names no platform"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedEnvironment environment(c.environment);
        std::string reason;
        const bool reachable = DisplayReachable(reason);
        EXPECT_EQ(reachable, !c.reason.has_value());
        // A reachable display must leave the reason empty.
        EXPECT_EQ(reason, c.reason.value_or(""));
    }
}

TEST(DisplayProbe, FindsAPlatformsPluginByQtsFileNames) {
    char made[] = "/tmp/growth-plugins-XXXXXX";
    const std::string root = mkdtemp(made);
    // Creates the files empty, so the lookup has to succeed by file name alone, without loading a
    // plugin.
    const auto folderWith = [&](const std::string& name, std::initializer_list<const char*> files) {
        const std::string folder = root + "/" + name;
        std::filesystem::create_directories(folder);
        for (const char* file : files) std::ofstream(folder + "/" + file) << "";
        return folder;
    };
    const std::string x11 = folderWith("x11", {"libqxcb.so", "libqoffscreen.so"});
    const std::string wayland = folderWith("wayland", {"libqwayland-generic.so", "libqwayland-egl.so"});
    const std::string empty = folderWith("empty", {});
    const struct {
        const char* name;
        std::string platform;
        // Searched in turn until one matches; a folder that is empty or does not exist counts as
        // no match and not as an error.
        std::vector<std::string> folders;
        bool installed;
    } cases[] = {
        {"X11's plugin", "xcb", {x11}, true},
        {"no Wayland plugin beside X11's", "wayland", {x11}, false},
        {"the generic Wayland plugin serves wayland", "wayland", {wayland}, true},
        {"a named Wayland plugin", "wayland-egl", {wayland}, true},
        {"found in a later folder", "wayland", {empty, x11, wayland}, true},
        {"a folder that does not exist", "xcb", {root + "/none"}, false},
        {"no folders", "xcb", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlatformPluginInstalled(c.platform, c.folders), c.installed);
    }
    // Uses the real folders of the Qt in use, so this line needs a machine with the xcb plugin
    // installed.
    EXPECT_TRUE(PlatformPluginInstalled("xcb", PlatformPluginFolders())) << "this machine's Qt has X11's plugin";
    std::filesystem::remove_all(root);
}

TEST(DisplayProbe, AWaylandSessionWithoutQtsWaylandPluginFallsToX11AndSaysWhatIsMissing) {
    // Qt's library paths narrowed to a folder with X11's plugin only, as on
    // a machine where qt6-wayland, a recommendation, was left out.
    const RuntimeFolder runtime;
    char made[] = "/tmp/growth-plugins-XXXXXX";
    const std::string root = mkdtemp(made);
    // Library paths name the parent folder; the platform plugins are looked up in its "platforms"
    // subfolder.
    std::filesystem::create_directories(root + "/platforms");
    std::ofstream(root + "/platforms/libqxcb.so") << "";
    // Library paths are global to the application, so they are put back at the end for the tests
    // that follow.
    const QStringList saved = QCoreApplication::libraryPaths();
    QCoreApplication::setLibraryPaths({QString::fromStdString(root)});
    {
        const ScopedEnvironment environment(
            {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "live"}, {"XDG_RUNTIME_DIR", runtime.Path()}});
        std::string reason;
        EXPECT_FALSE(DisplayReachable(reason));
        // The "live" socket does answer, so the missing plugin is the one obstacle to Wayland and
        // must be named instead of the socket. X11 has its plugin here but no DISPLAY, which gives
        // the second reason.
        EXPECT_EQ(reason, "Qt's Wayland platform plugin is not installed (package qt6-wayland); DISPLAY is not set");
    }
    QCoreApplication::setLibraryPaths(saved);
    std::filesystem::remove_all(root);
}
