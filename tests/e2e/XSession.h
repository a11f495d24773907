#pragma once
// A virtual X display with a window manager, and the real program on it,
// driven by xdotool and read by screenshots.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <filesystem>
#include <memory>
#include <sstream>

#include "Process.h"

class XSession {
public:
    // Starts Xvfb on the first free display from :87 and openbox on it.
    XSession() {
        for (int n = 87; n < 120 && !FServer.Started(); ++n) {
            // Appended, not "literal" + string: GCC 12 at -O3 warns falsely of
            // an overlapping copy inside std::string for the latter.
            const std::string number = std::to_string(n);
            if (std::filesystem::exists(std::string("/tmp/.X").append(number).append("-lock"))) continue;
            FDisplay = std::string(":").append(number);
            // -noreset: otherwise the server resets when its last client
            // (the check below) leaves, and refuses connections meanwhile.
            Process server({"Xvfb", FDisplay, "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"}, {});
            if (WaitFor([&] { return Run("xdpyinfo >/dev/null 2>&1 && echo up") == "up\n" || server.Poll(); },
                        std::chrono::seconds(10)) &&
                !server.Poll())
                FServer = std::move(server);
        }
        if (!FServer.Started()) return;
        FWindowManager = Process({"openbox"}, {"DISPLAY=" + FDisplay});
        WaitFor([&] { return Run("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos; },
                std::chrono::seconds(10));
    }

    bool Ready() const { return FServer.Started(); }
    const std::string& Display() const { return FDisplay; }

    // Runs a shell command with this display; what it printed.
    std::string Run(const std::string& command) const { return Capture("DISPLAY=" + FDisplay + " " + command); }

    QImage Screenshot() const {
        const std::string file = "/tmp/growth-e2e" + FDisplay.substr(1) + ".png";
        Run("import -window root " + file);
        return QImage(QString::fromStdString(file));
    }

private:
    std::string FDisplay;
    Process FServer;
    Process FWindowManager;
};

// The program's window on a session: found by its caption.
class ProgramWindow {
public:
    ProgramWindow(const XSession& session, const std::string& binary, const std::vector<std::string>& environment,
                  const std::vector<std::string>& arguments = {})
        : FSession(session) {
        std::vector<std::string> env(environment);
        env.push_back("DISPLAY=" + session.Display());
        std::vector<std::string> argv{binary};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        FProcess = Process(argv, env);
        // This process's main window (on a busy machine the window of a
        // program before may still be on the screen), once it is mapped and
        // has painted its grid: the cells' greys and green outlines, where
        // an unpainted window shows one colour.
        WaitFor(
            [&] {
                const std::string id = session.Run("xdotool search --onlyvisible --pid " + std::to_string(FProcess.Pid()) +
                                                   " --name '^growth with increasing returns$'");
                FWindow = id.substr(0, id.find('\n'));
                return !FWindow.empty() || FProcess.Poll();
            },
            std::chrono::seconds(20));
        if (!FWindow.empty())
            WaitFor(
                [&] {
                    if (FProcess.Poll()) return true;
                    const QImage corner = Grab(QRect(10, 11, 20, 20));  // the first cell
                    return corner.pixel(5, 5) != corner.pixel(0, 0);      // its fill beside its outline
                },
                std::chrono::seconds(10), std::chrono::milliseconds(100));
    }

    bool Found() const { return !FWindow.empty(); }
    Process& ProcessOf() { return FProcess; }
    const std::string& Id() const { return FWindow; }

    // The client area on the screen. (xwininfo, not xdotool: xdotool counts
    // the frame of a reparenting window manager twice.)
    QRect ClientRect() const {
        std::istringstream info(FSession.Run("xwininfo -id " + FWindow));
        int x = 0, y = 0, w = 0, h = 0;
        for (std::string line; std::getline(info, line);) {
            const auto colon = line.find(':');
            if (colon == std::string::npos) continue;
            const std::string key = line.substr(0, colon);
            const int value = std::atoi(line.c_str() + colon + 1);
            if (key == "  Absolute upper-left X") x = value;
            else if (key == "  Absolute upper-left Y") y = value;
            else if (key == "  Width") w = value;
            else if (key == "  Height") h = value;
        }
        return {x, y, w, h};
    }

    // The outer size: the client area with the frame the window manager
    // announces in _NET_FRAME_EXTENTS (left, right, top, bottom).
    QSize OuterSize() const {
        const std::string extents = FSession.Run("xprop -id " + FWindow + " _NET_FRAME_EXTENTS");
        int left = 0, right = 0, top = 0, bottom = 0;
        const auto equals = extents.find('=');
        if (equals == std::string::npos ||
            std::sscanf(extents.c_str() + equals + 1, "%d, %d, %d, %d", &left, &right, &top, &bottom) != 4)
            return {};
        const QRect client = ClientRect();
        return {client.width() + left + right, client.height() + top + bottom};
    }

    // Clicks at a point of the client area.
    void Click(int x, int y) const {
        const QRect client = ClientRect();
        FSession.Run("xdotool mousemove " + std::to_string(client.x() + x) + " " + std::to_string(client.y() + y) +
                     " click 1");
    }

    void Type(const std::string& text) const { FSession.Run("xdotool type --delay 20 '" + text + "'"); }

    // A part of the client area as it is on the screen now.
    QImage Grab(const QRect& area) const { return FSession.Screenshot().copy(area.translated(ClientRect().topLeft())); }

private:
    const XSession& FSession;
    Process FProcess;
    std::string FWindow;
};

// Points of the main window's client area that the tests click, as designed.
constexpr QPoint kAlphaBox(480, 82);
constexpr QPoint kRestart(551, 20);

// A test suite whose tests share one X session.
class SessionTest : public testing::Test {
protected:
    static void SetUpTestSuite() { session = new XSession; }
    static void TearDownTestSuite() {
        delete session;
        session = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(session->Ready()) << "Xvfb did not start"; }

    static inline XSession* session = nullptr;
};
