/*
 * Checks the skeleton engine from the small parts up: key easing curves, the sines and cosines
 * behind bone axes, composed bone matrices, loop and turn rules, then the parsing of skeleton and
 * atlas files, good and bad. Most tests follow one path: JSON text goes into a SkeletonFactory
 * under a data name, buildArmature makes an Armature from it, play starts an animation,
 * advanceTime moves it on, and the resulting matrices or signals are compared with numbers worked
 * out by hand. Later tests run exported files from the fixtures and add a texture page before
 * building. The skeleton and its atlas meet through the data name they are both registered under,
 * so the two must be given the same one.
 */
#include "engine/display/Image.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Armature.h"
#include "engine/skeleton/Bone.h"
#include "engine/skeleton/KeyEasing.h"
#include "engine/skeleton/SinCos.h"
#include "engine/skeleton/SkeletonFactory.h"
#include "engine/skeleton/SkeletonParser.h"
#include "engine/skeleton/Slot.h"
#include "engine/skeleton/TextureAtlasData.h"
#include "support/Fixtures.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Runs the pending deferred deletions at once. Qt holds DeferredDelete events until control
// returns to an event loop, and a test body has none running, so without this call an object given
// to deleteLater would still exist when the test looks for it. The null receiver means the events
// of every object are delivered.
void deleteDisposed() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// ---- easing ------------------------------------------------------------------------------

struct EasingCase {
    // Printed on failure, as the numbers alone don't say which rule broke.
    const char *label;
    // Control points as flat x, y pairs, with the ends (0,0) and (1,1) left out. When the list is
    // not empty it decides the easing and tweenEasing is ignored.
    QList<double> curve;
    // NaN stands for a key without any tweenEasing, which is not the same as 0: NaN holds the
    // key's value and 0 moves linearly.
    double tweenEasing;
    double progress;
    double expected;
};

class EasingTest : public testing::TestWithParam<EasingCase> {};

TEST_P(EasingTest, MatchesFormula) {
    const EasingCase &c = GetParam();
    // A long key samples its curve finely enough to follow it closely.
    const KeyEasing easing =
        c.curve.isEmpty() ? KeyEasing::tween(c.tweenEasing) : KeyEasing::curve(c.curve, 1000);
    // The tolerance is this wide because a curve is answered from samples rather than solved
    // exactly, so results between two samples are slightly off.
    EXPECT_NEAR(easing.apply(c.progress), c.expected, 1e-3) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EasingTest,
    testing::Values(
        EasingCase{"absent tweenEasing holds", {}, std::nan(""), 0.7, 0.0},
        EasingCase{"0 is linear", {}, 0.0, 0.25, 0.25},
        EasingCase{"-1 eases in", {}, -1.0, 0.5, 0.25},
        EasingCase{"0.5 eases out", {}, 0.5, 0.5, 0.625},
        EasingCase{"2 eases in and out", {}, 2.0, 0.25, 0.5 * (1.0 - std::cos(M_PI / 4))},
        EasingCase{"curve with straight controls", {0.0, 0.0, 1.0, 1.0}, 0.0, 0.3, 0.3},
        EasingCase{"symmetric curve at its middle", {0.5, 0.0, 0.5, 1.0}, 0.0, 0.5, 0.5},
        EasingCase{"ease-in curve", {0.42, 0.0, 1.0, 1.0}, 0.0, 0.5, 0.315357},
        EasingCase{"ease-in curve early", {0.42, 0.0, 1.0, 1.0}, 0.0, 0.25, 0.093465},
        EasingCase{"asymmetric curve", {0.25, 0.1, 0.25, 1.0}, 0.0, 0.5, 0.802403},
        EasingCase{"two segments, first",
                   {0.5 / 3, 0.8 / 3, 1.0 / 3, 1.6 / 3, 0.5, 0.8, 0.5 + 0.5 / 3, 0.8 + 0.2 / 3,
                    0.5 + 1.0 / 3, 0.8 + 0.4 / 3},
                   0.0,
                   0.25,
                   0.4},
        EasingCase{"two segments, second",
                   {0.5 / 3, 0.8 / 3, 1.0 / 3, 1.6 / 3, 0.5, 0.8, 0.5 + 0.5 / 3, 0.8 + 0.2 / 3,
                    0.5 + 1.0 / 3, 0.8 + 0.4 / 3},
                   0.0,
                   0.75,
                   0.9},
        EasingCase{"malformed curve is linear", {0.1, 0.2, 0.3}, 0.0, 0.6, 0.6}));

// ---- bone world transforms ---------------------------------------------------------------

// A scaled root, a turned arm and one child per inherit flag. Expected matrices below are
// worked out by hand from M(x, y, r, k, sx, sy) composed child-then-parent.
const char *const ComposedBones = R"({"bone":[
  {"name":"root","transform":{"x":10,"y":20,"scX":2,"scY":2}},
  {"name":"arm","parent":"root","transform":{"x":15,"skX":90,"skY":90}},
  {"name":"hand","parent":"arm","transform":{"x":10}},
  {"name":"noScale","parent":"arm","inheritScale":false,"transform":{"x":10}},
  {"name":"noRotation","parent":"arm","inheritRotation":0,"transform":{"x":10}},
  {"name":"noTranslation","parent":"arm","inheritTranslation":"false","transform":{"x":10}}],
 "slot":[{"name":"s","parent":"hand"}],)";

// Wraps the shared bones and one animation into a complete file. ComposedBones starts with a brace
// so that it reads as an object, but here the armature object is already open with its name, so
// the + 1 skips that brace. The text in ComposedBones must therefore keep the brace as its very
// first character and end with a comma.
QByteArray composedSkeleton(const char *version, const char *animation) {
    return QByteArray(R"({"name":"t","version":")") + version +
           R"(","frameRate":10,"armature":[{"name":"a",)" + QByteArray(ComposedBones + 1) +
           R"("animation":[)" + animation + "]}]}";
}

// arm turns by 90° over 10 frames (1 s), linearly, once.
const char *const LegacySwing =
    R"({"name":"swing","duration":10,"bone":[{"name":"arm","frame":[
        {"duration":10,"tweenEasing":0,"transform":{}},{"duration":0,"transform":{"skX":90,"skY":90}}]}]})";
