#include "core/AnimationCommand.h"
#include "core/Content.h"
#include "core/DisplayMetrics.h"
#include "core/EffectCommand.h"
#include "core/EffectPlacement.h"
#include "engine/display/Quad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const double Endless = std::numeric_limits<double>::quiet_NaN();

struct EffectCase {
    const char *event;
    bool command;
    const char *effect;
    double duration;
};

class EffectCommandTest : public testing::TestWithParam<EffectCase> {};

TEST_P(EffectCommandTest, ParsesNameVerbatimAndDuration) {
    const EffectCase &c = GetParam();
    const auto command = EffectCommand::parse(QString::fromUtf8(c.event));
    ASSERT_EQ(command.has_value(), c.command);
    if (!command)
        return;
    EXPECT_EQ(command->effect, QString::fromUtf8(c.effect));
    if (std::isnan(c.duration))
        EXPECT_FALSE(command->duration.has_value());
    else
        EXPECT_EQ(command->duration, c.duration);
}

INSTANTIATE_TEST_SUITE_P(Table, EffectCommandTest,
                         testing::Values(EffectCase{"show(rain)", true, "rain", Endless},
                                         EffectCase{"show(bubble,2)", true, "bubble", 2},
                                         EffectCase{"show(bubble, 2)", true, "bubble", 2},
                                         EffectCase{"show(bubble, 2.5 )", true, "bubble", 2.5},
                                         EffectCase{"show( rain,3)", true, " rain", 3},
                                         EffectCase{"show(rain,)", true, "rain", Endless},
                                         EffectCase{"show(rain,soon)", true, "rain", Endless},
                                         EffectCase{"show(rain,0)", true, "rain", 0},
                                         EffectCase{"show(rain,-1)", true, "rain", -1},
                                         EffectCase{"show(rain,2,9)", true, "rain", 2},
                                         EffectCase{"show(rain", true, "rain", Endless},
                                         EffectCase{"showrain)", true, "showrain", Endless},
                                         EffectCase{"show()", true, "", Endless},
                                         EffectCase{"Show(rain)", false, "", Endless},
                                         EffectCase{"play(hero,tap)", false, "", Endless},
                                         EffectCase{"", false, "", Endless}));

struct AnimationCase {
    const char *event;
    bool command;
    const char *armature;
    const char *animation;
};

class AnimationCommandTest : public testing::TestWithParam<AnimationCase> {};

TEST_P(AnimationCommandTest, NeedsExactlyTwoVerbatimParameters) {
    const AnimationCase &c = GetParam();
    const auto command = AnimationCommand::parse(QString::fromUtf8(c.event));
    ASSERT_EQ(command.has_value(), c.command);
    if (!command)
        return;
    EXPECT_EQ(command->armature, QString::fromUtf8(c.armature));
    EXPECT_EQ(command->animation, QString::fromUtf8(c.animation));
}

INSTANTIATE_TEST_SUITE_P(Table, AnimationCommandTest,
                         testing::Values(AnimationCase{"play(hero,wave)", true, "hero", "wave"},
                                         AnimationCase{"play(hero, wave)", true, "hero", " wave"},
                                         AnimationCase{"play(scene,intro)", true, "scene", "intro"},
                                         AnimationCase{"play(hero,wave", true, "hero", "wave"},
                                         AnimationCase{"play(hero)", false, "", ""},
                                         AnimationCase{"play(hero,wave,)", false, "", ""},
                                         AnimationCase{"play(,)", true, "", ""},
                                         AnimationCase{"show(hero,wave)", false, "", ""}));

struct SwipeCase {
    double dx, dy;
    QStringList animations;
};

class SwipeDirectionTest : public testing::TestWithParam<SwipeCase> {};

