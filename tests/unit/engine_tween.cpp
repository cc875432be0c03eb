#include "engine/display/DisplayObject.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweener.h"

#include <QCoreApplication>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <vector>

namespace {

enum class Target { Item, Display };

struct TweenCase {
    const char *name;
    Target target;
    qreal to;
    int durationMs;
    int repeatCount;
    bool alternate;
    QEasingCurve::Type easing;
    int delayMs;
    // Time since the start, value of the target then.
    std::vector<std::pair<int, qreal>> samples;
    QAbstractAnimation::State endState;
};

class TweenValuesTest : public testing::TestWithParam<TweenCase> {};

TEST_P(TweenValuesTest, TargetTakesTheValuesOfEachPass) {
    const TweenCase &c = GetParam();
    QQuickItem item;
    DisplayObject display;
    Tween *tween = c.target == Target::Item ? Tween::opacity(&item, c.to, c.durationMs)
                                            : Tween::alpha(&display, c.to, c.durationMs);
    const auto value = [&] { return c.target == Target::Item ? item.opacity() : display.alpha(); };
    tween->setRepeatCount(c.repeatCount);
    tween->setAlternate(c.alternate);
    tween->setEasing(c.easing);
    tween->setDelay(c.delayMs);
    Tweener tweener;
    tweener.start(tween);
    for (const auto &[time, expected] : c.samples) {
        tween->setCurrentTime(time);
        EXPECT_NEAR(value(), expected, 1e-6) << "at " << time << " ms";
    }
    EXPECT_EQ(tween->state(), c.endState);
}

INSTANTIATE_TEST_SUITE_P(
    Passes, TweenValuesTest,
    testing::Values(
        // The tap blink: ten alternating passes of one second from 1 to 0.2.
        TweenCase{"blink",
                  Target::Display,
                  0.2,
                  1000,
                  10,
                  true,
                  QEasingCurve::Linear,
                  0,
                  {{0, 1.0},
                   {500, 0.6},
                   {1000, 0.2},
                   {1500, 0.6},
                   {2000, 1.0},
                   {8750, 0.4},
                   {9000, 0.2},
                   {9500, 0.6},
                   {10000, 1.0}},
                  QAbstractAnimation::Stopped},
        // The countdown blink: endless alternating half seconds to 0, quadratic in and out.
        TweenCase{"countdown",
                  Target::Item,
                  0.0,
                  500,
                  0,
                  true,
                  QEasingCurve::InOutQuad,
                  0,
                  {{125, 0.875}, {250, 0.5}, {500, 0.0}, {625, 0.125}, {1000, 1.0}, {60125, 0.875}},
                  QAbstractAnimation::Running},
        TweenCase{"dimming",
                  Target::Item,
                  0.3,
                  500,
                  1,
                  false,
                  QEasingCurve::Linear,
                  0,
                  {{250, 0.65}, {500, 0.3}},
                  QAbstractAnimation::Stopped},
        TweenCase{"repeatWithoutAlternation",
                  Target::Display,
                  0.0,
                  100,
                  3,
                  false,
                  QEasingCurve::Linear,
                  0,
                  {{50, 0.5}, {100, 0.0}, {150, 0.5}, {300, 0.0}},
                  QAbstractAnimation::Stopped},
        TweenCase{"delayed",
                  Target::Display,
                  0.0,
                  100,
                  1,
                  false,
                  QEasingCurve::Linear,
                  200,
                  {{100, 1.0}, {250, 0.5}, {300, 0.0}},
                  QAbstractAnimation::Stopped}),
    [](const testing::TestParamInfo<TweenCase> &info) { return std::string(info.param.name); });

TEST(TweenerTest, CompleteJumpsEveryTweenOfTheTargetToItsEnd) {
    Tweener tweener;
    DisplayObject display;
    DisplayObject other;
    Tween *blink = Tween::alpha(&display, 0.2, 1000);
    blink->setRepeatCount(10);
    blink->setAlternate(true);
    tweener.start(blink);
    Tween *endless = Tween::alpha(&display, 0.0, 500);
    endless->setRepeatCount(0);
    endless->setAlternate(true);
    tweener.start(endless);
    Tween *unrelated = tweener.start(Tween::alpha(&other, 0.0, 1000));
    blink->setCurrentTime(1300);
    unrelated->setCurrentTime(500);
    ASSERT_LT(display.alpha(), 1.0);

    tweener.completeTweens(&display);
    EXPECT_DOUBLE_EQ(display.alpha(), 1.0);
    EXPECT_FALSE(tweener.containsTweens(&display));
    EXPECT_TRUE(tweener.containsTweens(&other));
    EXPECT_DOUBLE_EQ(other.alpha(), 0.5);
}

TEST(TweenerTest, RemoveLeavesTheValueWhereItIs) {
    Tweener tweener;
    QQuickItem item;
    Tween *tween = tweener.start(Tween::opacity(&item, 0.0, 1000));
    tween->setCurrentTime(400);
    tweener.removeTweens(&item);
    EXPECT_FALSE(tweener.containsTweens(&item));
    EXPECT_DOUBLE_EQ(item.opacity(), 0.6);
}

TEST(TweenerTest, DisposingTheDisplayDropsItsTweens) {
    Tweener tweener;
    auto *display = new DisplayObject;
    tweener.start(Tween::alpha(display, 0.0, 1000));
    display->dispose();
    EXPECT_FALSE(tweener.containsTweens(display));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tweener.findChildren<Tween *>().isEmpty());
}

} // namespace
