// The real program in a real X session with a window manager: what the user
// sees, and what typing and clicking do.
#include <gtest/gtest.h>

#include "GridPicture.h"
#include "XSession.h"

namespace {

constexpr QRect kGridArea(10, 11, 400, 400);    // the panel's client area, in client coordinates
constexpr QRect kPanelArea(8, 9, 404, 404);     // the panel with its sunken edge
constexpr QRect kLabelArea(420, 44, 82, 18);    // where the step count shows, right edge at 501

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
    ExpectPanelWithCellsInside(program->Grab(kPanelArea));
    EXPECT_EQ(program->OuterSize(), QSize(609, 457)) << "frame and title bar included";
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
