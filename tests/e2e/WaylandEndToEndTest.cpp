// The real program on a Wayland compositor with no X display at all: it
// comes up natively, at its designed outer size with the decoration Qt draws,
// shows the cells where they belong, animates, and ends cleanly on signals.
#include <gtest/gtest.h>

#include <cstring>

#include "GridPicture.h"
#include "WaylandSession.h"

namespace {

// The top-left corner of the grid: the first row with 400 green pixels in a
// run (the top edge of the first row of cells), at the run's left end.
std::optional<QPoint> GridOrigin(const QImage& shot, const QRect& within) {
    for (int y = within.top(); y <= within.bottom(); ++y) {
        int run = 0;
        for (int x = within.left(); x <= within.right(); ++x) {
            run = shot.pixel(x, y) == kCellGreen ? run + 1 : 0;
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
        // The window is up once the screen holds more than the background.
        ASSERT_TRUE(WaitFor(
            [&] {
                shot = session->Screenshot();
                window = WaylandSession::Windows(shot);
                return program.Poll() || (window.isValid() && GridOrigin(shot, window).has_value());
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
    ExpectPanelWithCellsInside(shot.copy(QRect(grid - QPoint(2, 2), QSize(404, 404))));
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
