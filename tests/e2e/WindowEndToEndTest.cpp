// The real program in a real X session with a window manager: what the user
// sees, and what typing and clicking do.
#include <gtest/gtest.h>

#include "XSession.h"

namespace {

constexpr QRect kGridArea(10, 11, 400, 400);    // the panel's client area, in client coordinates
constexpr QRect kPanelArea(8, 9, 404, 404);     // the panel with its sunken edge
constexpr QRect kLabelArea(420, 44, 82, 18);    // where the step count shows, right edge at 501

const QRgb kGreen = qRgb(0, 128, 0);

class WindowEndToEnd : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        if (HasFatalFailure()) return;
        program = std::make_unique<ProgramWindow>(*session, GROWTH_BINARY,
                                                  std::vector<std::string>{"LC_ALL=de_DE.UTF-8"});
        ASSERT_TRUE(program->Found()) << "the window did not come up";
    }

    // Waits until the given area looks different from the picture given.
    bool ChangesFrom(const QImage& before, const QRect& area, std::chrono::milliseconds deadline) {
        return WaitFor([&] { return program->Grab(area) != before; }, deadline, std::chrono::milliseconds(100));
    }

    std::unique_ptr<ProgramWindow> program;
};

}  // namespace

TEST_F(WindowEndToEnd, ShowsTheCellsEdgeToEdgeInsideTheSunkenFrame) {
    const QRect client = program->ClientRect();
    EXPECT_GE(client.width(), 590);
    EXPECT_GE(client.height(), 414);
    const QImage grid = program->Grab(kGridArea);
    ASSERT_EQ(grid.size(), QSize(400, 400));
    for (int c = 0; c < 20; ++c) {
        for (int r = 0; r < 20; ++r) {
            SCOPED_TRACE(testing::Message() << "cell " << c << "," << r);
            // The green ring of every cell, its four corners and mid-edges.
            for (const QPoint ring : {QPoint(0, 0), QPoint(19, 0), QPoint(0, 19), QPoint(19, 19), QPoint(10, 0),
                                      QPoint(0, 10), QPoint(19, 10), QPoint(10, 19)})
                ASSERT_EQ(grid.pixel(20 * c + ring.x(), 20 * r + ring.y()), kGreen);
            // A grey or red inside, the same all over.
            const QRgb inside = grid.pixel(20 * c + 1, 20 * r + 1);
            ASSERT_TRUE((qRed(inside) == qGreen(inside) && qGreen(inside) == qBlue(inside)) || inside == qRgb(255, 0, 0));
            for (int y = 1; y < 19; ++y)
                for (int x = 1; x < 19; ++x) ASSERT_EQ(grid.pixel(20 * c + x, 20 * r + y), inside);
        }
    }
    // The two pixels around the client area are the sunken edge, not the
    // cells and not the bitmap's white beyond them.
    const QImage panel = program->Grab(kPanelArea);
    for (int i = 2; i < 402; ++i) {
        for (const QPoint edge : {QPoint(i, 0), QPoint(i, 1), QPoint(0, i), QPoint(1, i), QPoint(i, 402), QPoint(i, 403),
                                  QPoint(402, i), QPoint(403, i)}) {
            ASSERT_NE(panel.pixel(edge), kGreen) << edge.x() << "," << edge.y();
        }
        ASSERT_NE(panel.pixel(1, i), qRgb(255, 255, 255)) << "the inner dark line of the sunken edge";
    }
}

TEST_F(WindowEndToEnd, TheLabelCountsTypingPausesAndReStartResumes) {
    const QImage first = program->Grab(kLabelArea);
    ASSERT_TRUE(ChangesFrom(first, kLabelArea, std::chrono::seconds(3))) << "no step completed";
    const QImage second = program->Grab(kLabelArea);
    ASSERT_TRUE(ChangesFrom(second, kLabelArea, std::chrono::seconds(3))) << "the count did not go on";

    program->Click(kAlphaBox.x(), kAlphaBox.y());
    program->Type("0");
    // A tick may still land before the key does; then the count must settle.
    ASSERT_TRUE(WaitFor(
        [&] {
            const QImage before = program->Grab(kLabelArea);
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            return program->Grab(kLabelArea) == before;
        },
        std::chrono::seconds(5)))
        << "the steps did not stop";
    const QImage pausedLabel = program->Grab(kLabelArea);
    const QImage pausedGrid = program->Grab(kGridArea);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // three intervals: nothing may happen
    EXPECT_EQ(program->Grab(kLabelArea), pausedLabel) << "a step ran after the edit";
    EXPECT_EQ(program->Grab(kGridArea), pausedGrid);

    program->Click(kRestart.x(), kRestart.y());
    EXPECT_TRUE(ChangesFrom(pausedLabel, kLabelArea, std::chrono::seconds(3))) << "re-start did not resume";
}