TEST_P(SwipeDirectionTest, OffsetsBeyondTenPixelsPickTheAnimation) {
    const SwipeCase &c = GetParam();
    EXPECT_EQ(Content::swipeAnimations(c.dx, c.dy), c.animations);
    // A swipe only reaches an armature that has one of the swipes' animations.
    for (const QString &name : c.animations)
        EXPECT_TRUE(Content::swipeGestureAnimations().contains(name)) << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, SwipeDirectionTest,
                         testing::Values(SwipeCase{40, 0, {QStringLiteral("swipe_right")}},
                                         SwipeCase{-40, 0, {QStringLiteral("swipe_left")}},
                                         SwipeCase{0, 40, {QStringLiteral("swipe_down")}},
                                         SwipeCase{0, -40, {QStringLiteral("swipe_up")}},
                                         SwipeCase{10, -10, {}},
                                         SwipeCase{10.5, 0, {QStringLiteral("swipe_right")}},
                                         SwipeCase{0, 0, {}}));

struct PlacementCase {
    const char *effect;
    const char *sender;
    int scaleFactor;
    double x, y, xVariance, yVariance;
};

class EffectPlacementTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(EffectPlacementTest, FollowsTheSenderAndTheEffectsKind) {
    const PlacementCase &c = GetParam();
    DisplayMetrics metrics;
    metrics.scaleFactor = c.scaleFactor;
    metrics.positionRatioX = 0.5;
    metrics.positionRatioY = 0.25;
    Quad sender(100, 40, Qt::red);
    // Placed and scaled in its parent: the effect, its child, stands in its own coordinates
    // and spreads over its size in the parent.
    sender.setPosition(30, -20);
    sender.setScale(2);
    const EffectPlacement place = EffectPlacement::forEffect(
        QString::fromUtf8(c.effect), QString::fromUtf8(c.sender), sender, metrics);
    EXPECT_DOUBLE_EQ(place.x, c.x);
    EXPECT_DOUBLE_EQ(place.y, c.y);
    EXPECT_DOUBLE_EQ(place.xVariance, c.xVariance);
    EXPECT_DOUBLE_EQ(place.yVariance, c.yVariance);
}

INSTANTIATE_TEST_SUITE_P(Table, EffectPlacementTest,
                         testing::Values(PlacementCase{"rain", "scene", 1, 0, -320, 360, 0},
                                         PlacementCase{"snow", "scene", 3, 0, -960, 1080, 0},
                                         PlacementCase{"storm", "scene", 2, 0, -640, 720, 0},
                                         PlacementCase{"dandelion", "scene", 1, 0, -320, 360, 640},
                                         PlacementCase{"bubble", "scene", 1, 0, 320, 360, 0},
                                         PlacementCase{"fire", "scene", 3, 0, 960, 1080, 0},
                                         PlacementCase{"flame", "scene", 1, 0, 320, 360, 0},
                                         PlacementCase{"dust", "scene", 1, 0, 0, 360, 640},
                                         PlacementCase{"star", "scene", 2, 0, 0, 720, 0},
                                         PlacementCase{"rain", "Cloud", 1, 50, 20, 100, 20},
                                         PlacementCase{"dust", "Hero", 3, 50, 20, 100, 20}));

struct SoundPathCase {
    const char *name;
    bool accepted;
};

class SoundEventPathTest : public testing::TestWithParam<SoundPathCase> {};

TEST_P(SoundEventPathTest, StaysInsideTheItemFolder) {
    const SoundPathCase &c = GetParam();
    const auto path =
        Content::soundEventPath(QStringLiteral("/data/items/101"), QString::fromUtf8(c.name));
    EXPECT_EQ(path.has_value(), c.accepted) << c.name;
    if (path) {
        EXPECT_TRUE(path->startsWith(QStringLiteral("/data/items/101/")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SoundEventPathTest,
    testing::Values(SoundPathCase{"pop.mp3", true}, SoundPathCase{"sounds/pop.mp3", true},
                    SoundPathCase{"sounds/../pop.mp3", true}, SoundPathCase{"../pop.mp3", false},
                    SoundPathCase{"../101x/pop.mp3", false},
                    SoundPathCase{"a/../../pop.mp3", false}, SoundPathCase{"/etc/passwd", false},
                    SoundPathCase{"\\etc\\passwd", false}, SoundPathCase{"..", false},
                    SoundPathCase{".", false}, SoundPathCase{"", false}));

} // namespace
