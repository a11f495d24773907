// The real program on a Wayland compositor with no X display at all: it
// comes up natively, at its designed outer size with the decoration Qt draws,
// shows the cells where they belong, animates, and ends cleanly on signals.
#include <gtest/gtest.h>

#include <cstring>

#include "../GridPicture.h"
#include "ProbeLog.h"
#include "WaylandSession.h"

namespace {

// The top-left corner of the grid: the first row with 400 green pixels in a
// run (the top edge of the first row of cells), at the run's left end.
std::optional<QPoint> GridOrigin(const QImage& shot, const QRect& within) {
    for (int y = within.top(); y <= within.bottom(); ++y) {
        int run = 0;
        for (int x = within.left(); x <= within.right(); ++x) {
            run = (shot.pixel(x, y) & 0xFFFFFFu) == grid_picture::kCellGreen ? run + 1 : 0;
            if (run == 400) return QPoint(x - 399, y);
        }
    }
    return std::nullopt;
}

class WaylandEndToEnd : public testing::Test {
protected:
    static void SetUpTestSuite() { session = new WaylandSession; }
    static void TearDownTestSuite() {
        delete session;
        session = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(session->Ready()) << "weston did not start";
        probeLog = testing::TempDir() + "growth-wayland-probe.log";
        std::remove(probeLog.c_str());
        std::vector<std::string> environment = session->ClientEnvironment();
        for (const std::string& variable :
             {std::string("LC_ALL=de_DE.UTF-8"), "LD_PRELOAD=" + std::string(GROWTH_PROBE), "GROWTH_PROBE_LOG=" + probeLog,
              std::string("ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0")})
            environment.push_back(variable);
        program = Process({GROWTH_BINARY}, environment);
        // The window is up once the screen holds more than the background,
        // and it is this program's once the program runs its loop (the
        // probe's "Run"): on a busy machine the compositor may still show the
        // window of the program before.
        ASSERT_TRUE(WaitFor(
            [&] {
                if (program.Poll()) return true;
                if (ReadFile(probeLog).rfind("Run\n", 0) != 0) return false;
                shot = session->Screenshot();
                window = WaylandSession::Windows(shot);
                return window.isValid() && GridOrigin(shot, window).has_value();
            },
            std::chrono::seconds(15)))
            << "no window came up";
        ASSERT_FALSE(program.Poll()) << "the program ended";
    }

    void TearDown() override { program.Kill(); }

    static inline WaylandSession* session = nullptr;
    Process program;
    std::string probeLog;
    QImage shot;
    QRect window;
};

}  // namespace

TEST_F(WaylandEndToEnd, ComesUpAtTheDesignedOuterSizeWithTheCellsAtThePanelsClientOrigin) {
    EXPECT_EQ(window.size(), QSize(609, 457)) << "the decoration Qt draws included";
    const QPoint grid = *GridOrigin(shot, window);
    // The panel lies at (8, 9) of the client area and its client 2 pixels
    // further in, so the grid sits 10 pixels inside the decoration's left
    // edge and 11 below its title bar.
    const QPoint client = grid - QPoint(10, 11);
    const int left = client.x() - window.left(), top = client.y() - window.top();
    EXPECT_GE(left, 0);
    EXPECT_GT(top, left) << "a title bar above the client area";
    const QPoint panel = grid - QPoint(2, 2);
    grid_picture::ExpectPanelWithCellsInside([&](int x, int y) { return shot.pixel(x, y) & 0xFFFFFFu; }, panel.x(), panel.y());
}

TEST_F(WaylandEndToEnd, Animates) {
    const QRect grid(*GridOrigin(shot, window), QSize(400, 400));
    const QImage start = shot.copy(grid);
    EXPECT_TRUE(WaitFor([&] { return session->Screenshot().copy(grid) != start; }, std::chrono::seconds(5),
                        std::chrono::milliseconds(200)))
        << "the cells did not change";
    // The step count, right of the grid (its right edge at x = 501 of the client).
    const QRect label(grid.topLeft() + QPoint(410, 33), QSize(82, 18));
    const QImage count = session->Screenshot().copy(label);
    EXPECT_TRUE(WaitFor([&] { return session->Screenshot().copy(label) != count; }, std::chrono::seconds(5),
                        std::chrono::milliseconds(200)))
        << "the count did not go on";
}