// The same swing as LegacySwing written in the 5.5 form, where rotation has its own rotateFrame
// timeline and one rotate value replaces the skX and skY pair. Both must lead to the same
// matrices.
const char *const SplitSwing =
    R"({"name":"swing","duration":10,"bone":[{"name":"arm","rotateFrame":[
        {"duration":10,"tweenEasing":0},{"duration":0,"rotate":90}]}]})";

// The axes of every bone come from SinCos: each quarter turn, both signs, the far side of
// its reduction and what it hands to the library must agree with the library, to the
// precision the bones' world matrices are checked with and better.
TEST(BoneAxes, SinesAndCosinesMatchTheLibrary) {
    // Exact multiples of a quarter and an eighth of a turn sit where a reduction to a small range
    // switches from one piece to the next. The large values from 1e4 to 1e7 reach the far side of
    // that range.
    std::vector<double> angles{0.0,      M_PI / 2,  -M_PI / 2,    M_PI, -M_PI,
                               M_PI / 4, -M_PI / 4, 3 * M_PI / 4, 1e4,  -1e4,
                               999999.0, 1e6,       -1e7};
    // Sweeps from -8 to 8 radians, which is more than a full turn (about 6.28) on either side of
    // zero.
    for (int i = -800; i <= 800; ++i)
        angles.push_back(i * 0.01);
    for (const double angle : angles) {
        // One call works out two angles. Giving the second another size and the opposite sign
        // shows up any mix-up between the two results, which equal angles would hide.
        const SinCos axes = SinCos::of(angle, -0.5 * angle);
        EXPECT_NEAR(axes.sin0, std::sin(angle), 1e-12) << angle;
        EXPECT_NEAR(axes.cos0, std::cos(angle), 1e-12) << angle;
        EXPECT_NEAR(axes.sin1, std::sin(-0.5 * angle), 1e-12) << angle;
        EXPECT_NEAR(axes.cos1, std::cos(-0.5 * angle), 1e-12) << angle;
    }
    // Zero is compared exactly, not within a tolerance, so an unturned bone gets clean axes with
    // no rounding dust in its matrix.
    const SinCos zero = SinCos::of(0.0, 0.0);
    EXPECT_EQ(zero.sin0, 0.0);
    EXPECT_EQ(zero.cos0, 1.0);
    // A NaN must come out as NaN and stay in its own half: the other angle of the same call still
    // gives its exact cosine of 1.
    const SinCos broken = SinCos::of(std::numeric_limits<double>::quiet_NaN(), 0.0);
    EXPECT_TRUE(std::isnan(broken.sin0) && std::isnan(broken.cos0));
    EXPECT_EQ(broken.cos1, 1.0);
}

struct BoneCase {
    // The version string written into the file. It also picks the form of the swing: "5.5" uses
    // SplitSwing, any other value LegacySwing.
    const char *style;
    // Seconds to advance after starting the swing. Zero means the animation is not started and the
    // setup pose is checked.
    double time;
    const char *bone;
    // The expected matrix, in the order of QTransform's m11, m12, m21, m22, dx and dy: where the x
    // axis goes, where the y axis goes, then the offset.
    double a, b, c, d, tx, ty;
};

class BoneTransformTest : public testing::TestWithParam<BoneCase> {};

// Builds the shared skeleton in the case's version, moves it to the wanted time in a single step
// and compares one bone's global matrix entry by entry.
TEST_P(BoneTransformTest, ComposesParentFirst) {
    const BoneCase &c = GetParam();
    const bool split = QByteArray(c.style) == "5.5";
    SkeletonFactory factory;
    QString error;
    ASSERT_TRUE(factory.parseDragonBonesData(
        composedSkeleton(c.style, split ? SplitSwing : LegacySwing), u"t"_s, &error))
        << error.toStdString();
    // buildArmature returns a plain pointer that the caller has to release. The armature is
    // declared after the factory, so it is destroyed first.
    std::unique_ptr<Armature> armature(factory.buildArmature(u"a"_s, u"t"_s));
    ASSERT_TRUE(armature);
    if (c.time > 0.0) {
        armature->animation()->play(u"swing"_s);
        armature->advanceTime(c.time);
    }
    const QTransform m = armature->getBone(QString::fromLatin1(c.bone))->globalTransform();
    EXPECT_NEAR(m.m11(), c.a, 1e-4);
    EXPECT_NEAR(m.m12(), c.b, 1e-4);
    EXPECT_NEAR(m.m21(), c.c, 1e-4);
    EXPECT_NEAR(m.m22(), c.d, 1e-4);
    EXPECT_NEAR(m.dx(), c.tx, 1e-4);
    EXPECT_NEAR(m.dy(), c.ty, 1e-4);
}

// The square root of 2, which is what a scale of 2 leaves on each axis at an odd multiple of 45°:
// 2 * 0.7071.
constexpr double R2 = 1.4142135623730951;

// The root doubles everything, so the arm's x of 15 lands at 10 + 2 * 15 = 40. The setup turn of
// 90° sends the hand's x of 10 down by 20, to (40, 40). Halfway through the swing the arm stands
// at 90 + 45 = 135°, where the hand's 20 units become (-10 * R2, 10 * R2) from (40, 20). At the
// end it is 180° and the hand sits at (20, 20). The row at 5 seconds repeats the one at 1 second
// because the finished swing keeps its last pose.
INSTANTIATE_TEST_SUITE_P(
    Poses, BoneTransformTest,
    testing::Values(BoneCase{"5.0", 0.0, "root", 2, 0, 0, 2, 10, 20},
                    BoneCase{"5.0", 0.0, "arm", 0, 2, -2, 0, 40, 20},
                    BoneCase{"5.0", 0.0, "hand", 0, 2, -2, 0, 40, 40},
                    BoneCase{"5.0", 0.0, "noScale", 0, 1, -1, 0, 40, 40},
                    BoneCase{"5.0", 0.0, "noRotation", 2, 0, 0, 2, 40, 40},
                    BoneCase{"5.0", 0.0, "noTranslation", 0, 2, -2, 0, 10, 0},
                    BoneCase{"5.0", 0.5, "arm", -R2, R2, -R2, -R2, 40, 20},
                    BoneCase{"5.0", 0.5, "hand", -R2, R2, -R2, -R2, 40 - 10 * R2, 20 + 10 * R2},
                    BoneCase{"5.0", 1.0, "hand", -2, 0, 0, -2, 20, 20},
                    BoneCase{"5.0", 5.0, "hand", -2, 0, 0, -2, 20, 20},
                    BoneCase{"5.5", 0.5, "hand", -R2, R2, -R2, -R2, 40 - 10 * R2, 20 + 10 * R2},
                    BoneCase{"5.5", 0.5, "noScale", -M_SQRT1_2, M_SQRT1_2, -M_SQRT1_2, -M_SQRT1_2,
                             40 - 10 * R2, 20 + 10 * R2},
                    BoneCase{"5.5", 1.0, "hand", -2, 0, 0, -2, 20, 20}));

