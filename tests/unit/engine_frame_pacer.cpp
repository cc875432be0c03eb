#include "engine/display/FramePacer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QSignalSpy>
#include <QWindow>

#include <cmath>
#include <memory>
#include <ostream>

namespace {

// A window that counts the frames it was let make.
class CountingWindow : public QWindow {
public:
    int frames = 0;

protected:
    bool event(QEvent *event) override {
        if (event->type() == QEvent::UpdateRequest)
            ++frames;
        return QWindow::event(event);
    }
};

class FramePacerTest : public testing::Test {
protected:
    // The platform's request for a frame, at `seconds` on the test's clock.
    void askAt(double seconds) {
        m_now = std::llround(seconds * 1e9);
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&m_window, &request);
    }

    CountingWindow m_window;
    qint64 m_now = 0;
    FramePacer *m_pacer = new FramePacer(&m_window, [this] { return m_now; });
};

// Ten seconds of a display asking for a frame `hz` times a second, each ask `jitter` seconds
// early and late by turns.
struct AskCase {
    const char *name;
    double hz;
    double jitter;
    // Frames let through per second.
    double frameRate;
};

void PrintTo(const AskCase &c, std::ostream *out) {
    *out << c.name;
}

class FramePacerRateTest : public FramePacerTest, public testing::WithParamInterface<AskCase> {};

TEST_P(FramePacerRateTest, LetsAtMostSixtyFramesASecondThrough) {
    const AskCase &c = GetParam();
    QSignalSpy starting(m_pacer, &FramePacer::frameStarting);
    double wall = 0;
    double shortest = 1;
    double previous = -1;
    QObject::connect(m_pacer, &FramePacer::frameStarting, m_pacer, [&] {
        if (previous >= 0)
            shortest = std::min(shortest, wall - previous);
        previous = wall;
    });
    const int asks = int(std::lround(c.hz * 10));
    for (int i = 0; i < asks; ++i) {
        wall = i / c.hz + (i % 2 ? c.jitter : -c.jitter);
        askAt(std::max(0.0, wall));
    }
    const double seconds = double(asks) / c.hz;
    EXPECT_NEAR(m_window.frames / seconds, c.frameRate, c.frameRate * 0.02);
    EXPECT_LE(m_window.frames, int(seconds * 60) + 1);
    // Every frame let through was announced first, and none came sooner than FixedStep allows.
    EXPECT_EQ(starting.count(), m_window.frames);
    EXPECT_GE(shortest, FramePacer::FrameInterval * 0.25 - 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Displays, FramePacerRateTest,
    testing::Values(AskCase{"Hz30", 30, 0, 30}, AskCase{"Hz50", 50, 0, 50},
                    AskCase{"Hz60", 60, 0, 60}, AskCase{"Hz60Jitter3ms", 60, 0.003, 60},
                    AskCase{"Hz90", 90, 0, 60}, AskCase{"Hz120", 120, 0, 60},
                    AskCase{"Hz144Jitter2ms", 144, 0.002, 60}, AskCase{"Hz180", 180, 0, 60},
                    AskCase{"Hz500", 500, 0, 60}),
    [](const testing::TestParamInfo<AskCase> &info) { return info.param.name; });

TEST_F(FramePacerTest, AFrameAskedTooSoonIsHeldUntilItsStepIsDue) {
    QSignalSpy starting(m_pacer, &FramePacer::frameStarting);
    askAt(0);
    ASSERT_EQ(m_window.frames, 1);
    EXPECT_FALSE(m_pacer->isHolding());

    askAt(0.005);
    EXPECT_EQ(m_window.frames, 1);
    EXPECT_TRUE(m_pacer->isHolding());
    EXPECT_NEAR(m_pacer->untilDue(), FramePacer::FrameInterval * 0.75 - 0.005, 1e-9);

    // Released a little early, it is held once more.
    m_now = std::llround(0.010 * 1e9);
    m_pacer->releaseHeldFrame();
    EXPECT_EQ(m_window.frames, 1);
    EXPECT_TRUE(m_pacer->isHolding());

    m_now = std::llround(FramePacer::FrameInterval * 1e9);
    m_pacer->releaseHeldFrame();
    EXPECT_EQ(m_window.frames, 2);
    EXPECT_FALSE(m_pacer->isHolding());
    ASSERT_EQ(starting.count(), 2);
    EXPECT_DOUBLE_EQ(starting.at(0).at(0).toDouble(), 0.0);
    EXPECT_NEAR(starting.at(1).at(0).toDouble(), FramePacer::FrameInterval, 1e-9);

    // Nothing held: a release does nothing.
    m_pacer->releaseHeldFrame();
    EXPECT_EQ(m_window.frames, 2);
}

TEST(FramePacerOf, IsOnePerWindowAndGoesWithIt) {
    auto first = std::make_unique<QWindow>();
    QWindow second;
    FramePacer *pacer = FramePacer::of(first.get());
    ASSERT_NE(pacer, nullptr);
    EXPECT_EQ(FramePacer::of(first.get()), pacer);
    EXPECT_NE(FramePacer::of(&second), pacer);
    EXPECT_EQ(FramePacer::of(nullptr), nullptr);
    QSignalSpy gone(pacer, &QObject::destroyed);
    first.reset();
    EXPECT_EQ(gone.count(), 1);
}

} // namespace
