/*
 * Runs a TTimer in the real event loop and records when its ticks arrive, to check how it treats
 * missed ticks and being enabled again. The limits are wide because the times are real.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <thread>
#include <vector>

#include "TTimer.h"

TEST(TTimer, TicksThatFallDueDuringALongHandlerCollapseIntoOne) {
    TTimer timer(nullptr);
    std::vector<qint64> ticks;
    QElapsedTimer clock;
    clock.start();
    timer.SetInterval(100);
    timer.SetOnTimer([&](TObject*) {
        ticks.push_back(clock.elapsed());
        if (ticks.size() == 1) std::this_thread::sleep_for(std::chrono::milliseconds(550));  // five intervals
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.size() >= 3; }, 3000));
    timer.SetEnabled(false);
    // After the long handler: one tick at once, then the rhythm again, no
    // backlog of the five that fell due.
    EXPECT_LT(ticks[1] - ticks[0], 650);
    // Backlogged ticks would arrive almost together. The limit is below 100 because the late tick
    // need not shift the rhythm.
    EXPECT_GE(ticks[2] - ticks[1], 60);
}

TEST(TTimer, EnablingAnEnabledTimerKeepsItsRhythmAndADisabledOneStartsAnew) {
    TTimer timer(nullptr);
    std::vector<qint64> ticks;
    QElapsedTimer clock;
    timer.SetInterval(300);
    timer.SetOnTimer([&](TObject*) { ticks.push_back(clock.elapsed()); });
    clock.start();
    QTest::qWait(150);
    timer.SetEnabled(true);  // already enabled: no restart
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.size() == 1; }, 2000));
    EXPECT_LT(ticks[0], 400) << "a restart would have put the tick at 450 ms";

    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Armed());
    // Restarted just before enabling, so that ticks[1] counts from that moment.
    clock.restart();
    timer.SetEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.size() == 2; }, 2000));
    EXPECT_GE(ticks[1], 290) << "a new interval from the moment it was enabled";
}
