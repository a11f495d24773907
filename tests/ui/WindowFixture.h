#pragma once
// Helpers for tests of the shown main window on Qt's offscreen platform.
#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <functional>

#include "GridFixture.h"

// Runs the event loop until the condition holds or the deadline passes;
// tells whether it held.
inline bool WaitUntil(const std::function<bool()>& condition, int deadlineMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > deadlineMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// Runs the event loop for a while, for tests that show that nothing happens.
inline void RunEventLoopFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A main window made as start-up makes it, shown and active, with the comma
// as the decimal separator so that the designed "1,9" is a number.
class ShownWindow : public testing::Test {
protected:
    void SetUp() override {
        form.reset(Construct<TForm1>(nullptr));
        form->Show();
        window = form->Widget();
        window->activateWindow();
        ASSERT_TRUE(WaitUntil([this] { return QApplication::activeWindow() == window; }));
    }

    ScopedDecimalSeparator comma{","};
    FormPtr form;
    QWidget* window = nullptr;
};