// A bone whose matrix leaves the drawable range, in any one entry, collapses to a point; one
// just inside it keeps its matrix. Data numbers are bounded far below that range, so the bone
// gets there under a parent scaled a millionfold.
struct BoundCase {
    // The child bone's transform as JSON, written in the parent's millionfold units.
    const char *transform;
    bool collapses;
};

class BoneBoundTest : public testing::TestWithParam<BoundCase> {};

// The armature is neither played nor advanced here, so the limit has to hold already in the pose
// that buildArmature leaves behind.
TEST_P(BoneBoundTest, CollapsesOnlyPastTheBound) {
    const BoundCase &c = GetParam();
    const QByteArray skeleton =
        QByteArray(R"({"name":"t","version":"5.5","armature":[{"name":"a","bone":[)"
                   R"({"name":"p","transform":{"scX":1e6,"scY":1e6}},)"
                   R"({"name":"b","parent":"p","transform":)") +
        c.transform + "}]}]}";
    SkeletonFactory factory;
    QString error;
    ASSERT_TRUE(factory.parseDragonBonesData(skeleton, u"t"_s, &error)) << error.toStdString();
    std::unique_ptr<Armature> armature(factory.buildArmature(u"a"_s));
    const Affine2Dd &m = armature->getBone(u"b"_s)->worldMatrix();
    // Collapsing means that all six entries become zero, the offset included, not only the entry
    // that went too far. The comparison is exact for that reason.
    EXPECT_EQ(m == Affine2Dd({0, 0, 0, 0, 0, 0}), c.collapses) << c.transform;
}

// 900 under the millionfold parent gives 9e8, which is kept, while 1e4 gives 1e10, which
// collapses; the bound lies between the two. The six collapsing rows push one matrix entry each
// past it. A quarter turn moves a scale from the diagonal to the other entry of the same axis,
// which is how the two middle entries are reached.
INSTANTIATE_TEST_SUITE_P(
    Entries, BoneBoundTest,
    testing::Values(BoundCase{R"({"x":900,"y":-900,"scX":900,"scY":-900})", false},
                    BoundCase{R"({"scX":1e4})", true}, BoundCase{R"({"scX":1e4,"skY":90})", true},
                    BoundCase{R"({"scY":-1e4,"skX":90})", true}, BoundCase{R"({"scY":1e4})", true},
                    BoundCase{R"({"x":-1e4})", true}, BoundCase{R"({"y":1e4})", true}));

// Bones turning at once share their sines in pairs; each must still get its own axes, with its
// own skew, whether it turns, only moves, or changes its skew.
TEST(BoneAxes, EveryTurningBoneKeepsItsOwnAxes) {
    struct Turn {
        const char *name;
        // Setup values. skY turns the x axis and skX the y axis, so a bone whose two values differ
        // is skewed from the start.
        double skX, skY, scale;
        // Offsets from the setup values, reached at the last key after 10 frames, which is one
        // second at 10 frames per second.
        double rotate, skew, x;
    };
    // The bones have no parent, so each world matrix is the bone's own and can be worked out
    // alone. "c" only moves, "d" changes its skew while turning and "f" turns and moves, so bones
    // that need new sines stand next to one that does not.
    const Turn turns[] = {{"a", 10, 10, 1.0, 40, 0, 0}, {"b", 30, -20, 2.0, -70, 0, 0},
                          {"c", 0, 0, 1.5, 0, 0, 12},   {"d", -45, 60, 0.5, 120, 35, 0},
                          {"e", 80, 20, 1.0, 15, 0, 0}, {"f", 5, -5, 3.0, -25, 0, 4}};
    QByteArray bones, timelines;
    // Writes one setup transform and one rotate and translate timeline per bone. The comma goes in
    // front of each entry but the first, since JSON allows none at the end of a list.
    for (const Turn &t : turns) {
        bones += QByteArray(bones.isEmpty() ? "" : ",") + R"({"name":")" + t.name +
                 R"(","transform":{"skX":)" + QByteArray::number(t.skX) + R"(,"skY":)" +
                 QByteArray::number(t.skY) + R"(,"scX":)" + QByteArray::number(t.scale) +
                 R"(,"scY":)" + QByteArray::number(t.scale) + "}}";
        timelines += QByteArray(timelines.isEmpty() ? "" : ",") + R"({"name":")" + t.name +
                     R"(","rotateFrame":[{"duration":10,"tweenEasing":0},{"duration":0,"rotate":)" +
                     QByteArray::number(t.rotate) + R"(,"skew":)" + QByteArray::number(t.skew) +
                     R"(}],"translateFrame":[{"duration":10,"tweenEasing":0},{"duration":0,"x":)" +
                     QByteArray::number(t.x) + "}]}";
    }
    const QByteArray skeleton =
        R"({"name":"t","version":"5.5","frameRate":10,"armature":[{"name":"a","bone":[)" + bones +
        R"(],"animation":[{"name":"m","duration":10,"bone":[)" + timelines + "]}]}]}";
    SkeletonFactory factory;
    QString error;
    ASSERT_TRUE(factory.parseDragonBonesData(skeleton, u"t"_s, &error)) << error.toStdString();
    std::unique_ptr<Armature> armature(factory.buildArmature(u"a"_s));
    armature->animation()->play(u"m"_s, 1);
    // Four steps of a quarter second end exactly on the last key, so the bones are compared three
    // times between the keys and once at the end.
    for (int step = 1; step <= 4; ++step) {
        armature->advanceTime(0.25);
        const double progress = step * 0.25;
        for (const Turn &t : turns) {
            const double degree = M_PI / 180.0;
            // The x axis starts from skY and takes the rotation; the y axis follows it, off by the
            // setup skew plus the animated skew. For "d" at half time the x axis is at 60 + 60 =
            // 120°, and the y axis at 120 + (-45 - 60 + 17.5) = 32.5°.
            const double rotation = (t.skY + t.rotate * progress) * degree;
            const double yAxis = rotation + (t.skX - t.skY + t.skew * progress) * degree;
            const Affine2Dd &m = armature->getBone(QString::fromLatin1(t.name))->worldMatrix();
            const std::string where = std::string(t.name) + " at " + std::to_string(progress);
            EXPECT_NEAR(m.a, t.scale * std::cos(rotation), 1e-12) << where;
            EXPECT_NEAR(m.b, t.scale * std::sin(rotation), 1e-12) << where;
            EXPECT_NEAR(m.c, -t.scale * std::sin(yAxis), 1e-12) << where;
            EXPECT_NEAR(m.d, t.scale * std::cos(yAxis), 1e-12) << where;
            EXPECT_NEAR(m.tx, t.x * progress, 1e-12) << where;
        }
    }
}

