#pragma once
// A Wayland compositor in a private runtime folder, read by
// weston-screenshooter: weston's headless backend, without any X display, or
// weston's X11 backend in a window of a virtual X display, whose keyboard and
// pointer xdotool drives. The program itself sees no X display either way.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QImage>
#include <QRect>
#include <filesystem>
#include <fstream>

#include "Process.h"
#include "XSession.h"

class WaylandSession {
public:
    // The compositor's background: a colour no window of the program shows.
    static constexpr QRgb kBackground = qRgb(255, 0, 255);

    // With a host, weston runs in a window on it and takes its input there.
    explicit WaylandSession(const XSession* host = nullptr) : FHost(host) {
        char folder[] = "/tmp/growth-wayland-XXXXXX";
        if (mkdtemp(folder) == nullptr) return;
        FRuntime = folder;
        chmod(folder, 0700);
        const std::string config = FRuntime + "/weston.ini";
        std::ofstream(config) << "[core]\nidle-time=0\n[shell]\nbackground-color=0xffff00ff\npanel-position=none\n"
                                 "locking=false\n";
        const std::string backend = host != nullptr ? "--backend=x11-backend.so" : "--backend=headless-backend.so";
        Process compositor({"weston", backend, "--use-pixman", "--debug", "--socket=" + std::string(kSocket),
                            "--width=1024", "--height=768", "--config=" + config},
                           {"XDG_RUNTIME_DIR=" + FRuntime, host != nullptr ? "DISPLAY=" + host->Display() : "DISPLAY",
                            "WAYLAND_DISPLAY"},
                           FRuntime + "/weston.log");
        // The pointer off the compositor's window, so that weston draws no
        // cursor into the pictures.
        if (host != nullptr) host->Run("xdotool mousemove " + std::string(kPointerAway));
        // Ready once the desktop shell has painted its background: in a
        // corner, since a cursor may cover one.
        if (WaitFor([&] { return compositor.Poll() || AnyCornerIsBackground(Screenshot()); },
                    std::chrono::seconds(15)) &&
            !compositor.Poll())
            FCompositor = std::move(compositor);
    }
    ~WaylandSession() {
        FCompositor.Kill();
        if (!FRuntime.empty()) std::filesystem::remove_all(FRuntime);
    }

    bool Ready() const { return FCompositor.Started(); }
    // What weston said, for the message of a failed test.
    std::string Log() const { return ReadFile(FRuntime + "/weston.log"); }

    // Sends xdotool's commands (key, type, click) to the compositor's window
    // on the host, at a point of the output; nothing without a host.
    void Key(const std::string& keys) const { Input("key --clearmodifiers " + keys); }
    void Type(const std::string& text) const { Input("type --delay 20 '" + text + "'"); }
    // The pointer rests a moment before the click, as a hand's does, so that
    // the client knows where it is when the button goes down.
    // Afterwards the pointer leaves the compositor's window again.
    void Click(QPoint at) const {
        Input("mousemove --window %1 " + std::to_string(at.x()) + " " + std::to_string(at.y()) +
              " sleep 0.1 click 1 sleep 0.1 mousemove " + kPointerAway);
    }

    // A click and the text typed at once after it, in one go, as a hand
    // moves straight on to the keys.
    void ClickAndType(QPoint at, const std::string& text) const {
        Input("mousemove --window %1 " + std::to_string(at.x()) + " " + std::to_string(at.y()) +
              " sleep 0.1 click 1 type --delay 20 '" + text + "' mousemove " + kPointerAway);
    }

    // What a client needs to find this compositor, and no X display.
    std::vector<std::string> ClientEnvironment() const {
        return {"XDG_RUNTIME_DIR=" + FRuntime, "WAYLAND_DISPLAY=" + std::string(kSocket), "XDG_SESSION_TYPE=wayland",
                "DISPLAY", "QT_QPA_PLATFORM"};
    }

    // The whole output as it is now; a null image when none could be taken.
    QImage Screenshot() const {
        const std::string shots = FRuntime + "/shots";
        std::filesystem::remove_all(shots);
        std::filesystem::create_directory(shots);
        Capture("cd " + shots + " && env -u DISPLAY XDG_RUNTIME_DIR=" + FRuntime + " WAYLAND_DISPLAY=" + kSocket +
                " weston-screenshooter >/dev/null 2>&1");
        for (const auto& file : std::filesystem::directory_iterator(shots))
            return QImage(QString::fromStdString(file.path().string())).convertToFormat(QImage::Format_RGB32);
        return {};
    }

    // The bounds of everything that is not background.
    static QRect Windows(const QImage& shot) {
        QRect bounds;
        for (int y = 0; y < shot.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
            for (int x = 0; x < shot.width(); ++x)
                if ((line[x] & 0xFFFFFF) != (kBackground & 0xFFFFFF)) bounds |= QRect(x, y, 1, 1);
        }
        return bounds;
    }

private:
    // A point of the host's screen outside the compositor's window.
    static constexpr const char* kPointerAway = "1023 767";

    static bool AnyCornerIsBackground(const QImage& shot) {
        if (shot.isNull()) return false;
        for (const QPoint corner : {QPoint(0, 0), QPoint(shot.width() - 1, 0), QPoint(0, shot.height() - 1),
                                    QPoint(shot.width() - 1, shot.height() - 1)})
            if (shot.pixel(corner) == kBackground) return true;
        return false;
    }

    void Input(const std::string& command) const {
        if (FHost == nullptr) return;
        FHost->Run("xdotool search --class '^Weston Compositor$' windowactivate --sync %1 " + command);
    }

    static constexpr const char* kSocket = "wayland-growth-test";
    const XSession* FHost;
    std::string FRuntime;
    Process FCompositor;
};