TEST_F(WaylandEndToEnd, SignalsEndItWithExitCodeZeroAfterOneFormDestroy) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        if (signal != SIGTERM) SetUp();
        if (HasFatalFailure()) return;
        program.Signal(signal);
        const auto status = program.Wait(std::chrono::seconds(10));
        ASSERT_TRUE(status.has_value()) << "the program did not end";
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
        EXPECT_EQ(WEXITSTATUS(*status), 0);
        EXPECT_EQ(ReadFile(probeLog), "Run\nOnDestroy Form1\n");
    }
}

TEST(WaylandProtocol, TheWindowCarriesTheDesktopIdAndAnErrorBoxIsAChildOfTheWindow) {
    // What the program asks of the compositor, as libwayland logs it: the
    // app id by which the desktop finds the entry and its icon, and an error
    // box (the designed "1,9" under the point's locale) made a child of the
    // main window.
    const WaylandSession session;
    ASSERT_TRUE(session.Ready()) << "weston did not start";
    const std::string log = testing::TempDir() + "growth-wayland-protocol.log";
    std::vector<std::string> environment = session.ClientEnvironment();
    environment.push_back("LC_ALL=C");
    environment.push_back("WAYLAND_DEBUG=client");
    Process program({GROWTH_BINARY}, environment, log);
    const auto requests = [&](const std::string& what) { return Count(ReadFile(log), what); };
    ASSERT_TRUE(WaitFor([&] { return requests("xdg_toplevel@") > 0 && requests(".set_parent(xdg_toplevel@") > 0; },
                        std::chrono::seconds(15)))
        << "no error box was made a child of the window";
    EXPECT_GE(requests(".set_app_id(\"org.increasingreturns.growth\")"), 1);
    EXPECT_EQ(requests(".set_app_id(\""), requests(".set_app_id(\"org.increasingreturns.growth\")"))
        << "every window of the program carries the same app id";
    program.Kill();
}