// The last key tweens back to the first only while another loop follows; rotations take the
// shortest way unless a key asks for a direction.
struct LoopCase {
    const char *label;
    const char *animation;
    // How often the animation runs; 0 repeats it without end.
    int playTimes;
    double time;
    // The arm's whole angle, so it includes the setup turn of 90°. Full turns don't matter in the
    // comparison.
    double armDegrees;
};

class LoopRuleTest : public testing::TestWithParam<LoopCase> {};

TEST_P(LoopRuleTest, TurnsTheArm) {
    const LoopCase &c = GetParam();
    SkeletonFactory factory;
    QString error;
    ASSERT_TRUE(factory.parseDragonBonesData(composedSkeleton("5.5", c.animation), u"t"_s, &error))
        << error.toStdString();
    std::unique_ptr<Armature> armature(factory.buildArmature(u"a"_s));
    armature->animation()->play(u"m"_s, c.playTimes);
    // Moves in small steps so that loop ends are crossed as they would be in play. Adding 0.05
    // repeatedly does not give exact sums, and the 1e-9 keeps a total just below the goal from
    // causing one step too many.
    for (double t = 0.0; t < c.time - 1e-9; t += 0.05)
        armature->advanceTime(0.05);
    const QTransform arm = armature->getBone(u"arm"_s)->globalTransform();
    // The direction of the arm's x axis. The root only scales evenly and does not turn, so the
    // scale cancels out in atan2.
    const double degrees = std::atan2(arm.m12(), arm.m11()) * 180.0 / M_PI;
    // atan2 answers between -180 and 180 while the cases use angles such as 225. The remainder
    // removes whole turns, so 225 matches -135 and 180 matches -180.
    EXPECT_NEAR(std::remainder(degrees - c.armDegrees, 360.0), 0.0, 1e-3)
        << c.label << ": " << degrees;
}

// Setup rotation of the arm is 90°; keys below are offsets from it.
const char *const HalfWave = R"({"name":"m","duration":10,"bone":[{"name":"arm","rotateFrame":[
    {"duration":5,"tweenEasing":0},{"duration":5,"tweenEasing":0,"rotate":90}]}]})";
// A turn from 0 to 270 with the given clockwise value. The # makes the argument text, which the
// compiler joins to the neighbouring literals, so the number appears in the JSON without quotes.
#define TURN(clockwise)                                                                                 \
    R"({"name":"m","duration":10,"bone":[{"name":"arm","rotateFrame":[{"duration":10,"tweenEasing":0,)" \
    R"("clockwise":)" #clockwise R"(},{"duration":0,"rotate":270}]}]})"

// HalfWave reaches 90 at frame 5, and 0.75 s is halfway through its second key. Wrapping heads
// back to 0, giving 90 + 45 = 135; holding gives 90 + 90 = 180. For TURN the shortest way to 270
// is -90, so half of it gives 45, while clockwise gives 90 + 135 = 225. An extra turn makes the
// way 270 + 360 = 630, or -90 - 360 = -450. Those rows stop at a quarter, because there the extra
// turn shows as 90° and can't vanish as a whole turn.
INSTANTIATE_TEST_SUITE_P(
    Keys, LoopRuleTest,
    testing::Values(LoopCase{"looping wraps to the first key", HalfWave, 0, 0.75, 135},
                    LoopCase{"a loop before the last wraps", HalfWave, 2, 0.75, 135},
                    LoopCase{"the last loop holds", HalfWave, 2, 1.75, 180},
                    LoopCase{"a single play holds", HalfWave, 1, 0.75, 180},
                    LoopCase{"shortest way", TURN(0), 1, 0.5, 45},
                    LoopCase{"clockwise", TURN(1), 1, 0.5, 225},
                    LoopCase{"clockwise with an extra turn", TURN(2), 1, 0.25, 90 + 630 / 4.0},
                    LoopCase{"anticlockwise with an extra turn", TURN(-2), 1, 0.25,
                             90 - 450 / 4.0}));

// ---- version forms -------------------------------------------------------------------------

struct ActionFormCase {
    const char *version;
    const char *defaultActions;
    // The animation the actions name, or an empty string when they name none.
    const char *expected;
};

class ActionFormTest : public testing::TestWithParam<ActionFormCase> {};

