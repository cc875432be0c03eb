#include "engine/time/FixedStep.h"
#include "engine/time/Timer.h"

#include <gtest/gtest.h>

#include <cmath>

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

TEST_F(ManualTimerTest, SingleShotRunsOnceAndDiesWithItsContext) {
    int count = 0;
    auto *context = new QObject;
    Timer::singleShot(10, context, [&] { ++count; });
    Timer::singleShot(20, context, [&] { ++count; });
    Timer::advanceManualClock(15);
    delete context;
    Timer::advanceManualClock(15);
    EXPECT_EQ(count, 1);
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

// Ten seconds of a display at `hz`, each frame `jitter` seconds early and late by turns.
struct FrameRateCase {
    const char *name;
    double hz;
    double jitter;
    // The clock's time over the real time.
    double rate;
};

void PrintTo(const FrameRateCase &c, std::ostream *out) {
    *out << c.name;
}

class FixedStepRateTest : public testing::TestWithParam<FrameRateCase> {};

TEST_P(FixedStepRateTest, KeepsRealTimeOnFastDisplaysAndSlowsOnSlowOnes) {
    const FrameRateCase &c = GetParam();
    FixedStep fixed(1.0 / 60);
    double wall = 0;
    int steps = 0;
    const int frames = int(std::lround(c.hz * 10));
    for (int i = 0; i < frames; ++i) {
        const double seconds = 1.0 / c.hz + (i % 2 ? c.jitter : -c.jitter);
        wall += seconds;
        steps += fixed.frame(seconds) ? 1 : 0;
    }
    EXPECT_NEAR(steps * fixed.step() / wall, c.rate, c.rate * 0.02) << steps << " steps";
}

INSTANTIATE_TEST_SUITE_P(
    Displays, FixedStepRateTest,
    testing::Values(FrameRateCase{"Hz30", 30, 0, 0.5}, FrameRateCase{"Hz50", 50, 0, 50.0 / 60},
                    FrameRateCase{"Hz60", 60, 0, 1}, FrameRateCase{"Hz60Jitter3ms", 60, 0.003, 1},
                    FrameRateCase{"Hz75", 75, 0, 1}, FrameRateCase{"Hz90", 90, 0, 1},
                    FrameRateCase{"Hz120", 120, 0, 1},
                    FrameRateCase{"Hz120Jitter2ms", 120, 0.002, 1},
                    FrameRateCase{"Hz144", 144, 0, 1}, FrameRateCase{"Hz180", 180, 0, 1},
                    FrameRateCase{"Hz240", 240, 0, 1}),
    [](const testing::TestParamInfo<FrameRateCase> &info) { return info.param.name; });

TEST(FixedStepTest, ALateFrameTakesOneStepAndLaterFramesDoNotMakeUpForIt) {
    FixedStep fixed(1.0 / 60);
    EXPECT_TRUE(fixed.frame(5.0));
    EXPECT_TRUE(fixed.frame(1.0 / 60));
    EXPECT_TRUE(fixed.frame(0.1));
    // A display at 120 Hz after the late frame: one step per 1/60 s, the lost time stays lost.
    int steps = 0;
    for (int i = 0; i < 120; ++i)
        steps += fixed.frame(1.0 / 120) ? 1 : 0;
    EXPECT_LE(steps, 61);
    EXPECT_GE(steps, 59);
}

TEST(FixedStepTest, TellsWhenTheNextFrameWouldStepAndStartsAfreshAfterAReset) {
    FixedStep fixed(1.0 / 60);
    EXPECT_DOUBLE_EQ(fixed.untilDue(), 0.0);
    EXPECT_TRUE(fixed.frame(0.0));
    EXPECT_NEAR(fixed.untilDue(), 0.75 / 60, 1e-12);
    EXPECT_FALSE(fixed.frame(0.005));
    EXPECT_NEAR(fixed.untilDue(), 0.75 / 60 - 0.005, 1e-12);
    EXPECT_TRUE(fixed.frame(fixed.untilDue()));
    // Taken a quarter of a step early: that quarter is owed to the next step.
    EXPECT_NEAR(fixed.untilDue(), 1.0 / 60, 1e-12);
    fixed.reset();
    EXPECT_DOUBLE_EQ(fixed.untilDue(), 0.0);
    EXPECT_TRUE(fixed.frame(0.0));
}

} // namespace
