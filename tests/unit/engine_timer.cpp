#include "engine/time/Timer.h"

#include <gtest/gtest.h>

namespace {

class ManualTimerTest : public testing::Test {
protected:
    void SetUp() override { Timer::setManualClock(true); }
    void TearDown() override { Timer::setManualClock(false); }
};

TEST_F(ManualTimerTest, FiresInDeadlineOrderAndRepeats) {
    QStringList fired;
    Timer repeating(100, false);
    Timer once(250, true);
    QObject::connect(&repeating, &Timer::timeout,
                     [&] { fired << QStringLiteral("r%1").arg(Timer::manualNow()); });
    QObject::connect(&once, &Timer::timeout,
                     [&] { fired << QStringLiteral("o%1").arg(Timer::manualNow()); });
    const qint64 start = Timer::manualNow();
    repeating.start();
    once.start();
    Timer::advanceManualClock(99);
    EXPECT_TRUE(fired.isEmpty());
    Timer::advanceManualClock(201);
    EXPECT_EQ(fired, (QStringList{QStringLiteral("r%1").arg(start + 100),
                                  QStringLiteral("r%1").arg(start + 200),
                                  QStringLiteral("o%1").arg(start + 250),
                                  QStringLiteral("r%1").arg(start + 300)}));
    EXPECT_FALSE(once.isActive());
    EXPECT_TRUE(repeating.isActive());
}

TEST_F(ManualTimerTest, StopAndRestartCancelPendingTimeouts) {
    int count = 0;
    Timer timer(750, true);
    QObject::connect(&timer, &Timer::timeout, [&] { ++count; });
    timer.start();
    Timer::advanceManualClock(500);
    timer.start(); // restarting moves the deadline
    Timer::advanceManualClock(500);
    EXPECT_EQ(count, 0);
    timer.stop();
    Timer::advanceManualClock(1000);
    EXPECT_EQ(count, 0);
}

TEST_F(ManualTimerTest, TimerStoppedFromAnotherTimersCallbackDoesNotFire) {
    Timer first(10, true);
    Timer second(10, true);
    int secondFired = 0;
    QObject::connect(&first, &Timer::timeout, [&] { second.stop(); });
    QObject::connect(&second, &Timer::timeout, [&] { ++secondFired; });
    first.start();
    second.start();
    Timer::advanceManualClock(20);
    EXPECT_EQ(secondFired, 0);
}

} // namespace