TEST_P(ActionFormTest, NamesTheDefaultAnimation) {
    const ActionFormCase &c = GetParam();
    // "walk" is the second animation on purpose: a parser that missed the action and fell back to
    // the first one would answer "idle" and fail.
    const QByteArray json =
        QByteArray(R"({"version":")") + c.version +
        R"(","armature":[{"name":"a","defaultActions":)" + c.defaultActions +
        R"(,"bone":[{"name":"b"}],"animation":[{"name":"idle"},{"name":"walk"}]}]})";
    QString error;
    const std::optional<DragonBonesData> data = SkeletonParser::parse(json, &error);
    ASSERT_TRUE(data) << error.toStdString();
    EXPECT_EQ(data->armatures.first().defaultAnimationName(), QString::fromLatin1(c.expected));
}

// The action's shape changes with the version: a flat list or a list of lists in 4.5, an object
// keyed by the action in 5.0, and an object with a type in 5.5, where the type may be a number or
// a word. An action of another type, here 10, must not be taken for a play action even though it
// carries a name.
INSTANTIATE_TEST_SUITE_P(
    Versions, ActionFormTest,
    testing::Values(ActionFormCase{"4.5", R"(["gotoAndPlay","walk"])", "walk"},
                    ActionFormCase{"4.5", R"([["gotoAndPlay","walk",0,1]])", "walk"},
                    ActionFormCase{"5.0", R"([{"gotoAndPlay":"walk"}])", "walk"},
                    ActionFormCase{"5.5", R"([{"type":0,"name":"walk"}])", "walk"},
                    ActionFormCase{"5.5", R"([{"type":"play","name":"walk"}])", "walk"},
                    ActionFormCase{"5.5", R"([{"type":10,"name":"walk"}])", ""},
                    ActionFormCase{"4.0", R"([])", ""}));

// Slots are listed with z values 2, 0 and 1. Before 5.5 they are sorted by rising z; from 5.5 on
// the z is ignored and the file's own order stands.
TEST(SkeletonVersions, ExplicitZOrdersSlotsBefore55Only) {
    const char *const slots = R"(,"armature":[{"name":"a","bone":[{"name":"b"}],"slot":[
        {"name":"top","parent":"b","z":2},{"name":"bottom","parent":"b","z":0},{"name":"middle","parent":"b","z":1}]}]})";
    // Parses the same slots under the given version. The slots text begins with a comma and closes
    // the root object, so only the opening part with the version is added in front.
    const auto order = [&](const char *version) {
        const std::optional<DragonBonesData> data = SkeletonParser::parse(
            QByteArray(R"({"version":")") + version + R"(")" + slots, nullptr);
        QStringList names;
        for (const SlotData &slot : data->armatures.first().slots)
            names << slot.name;
        return names;
    };
    EXPECT_EQ(order("5.0"), (QStringList{u"bottom"_s, u"middle"_s, u"top"_s}));
    EXPECT_EQ(order("5.5"), (QStringList{u"top"_s, u"bottom"_s, u"middle"_s}));
}

// ---- malformed input ---------------------------------------------------------------------

struct MalformedCase {
    const char *label;
    const char *json;
    // A part of the expected error text, not the whole, so the wording around it may change. The
    // tolerant cases leave it empty because they expect no error.
    const char *message;
};

class MalformedSkeletonTest : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedSkeletonTest, IsRefusedWithReason) {
    const MalformedCase &c = GetParam();
    SkeletonFactory factory;
    QString error;
    EXPECT_EQ(factory.parseDragonBonesData(QByteArray(c.json), u"bad"_s, &error), nullptr)
        << c.label;
    EXPECT_TRUE(error.contains(QString::fromLatin1(c.message)))
        << c.label << ": " << error.toStdString();
    // A refused file must leave nothing registered under its name, so neither the data nor an
    // armature can be had afterwards.
    EXPECT_EQ(factory.getDragonBonesData(u"bad"_s), nullptr);
    EXPECT_EQ(factory.buildArmature(u"a"_s, u"bad"_s), nullptr);
}

// The cases go from the outside in: broken text, a wrong root, the version, the armature list,
// then names inside an armature. The last two kinds of loop would keep a builder busy for ever if
// let through: bones "b" and "c" being each other's parent, and armatures "a" and "c" each showing
// the other in a slot.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedSkeletonTest,
    testing::Values(
        MalformedCase{"truncated", R"({"version":"5.5","armature":[{"name":"a","bone":[)",
                      "malformed"},
        MalformedCase{"not an object", R"([1,2,3])", "not an object"},
        MalformedCase{"old format", R"({"version":"3.0","armature":[{"name":"a"}]})",
                      "not supported"},
        MalformedCase{"no version", R"({"armature":[{"name":"a"}]})", "not supported"},
        MalformedCase{"armature list of wrong type", R"({"version":"5.5","armature":"a"})",
                      "no armature"},
        MalformedCase{"armature of wrong type", R"({"version":"5.5","armature":[7]})",
                      "not an object"},
        MalformedCase{
            "unknown parent bone",
            R"({"version":"5.0","armature":[{"name":"a","bone":[{"name":"b","parent":"ghost"}]}]})",
            "unknown parent"},
        MalformedCase{"parent cycle",
                      R"({"version":"5.0","armature":[{"name":"a","bone":[{"name":"b","parent":"c"},
                          {"name":"c","parent":"b"}]}]})",
                      "cycle"},
        MalformedCase{
            "bone twice",
            R"({"version":"5.0","armature":[{"name":"a","bone":[{"name":"b"},{"name":"b"}]}]})",
            "twice"},
        MalformedCase{"slot on unknown bone",
                      R"({"version":"5.5","armature":[{"name":"a","bone":[{"name":"b"}],
                          "slot":[{"name":"s","parent":"ghost"}]}]})",
                      "unknown bone"},
        MalformedCase{"armature nesting itself",
                      R"({"version":"5.5","armature":[{"name":"a","bone":[{"name":"b"}],
                          "slot":[{"name":"s","parent":"b"}],
                          "skin":[{"slot":[{"name":"s","display":[{"type":"armature","path":"c"}]}]}]},
                          {"name":"c","bone":[{"name":"b"}],"slot":[{"name":"s","parent":"b"}],
                          "skin":[{"slot":[{"name":"s","display":[{"type":"armature","path":"a"}]}]}]}]})",
                      "nests itself"}));

// Files that are odd but usable load, build and animate.
class TolerantSkeletonTest : public testing::TestWithParam<MalformedCase> {};

