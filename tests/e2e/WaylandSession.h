#pragma once
// A Wayland compositor without any X display: weston's headless backend in a
// private runtime folder, read by weston-screenshooter. No input reaches the
// windows; input is covered on X11 and headless.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QImage>
#include <QRect>
#include <filesystem>
#include <fstream>

#include "Process.h"

class WaylandSession {
public:
    // The compositor's background: a colour no window of the program shows.
    static constexpr QRgb kBackground = qRgb(255, 0, 255);

    WaylandSession() {
        char folder[] = "/tmp/growth-wayland-XXXXXX";
        if (mkdtemp(folder) == nullptr) return;
        FRuntime = folder;
        chmod(folder, 0700);
        const std::string config = FRuntime + "/weston.ini";
        std::ofstream(config) << "[core]\nidle-time=0\n[shell]\nbackground-color=0xffff00ff\npanel-position=none\n"
                                 "locking=false\n";
        Process compositor({"weston", "--backend=headless-backend.so", "--use-pixman", "--debug",
                            "--socket=" + std::string(kSocket), "--width=1024", "--height=768", "--config=" + config},
                           {"XDG_RUNTIME_DIR=" + FRuntime, "DISPLAY", "WAYLAND_DISPLAY"}, FRuntime + "/weston.log");
        // Ready once the desktop shell has painted its background.
        if (WaitFor([&] { return compositor.Poll() || Screenshot().pixel(0, 0) == kBackground; },
                    std::chrono::seconds(15)) &&
            !compositor.Poll())
            FCompositor = std::move(compositor);
    }
    ~WaylandSession() {
        FCompositor.Kill();
        if (!FRuntime.empty()) std::filesystem::remove_all(FRuntime);
    }

    bool Ready() const { return FCompositor.Started(); }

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
    static constexpr const char* kSocket = "wayland-growth-test";
    std::string FRuntime;
    Process FCompositor;
};