TEST(WaylandReports, BetweenTwoReportsTheAlphaBoxAndTheCloseButtonAreWithinReach) {
    // weston in a window of a virtual X display, so that keys and clicks
    // reach the program, which itself sees only Wayland. The designed "1,9"
    // under a point locale fails at every tick; after Return closes a box,
    // the next step is a full interval away. weston gives the keyboard to no
    // window when a box closes (it offers no activation either), so the
    // user reaches the window with the pointer here; on X11 the keyboard
    // does it.
    const XSession host;
    ASSERT_TRUE(host.Ready()) << "Xvfb did not start";
    const WaylandSession session(&host);
    ASSERT_TRUE(session.Ready()) << "weston did not start:\n" << session.Log();
    const std::string probeLog = testing::TempDir() + "growth-wayland-reports.log";
    const std::string clientLog = testing::TempDir() + "growth-wayland-reports-client.log";
    // The surfaces that had the keyboard, in turn, as libwayland logs it:
    // the surface of each wl_keyboard.enter, and "" for each leave.
    const auto keyboardFocus = [&] {
        std::vector<std::string> focus;
        std::istringstream lines(ReadFile(clientLog));
        for (std::string line; std::getline(lines, line);) {
            if (line.find("wl_keyboard@") == std::string::npos) continue;
            if (line.find(".leave(") != std::string::npos) focus.emplace_back();
            if (const auto at = line.find(".enter("); at != std::string::npos) {
                const auto surface = line.find("wl_surface@", at);
                focus.push_back(surface == std::string::npos ? "" : line.substr(surface, line.find(',', surface) - surface));
            }
        }
        return focus;
    };
    // True once a surface other than the main window's, which had the
    // keyboard first, has it now: a box.
    const auto boxHasKeyboard = [&] {
        const auto focus = keyboardFocus();
        return !focus.empty() && !focus.back().empty() && focus.back() != focus.front();
    };
    // Where the main window is now, found from the grid in a picture taken
    // while no box is open: the decoration's top and right edges lie where
    // the background begins above and to the right of the client area.
    struct Place {
        QRect window;
        QPoint client;
    };
    const auto locate = [&]() -> std::optional<Place> {
        const QImage shot = session.Screenshot();
        const auto grid = GridOrigin(shot, shot.rect());
        if (!grid) return std::nullopt;
        const QPoint client = *grid - QPoint(10, 11);
        int top = client.y() + 6, right = grid->x() + 405;
        while (top > 0 && shot.pixel(client.x() + 5, top - 1) != WaylandSession::kBackground) --top;
        while (right + 1 < shot.width() && shot.pixel(right + 1, client.y() + 6) != WaylandSession::kBackground) ++right;
        return Place{QRect(QPoint(right - 608, top), QSize(609, 457)), client};
    };
    // Presses Return until the box closes, as a user would press again:
    // now and then the key from the X display reaches the compositor's
    // window only on a second try. Every try checks first that the box is
    // still open, so that no press reaches the window behind it.
    const auto closeBoxByReturn = [&](int closedBefore) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (Count(ReadFile(probeLog), "Report closed") > closedBefore) return true;
            session.Key("Return");
            if (WaitFor([&] { return Count(ReadFile(probeLog), "Report closed") > closedBefore; },
                        std::chrono::milliseconds(1000)))
                return true;
        }
        return false;
    };
    const struct {
        const char* name;
        // Returns the reports the user has met.
        std::function<int()> escape;
        bool endsByItself;
    } escapes[] = {
        {"Return, the close button",
         [&] {
             const auto place = locate();
             EXPECT_TRUE(place.has_value()) << "no window";
             if (place) session.Click(place->window.topRight() + QPoint(-16, 15));
             return 1;
         },
         true},
        {"Return, Return on the next box, a click into the alpha box, a number",
         [&] {
             // The window stays where it is: it is found while the first box
             // is closed, so that the click follows the second box's closing
             // at once, well within the interval before the next report (a
             // picture of the screen can take hundreds of milliseconds).
             const auto place = locate();
             EXPECT_TRUE(place.has_value()) << "no window";
             EXPECT_TRUE(WaitFor([&] { return ReportsShown(probeLog) == 2 && boxHasKeyboard(); },
                                 std::chrono::seconds(3)))
                 << "no second box took the keyboard";
             EXPECT_TRUE(closeBoxByReturn(1));
             if (place) session.ClickAndType(place->client + kAlphaBox, "2");
             return 2;
         },
         false},
    };
    for (const auto& escape : escapes) {
        SCOPED_TRACE(escape.name);
        std::remove(probeLog.c_str());
        std::vector<std::string> environment = session.ClientEnvironment();
        for (const std::string& variable :
             {std::string("LC_ALL=C"), "LD_PRELOAD=" + std::string(GROWTH_PROBE), "GROWTH_PROBE_LOG=" + probeLog,
              std::string("GROWTH_PROBE_CLOCK=1"), std::string("WAYLAND_DEBUG=client"),
              std::string("ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0")})
            environment.push_back(variable);
        Process program({GROWTH_BINARY}, environment, clientLog);
        // The main window first has the keyboard, then the box.
        ASSERT_TRUE(WaitFor([&] { return program.Poll() || (ReportsShown(probeLog) == 1 && boxHasKeyboard()); },
                            std::chrono::seconds(15)))
            << "no box took the keyboard";
        ASSERT_TRUE(closeBoxByReturn(0)) << "Return did not close the box";
        const int reports = escape.escape();
        if (escape.endsByItself) {
            const auto status = program.Wait(std::chrono::seconds(10));
            ASSERT_TRUE(status.has_value()) << "the close button did not end the program";
            ASSERT_TRUE(WIFEXITED(*status));
            EXPECT_EQ(WEXITSTATUS(*status), 0);
        } else {
            // Paused: no box comes any more, however long one waits.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            EXPECT_EQ(ReportsShown(probeLog), reports) << "the typing did not reach the alpha box";
            program.Signal(SIGTERM);
            const auto status = program.Wait(std::chrono::seconds(10));
            ASSERT_TRUE(status && WIFEXITED(*status));
            EXPECT_EQ(WEXITSTATUS(*status), 0);
        }
        const auto events = TimedEvents(probeLog);
        EXPECT_EQ(events.empty() ? "" : events.back().what, "OnDestroy Form1");
        EXPECT_EQ(ReportsShown(probeLog), reports) << "a report came before the user could act";
        const long long gap = ShortestGapBetweenReports(events);
        if (gap >= 0) {
            EXPECT_GE(gap, 495) << "a report came back before a full interval";
        }
    }
}