// Loading is only half of it: each animation is also played once, since a bad duration or a
// dangling name may first do harm when time moves.
TEST_P(TolerantSkeletonTest, LoadsWhatItCan) {
    const MalformedCase &c = GetParam();
    SkeletonFactory factory;
    QString error;
    ASSERT_NE(factory.parseDragonBonesData(QByteArray(c.json), u"odd"_s, &error), nullptr)
        << c.label << ": " << error.toStdString();
    std::unique_ptr<Armature> armature(factory.buildArmature(u"a"_s));
    ASSERT_TRUE(armature) << c.label;
    for (const QString &name : armature->animation()->animationNames()) {
        armature->animation()->play(name, 1);
        // The step limit keeps a file with a huge duration from holding up the test. Completion is
        // deliberately not demanded, only that the steps run through.
        for (int step = 0; step < 200 && !armature->animation()->isCompleted(); ++step)
            armature->advanceTime(1.0);
    }
    // Displays that can't be used must not cost the armature its slot: there is one for each slot
    // in the data.
    EXPECT_EQ(armature->getSlots().size(), armature->data().slots.size()) << c.label;
}

// These files mix bad values with good ones: text or null where numbers belong, a bare 7 among the
// frames, negative and 1e300 durations, and names such as "ghost" that match nothing. The last
// file is well formed and checks that meshes, IK and their timelines load and play.
INSTANTIATE_TEST_SUITE_P(
    Files, TolerantSkeletonTest,
    testing::Values(
        MalformedCase{
            "wrong value types",
            R"({"version":"5.5","frameRate":"fast","armature":[{"name":"a","bone":[{"name":"b",
                          "transform":{"x":"NaN","y":null,"skX":"12","scX":true}}],
                          "slot":[{"name":"s","parent":"b","displayIndex":"x","color":[1]}],
                          "animation":[{"name":"m","duration":"NaN","playTimes":-3,
                          "bone":[{"name":"b","translateFrame":[{"duration":"2","x":"a"},7]}]}]}]})",
            ""},
        MalformedCase{
            "negative and huge durations",
            R"({"version":"5.0","armature":[{"name":"a","frameRate":1e12,"bone":[{"name":"b"}],
                          "animation":[{"name":"m","duration":1e300,"frame":[{"duration":-5,"event":"e"}],
                          "bone":[{"name":"b","frame":[{"duration":-1e9},{"duration":1e300}]}]},
                          {"name":"n","duration":-4}]}]})",
            ""},
        MalformedCase{"unknown display type, dangling names, missing nested armature",
                      R"({"version":"5.5","armature":[{"name":"a","bone":[{"name":"b"}],
                          "slot":[{"name":"s","parent":"b"}],
                          "skin":[{"slot":[{"name":"s","display":[{"type":"hologram"},null,
                          {"type":"armature","path":"ghost"},{"name":"no-such-texture"}]},{"name":"ghost"}]}],
                          "animation":[{"name":"m","duration":4,"slot":[{"name":"s","displayFrame":[
                          {"value":0},{"value":1},{"value":2},{"value":9}]},{"name":"ghost"}],
                          "bone":[{"name":"ghost"}],
                          "zOrder":{"frame":[{"zOrder":[0,5,7,-1,"x"]}]}}]}]})",
                      ""},
        MalformedCase{
            "mesh and IK",
            R"({"version":"5.5","armature":[{"name":"a","bone":[{"name":"b"},{"name":"c","parent":"b"}],
                          "ik":[{"name":"k","bone":"c","target":"b"}],
                          "slot":[{"name":"s","parent":"c"}],
                          "skin":[{"slot":[{"name":"s","display":[{"type":"mesh","name":"m",
                          "vertices":[0,0,10,0,0,10],"uvs":[0,0,1,0,0,1],"triangles":[0,1,2]}]}]}],
                          "animation":[{"name":"m","duration":3,"ffd":[{"name":"m","slot":"s"}],
                          "ik":[{"name":"k"}]}]}]})",
            ""}));

// ---- atlas ---------------------------------------------------------------------------------

TEST(SkeletonAtlas, RefusesUnusableAtlases) {
    QImage page(64, 32, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::red);
    const struct {
        QByteArray json;
        QImage image;
        const char *message;
    } cases[] = {
        {R"({"SubTexture":[{"name":"a")", page, "malformed"},
        {R"("atlas")", page, "malformed"},
        {R"({"SubTexture":[{"name":"a","x":0,"y":0,"width":8,"height":8}]})", QImage(), "no image"},
        {R"({"SubTexture":{"name":"a"}})", page, "no SubTexture"}};
    for (const auto &c : cases) {
        // Each case gets a new factory, so the empty list at the end can't be the result of an
        // earlier case.
        SkeletonFactory factory;
        QString error;
        EXPECT_EQ(factory.parseTextureAtlasData(c.json, c.image, u"bad"_s, &error), nullptr)
            << c.message;
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.message))) << error.toStdString();
        EXPECT_TRUE(factory.getTextureAtlasData(u"bad"_s).isEmpty());
    }
}

// One region that doesn't fit is left out without refusing the atlas. On a page 64 wide "out"
// would end at 40 + 32 = 72, "negative" starts at -1, and the last region has no name to be found
// by, so one texture remains.
TEST(SkeletonAtlas, SkipsRegionsOutsideThePage) {
    QImage page(64, 32, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::red);
    const QByteArray json = R"({"scale":2,"SubTexture":[
        {"name":"in","x":0,"y":0,"width":32,"height":16,"frameX":-2,"frameY":-1,"frameWidth":40,"frameHeight":20},
        {"name":"out","x":40,"y":0,"width":32,"height":16},
        {"name":"negative","x":-1,"y":0,"width":4,"height":4},
        {"x":0,"y":0,"width":4,"height":4}]})";
    QString error;
    const std::optional<TextureAtlasData> atlas = TextureAtlasData::fromJson(json, page, &error);
    ASSERT_TRUE(atlas) << error.toStdString();
    EXPECT_EQ(atlas->textureCount(), 1);
    const auto texture = atlas->texture(u"in"_s);
    ASSERT_TRUE(texture);
    // The atlas scale divides the sizes: a frame of 40 by 20 pixels at scale 2 measures 20 by 10.
    EXPECT_DOUBLE_EQ(texture->frameWidth(), 20.0);
    EXPECT_DOUBLE_EQ(texture->frameHeight(), 10.0);
}

// ---- real exports --------------------------------------------------------------------------

struct FixtureCase {
    const char *folder;
    // The name both the skeleton and its atlas are registered under.
    const char *dataName;
    // The exact number of armatures expected in the file, nested ones included.
    int armatures;
    // Ours, written by tools/samplecontent into the build, or one of the real exports.
    bool own = false;
};

// The file folder/folder<suffix> of the case's export.
QByteArray readExport(const FixtureCase &c, const QString &suffix) {
    // Folder and file share a name, so "walker" with "_ske.json" becomes walker/walker_ske.json.
    const QString folder = QString::fromLatin1(c.folder);
    const QString relative = folder + u'/' + folder + suffix;
    return c.own ? fixtures::readOwnExport(relative) : fixtures::readDragonBones(relative);
}

class FixtureTest : public testing::TestWithParam<FixtureCase> {};

TEST_P(FixtureTest, EveryArmaturePlaysEveryAnimationToCompletion) {
    const FixtureCase &c = GetParam();
    // Only the real exports may be absent. The export made by the build is required, so its cases
    // run everywhere.
    if (!c.own)
        SKIP_WITHOUT_DRAGONBONES_FIXTURES();
    SkeletonFactory factory;
    QString error;
    // The factory keeps the data and this is only a view of it, so the factory must outlive the
    // loop below.
    const DragonBonesData *data = factory.parseDragonBonesData(
        readExport(c, u"_ske.json"_s), QString::fromLatin1(c.dataName), &error);
    ASSERT_TRUE(data) << error.toStdString();
    QImage page;
    ASSERT_TRUE(page.loadFromData(readExport(c, u"_tex.png"_s)));
    ASSERT_TRUE(factory.parseTextureAtlasData(readExport(c, u"_tex.json"_s), page,
                                              QString::fromLatin1(c.dataName), &error))
        << error.toStdString();
    ASSERT_EQ(data->armatures.size(), c.armatures);

    for (const ArmatureData &armatureData : data->armatures) {
        std::unique_ptr<Armature> armature(
            factory.buildArmature(armatureData.name, QString::fromLatin1(c.dataName)));
        ASSERT_TRUE(armature) << armatureData.name.toStdString();
        EXPECT_FALSE(armature->animation()->lastAnimationState())
            << "a root starts nothing by itself";
        EXPECT_FALSE(armature->defaultAnimationName().isEmpty());
        // Every slot shown at setup draws: all its textures are in the atlas.
        for (const Slot *slot : armature->getSlots()) {
            // A negative index means the slot shows nothing at setup, so having no display is
            // right for it.
            if (slot->displayIndex() >= 0) {
                EXPECT_TRUE(slot->display())
                    << armatureData.name.toStdString() << "/" << slot->name().toStdString();
            }
        }
        for (const QString &name : armature->animation()->animationNames()) {
            // Starts at frame 0 and plays once. Without the count of 1, an animation set to repeat
            // would not complete.
            ASSERT_TRUE(armature->animation()->gotoAndPlayByFrame(name, 0, 1));
            int steps = 0;
            // The cap, some 27 minutes of animation at 60 steps a second, turns an animation that
            // never ends into a failed check instead of a hanging test.
            while (!armature->animation()->isCompleted() && steps++ < 100000)
                armature->advanceTime(1.0 / 60);
            EXPECT_TRUE(armature->animation()->isCompleted()) << name.toStdString();
            const QTransform root = armature->getBones().first()->globalTransform();
            // A NaN or infinity from any step would stay in the sums without a crash, so the first
            // bone's matrix is looked at after each animation.
            EXPECT_TRUE(std::isfinite(root.m11()) && std::isfinite(root.dx()));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(RealExports, FixtureTest,
                         testing::Values(FixtureCase{"DragonBoy", "boy", 1},
                                         FixtureCase{"mecha_1004d", "mecha", 4}));

// The walker and its nested lamp.
INSTANTIATE_TEST_SUITE_P(OwnExport, FixtureTest,
                         testing::Values(FixtureCase{"walker", "walker", 2, true}));

// Checks the links between an armature and one nested in its slot in both directions: the slot
// knows the child, the child knows the slot, and the child's display hangs below the parent's.
TEST(SkeletonFixture, NestedWeaponIsBuiltAndPlacedInItsSlot) {
    SKIP_WITHOUT_DRAGONBONES_FIXTURES();
    SkeletonFactory factory;
    QString error;
    ASSERT_TRUE(factory.parseDragonBonesData(
        fixtures::readDragonBones(u"mecha_1004d/mecha_1004d_ske.json"_s), u"mecha"_s, &error))
        << error.toStdString();
    QImage page;
    ASSERT_TRUE(page.loadFromData(fixtures::readDragonBones(u"mecha_1004d/mecha_1004d_tex.png"_s)));
    ASSERT_TRUE(factory.parseTextureAtlasData(
        fixtures::readDragonBones(u"mecha_1004d/mecha_1004d_tex.json"_s), page, u"mecha"_s));
    std::unique_ptr<Armature> mecha(factory.buildArmature(u"mecha_1004d"_s));
    ASSERT_TRUE(mecha);
    const Slot *weapon = mecha->getSlot(u"weapon_hand_l"_s);
    ASSERT_TRUE(weapon);
    Armature *nested = weapon->childArmature();
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->name(), u"weapon_replace"_s);
    EXPECT_EQ(nested->parentSlot(), weapon);
    EXPECT_EQ(nested->display()->parent(), mecha->display());
    EXPECT_EQ(nested->animation()->lastAnimationName(), u"a_1"_s)
        << "nested armatures run their default action";
    // Hidden effect slots build their nested armatures but show none.
    const Slot *effect = mecha->getSlot(u"effect_r"_s);
    // childArmature is the one showing now, childArmatures lists all that were built. The slot is
    // hidden at setup, so the first is null while the second already holds two.
    EXPECT_EQ(effect->childArmature(), nullptr);
    EXPECT_EQ(effect->childArmatures().size(), 2);
}

struct EventCase {
    const char *animation;
    // Entries in the order they must arrive, each naming the kind, the event and the armature it
    // came from; frame events also carry the animation state.
    QStringList expected;
};

class MechaEvents : public testing::TestWithParam<EventCase> {};

TEST_P(MechaEvents, ArriveOnceAtTheirFrames) {
    SKIP_WITHOUT_DRAGONBONES_FIXTURES();
    SkeletonFactory factory;
    ASSERT_TRUE(factory.parseDragonBonesData(
        fixtures::readDragonBones(u"mecha_1004d/mecha_1004d_ske.json"_s), u"mecha"_s));
    std::unique_ptr<Armature> mecha(factory.buildArmature(u"mecha_1004d"_s));
    ASSERT_TRUE(mecha);
    QStringList log;
    // Both signals write to one log, so their order relative to each other is checked too.
    QObject::connect(mecha.get(), &Armature::soundEvent, [&](const QString &name, Armature *from) {
        log << u"sound:"_s + name + u'@' + from->name();
    });
    QObject::connect(mecha.get(), &Armature::frameEvent,
                     [&](const QString &name, Armature *from, const QString &, const QString &,
                         const QString &state) {
                         log << u"event:"_s + name + u'@' + from->name() + u'/' + state;
                     });
    mecha->animation()->gotoAndPlayByFrame(QString::fromLatin1(GetParam().animation), 0, 1);
    // Steps of about one sixtieth of a second, at most ten seconds in all. They don't line up with
    // the animation's own frames, so an event must be noticed when a step passes over it and must
    // not be reported again by the next.
    for (int frame = 0; frame < 600 && !mecha->animation()->isCompleted(); ++frame)
        mecha->advanceTime(0.01667);
    // Comparing whole lists fails on a missing, repeated or misplaced event alike. "walk" expects
    // the same sound twice, for two separate keys, and "idle" expects silence.
    EXPECT_EQ(log, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    RealExports, MechaEvents,
    testing::Values(EventCase{"walk", {u"sound:walk@mecha_1004d"_s, u"sound:walk@mecha_1004d"_s}},
                    EventCase{"skill_03",
                              {u"sound:200029@mecha_1004d"_s,
                               u"event:onTimeStart@mecha_1004d/skill_03"_s}},
                    EventCase{"idle", {}}));

// The mesh's size must come from its vertices and not from its texture. The texture is 2 by 2, the
// four vertices span 10 by 20, and the bone adds 5 to x, so the bounds are (5, 0, 10, 20). The two
// triangles share the edge between vertices 1 and 2 and fill the whole rectangle.
TEST(SkeletonMesh, IsDrawnAsItsTextureOverTheSetupShape) {
    SkeletonFactory factory;
    QString error;
    ASSERT_TRUE(factory.parseDragonBonesData(
        QByteArray(
            R"({"version":"5.5","armature":[{"name":"a","bone":[{"name":"b","transform":{"x":5}}],
            "slot":[{"name":"s","parent":"b"}],
            "skin":[{"slot":[{"name":"s","display":[{"type":"mesh","name":"cell",
            "vertices":[0,0,10,0,0,20,10,20],"uvs":[0,0,1,0,0,1,1,1],"triangles":[0,1,2,1,3,2]}]}]}]}]})"),
        u"m"_s, &error))
        << error.toStdString();
    QImage page(4, 4, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    ASSERT_TRUE(factory.parseTextureAtlasData(
        QByteArray(R"({"SubTexture":[{"name":"cell","x":0,"y":0,"width":2,"height":2}]})"), page,
        u"m"_s));
    std::unique_ptr<Armature> armature(factory.buildArmature(u"a"_s));
    ASSERT_TRUE(armature);
    const DisplayObject *mesh = armature->getSlot(u"s"_s)->display();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->bounds(armature->display()), QRectF(5, 0, 10, 20));
}

// Follows one texture through its life: held by the factory and the armature, then by the armature
// alone, then by nobody.
TEST(SkeletonFactoryTest, ClearReleasesTexturesOnceArmaturesAreGone) {
    SKIP_WITHOUT_DRAGONBONES_FIXTURES();
    SkeletonFactory factory;
    QString error;
    ASSERT_TRUE(factory.parseDragonBonesData(
        fixtures::readDragonBones(u"DragonBoy/DragonBoy_ske.json"_s), u"boy"_s, &error));
    QImage page;
    ASSERT_TRUE(page.loadFromData(fixtures::readDragonBones(u"DragonBoy/DragonBoy_tex.png"_s)));
    ASSERT_TRUE(factory.parseTextureAtlasData(
        fixtures::readDragonBones(u"DragonBoy/DragonBoy_tex.json"_s), page, u"boy"_s));
    // A weak pointer watches the texture without keeping it alive. A shared one held here would
    // make the last check fail.
    std::weak_ptr<const Texture> texture = factory.getTexture(u"parts/head"_s, u"boy"_s);
    ASSERT_FALSE(texture.expired());
    // QPointer turns null by itself when the object is destroyed, which is what lets the end of
    // the test see the deletion. It doesn't own the armature, so dispose has to be called below.
    QPointer<Armature> armature = factory.buildArmature(u"Dragon"_s, u"boy"_s);
    ASSERT_TRUE(armature);

    factory.clear();
    EXPECT_EQ(factory.getDragonBonesData(u"boy"_s), nullptr);
    EXPECT_EQ(factory.buildArmature(u"Dragon"_s), nullptr);
    EXPECT_FALSE(texture.expired())
        << "a built armature keeps drawing after the factory is cleared";
    // Advancing after the clear shows that the armature also keeps the skeleton data it needs, not
    // only its textures.
    armature->advanceTime(0.5);

    armature->dispose();
    // Must come after dispose and before the checks, because the armature is gone only once its
    // deferred deletion has run, and the texture is released with it.
    deleteDisposed();
    EXPECT_TRUE(armature.isNull());
    EXPECT_TRUE(texture.expired());
}

// Both ways of missing give null: a name that no loaded file holds, and a name that exists but is
// asked for under data that was not loaded. The second must not fall back to the "a" found under
// "t".
TEST(SkeletonFactoryTest, UnknownArmatureGivesNull) {
    SkeletonFactory factory;
    ASSERT_TRUE(factory.parseDragonBonesData(composedSkeleton("5.5", SplitSwing), u"t"_s));
    EXPECT_EQ(factory.buildArmature(u"missing"_s), nullptr);
    EXPECT_EQ(factory.buildArmature(u"a"_s, u"other"_s), nullptr);
}

} // namespace
