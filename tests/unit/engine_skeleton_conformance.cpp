// The skeleton runtime against the format's reference runtime, case by case: each expected
// number is worked out by hand from that runtime's rules (written out beside each case), not
// taken from this runtime.
#include "engine/display/BlendMode.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Mesh.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Armature.h"
#include "engine/skeleton/Bone.h"
#include "engine/skeleton/SkeletonFactory.h"
#include "engine/skeleton/Slot.h"

#include <QImage>
#include <QRectF>
#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <ostream>

using namespace Qt::StringLiterals;

namespace {

constexpr double Pi = std::numbers::pi;

double radians(double degrees) {
    return degrees * Pi / 180.0;
}

// One armature "a" built from `skeleton`; with `subTextures`, over a white 16 × 16 atlas page
// holding them (most cases look at bones and slots only and need none).
struct Built {
    SkeletonFactory factory;
    std::unique_ptr<Armature> armature;

    explicit Built(const QByteArray &skeleton, const QByteArray &subTextures = {}) {
        QString error;
        EXPECT_TRUE(factory.parseDragonBonesData(skeleton, u"f"_s, &error)) << error.toStdString();
        if (!subTextures.isEmpty()) {
            QImage page(16, 16, QImage::Format_ARGB32_Premultiplied);
            page.fill(Qt::white);
            factory.parseTextureAtlasData(R"({"SubTexture":)" + subTextures + "}", page, u"f"_s);
        }
        armature.reset(factory.buildArmature(u"a"_s, u"f"_s));
        EXPECT_TRUE(armature);
    }

    QTransform world(const char *bone) const {
        return armature->getBone(QString::fromLatin1(bone))->globalTransform();
    }
    Slot *slot(const char *name) const { return armature->getSlot(QString::fromLatin1(name)); }
    // The pose at `frame` of `animation`, held.
    void poseAt(const char *animation, double frame) {
        armature->animation()->gotoAndStopByFrame(QString::fromLatin1(animation), frame);
        armature->advanceTime(0.0);
    }
    // The pose `frame` frames into playing `animation` (at the default 24 frames a second).
    void playTo(const char *animation, double frame) {
        armature->animation()->play(QString::fromLatin1(animation));
        armature->advanceTime(frame / 24.0);
    }
};

struct Matrix {
    double a, b, c, d, tx, ty;
};

testing::AssertionResult matrixNear(const QTransform &m, const Matrix &e, double tolerance) {
    const double actual[] = {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()};
    const double expected[] = {e.a, e.b, e.c, e.d, e.tx, e.ty};
    for (int i = 0; i < 6; ++i) {
        if (!(std::abs(actual[i] - expected[i]) <= tolerance))
            return testing::AssertionFailure()
                   << "(" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", "
                   << actual[3] << ", " << actual[4] << ", " << actual[5] << ") is not (" << e.a
                   << ", " << e.b << ", " << e.c << ", " << e.d << ", " << e.tx << ", " << e.ty
                   << ")";
    }
    return testing::AssertionSuccess();
}

// The x axis of a world matrix as an angle, for comparing rotations modulo full turns.
double axisAngle(const QTransform &m) {
    return std::atan2(m.m12(), m.m11());
}

double angleBetween(double a, double b) {
    return std::abs(std::remainder(a - b, 2.0 * Pi));
}

const double Cos30 = std::cos(radians(30)), Sin30 = 0.5;

} // namespace

// ---- bone world transforms ---------------------------------------------------------------

// A child "c" at local (10, 0) turned 30° under a parent "p" at the origin; the flags and the
// parent's pose vary. The reference runtime's rules, per case:
// - inheritScale false: the origin is P·(x, y); the rotation is r + (direction of P's x axis);
//   under a mirrored parent (det P < 0) it is (direction) − r instead, and with
//   inheritReflection the skew grows by π, so the child is mirrored too.
// - inheritScale true without inheritRotation: M(r − R_P) then P, where R_P is the parent's
//   rotation as that runtime decomposes it: a root keeps its own rotation even when its scale
//   is negative, so under a parent scaled (−1, −1) the child ends up turned by another π.
struct InheritCase {
    const char *name;
    const char *parent;
    const char *childFlags;
    Matrix expected;
};

void PrintTo(const InheritCase &c, std::ostream *out) {
    *out << c.name;
}

class BoneInheritance : public testing::TestWithParam<InheritCase> {};

TEST_P(BoneInheritance, MatchesTheReferenceWorldMatrix) {
    const InheritCase &c = GetParam();
    const QByteArray json =
        QByteArray(R"({"version":"5.5","armature":[{"name":"a","bone":[{"name":"p","transform":)") +
        c.parent + R"(},{"name":"c","parent":"p",)" + c.childFlags +
        R"("transform":{"x":10,"skX":30,"skY":30}}]}]})";
    Built built(json);
    EXPECT_TRUE(matrixNear(built.world("c"), c.expected, 1e-9));
}

INSTANTIATE_TEST_SUITE_P(
    Reference, BoneInheritance,
    testing::Values(
        // Plain inheritance, P = R(90°)·diag(2, 1) (x axis (0, 2), y axis (−1, 0)): the
        // child's axes (cos30, sin30) and (−sin30, cos30) map to (−sin30, 2cos30) and
        // (−cos30, −2sin30), its origin to (0, 20).
        InheritCase{"both",
                    R"({"skX":90,"skY":90,"scX":2})",
                    "",
                    {-Sin30, 2 * Cos30, -Cos30, -2 * Sin30, 0, 20}},
        // inheritScale false, unmirrored: origin P·(10, 0) = (0, 20); rotation 30° + 90°.
        InheritCase{"noScale",
                    R"({"skX":90,"skY":90,"scX":2})",
                    R"("inheritScale":false,)",
                    {std::cos(radians(120)), std::sin(radians(120)), -std::sin(radians(120)),
                     std::cos(radians(120)), 0, 20}},
        // inheritScale false under P = diag(−1, 1): origin (−10, 0); P's x axis points at 180°,
        // so the rotation is 180° − 30° = 150°, and the skew π puts the y axis at 330°:
        // a = cos150, b = sin150, c = −sin330, d = cos330.
        InheritCase{"noScaleMirrored",
                    R"({"scX":-1})",
                    R"("inheritScale":false,)",
                    {-Cos30, Sin30, Sin30, Cos30, -10, 0}},
        // The same without inheritReflection: rotation 150°, no extra skew, y axis at 240°.
        InheritCase{"noScaleMirroredNoReflection",
                    R"({"scX":-1})",
                    R"("inheritScale":false,"inheritReflection":false,)",
                    {-Cos30, Sin30, -Sin30, -Cos30, -10, 0}},
        // inheritRotation false, P = R(90°): M(30° − 90°) then P keeps the child at 30°; the
        // origin still follows P: (0, 10).
        InheritCase{"noRotation",
                    R"({"skX":90,"skY":90})",
                    R"("inheritRotation":false,)",
                    {Cos30, Sin30, -Sin30, Cos30, 0, 10}},
        // inheritRotation false under a root scaled (−1, −1): R_P is the root's own rotation
        // 0, so M(30°) then diag(−1, −1): a = −cos30, b = −sin30, c = sin30, d = −cos30.
        InheritCase{"noRotationUnderNegativeScale",
                    R"({"scX":-1,"scY":-1})",
                    R"("inheritRotation":false,)",
                    {-Cos30, -Sin30, Sin30, -Cos30, -10, 0}},
        // The same under a root mirrored by scX −1: R_P is again 0, so M(30°) then
        // diag(−1, 1) mirrors the child: a = −cos30, b = sin30, c = sin30, d = cos30.
        InheritCase{"noRotationUnderMirror",
                    R"({"scX":-1})",
                    R"("inheritRotation":false,)",
                    {-Cos30, Sin30, Sin30, Cos30, -10, 0}},
        // inheritTranslation false: the axes as inherited, the origin the local (10, 0).
        InheritCase{"noTranslation",
                    R"({"x":5,"y":5,"skX":90,"skY":90})",
                    R"("inheritTranslation":false,)",
                    {-Sin30, Cos30, -Cos30, -Sin30, 10, 0}}),
    [](const testing::TestParamInfo<InheritCase> &info) { return std::string(info.param.name); });

// ---- IK constraints ----------------------------------------------------------------------

// A two-bone chain: "upper" at the origin (x scale `upperScale`), "lower" at its local (10, 0)
// with length `length`, reaching for the root bone "t". The reference rule: with P the
// distance upper → lower, L = length × the lower bone's world x scale and T the distance
// upper → target, a triangle puts the elbow where the circles of radius P around the upper
// origin and L around the target meet: along = (P² − L² + T²) / 2T² of the way to the target,
// across = √(P² − along²·T²) / T off it, to the left of the line (−dy, dx) for bendPositive
// false and to the right for true. The upper bone turns by the elbow's angle change times the
// weight; the lower bone starts from the turned elbow and turns by the remaining angle to the
// target times the weight. Without a triangle the upper bone points at the target (or away,
// when the lower bone is the longer and the target within its reach).
struct IkCase {
    const char *name;
    double upperScale, length, targetX, targetY;
    bool bendPositive;
    double weight;
    double upperAngle, lowerX, lowerY, lowerAngle;
};

void PrintTo(const IkCase &c, std::ostream *out) {
    *out << c.name;
}

class TwoBoneIk : public testing::TestWithParam<IkCase> {};

TEST_P(TwoBoneIk, BendsTheChainAsTheReferenceDoes) {
    const IkCase &c = GetParam();
    const QByteArray json =
        QStringLiteral(
            R"({"version":"5.5","armature":[{"name":"a","bone":[{"name":"upper","transform":{"scX":%1}},
        {"name":"lower","parent":"upper","length":%2,"transform":{"x":10}},
        {"name":"t","transform":{"x":%3,"y":%4}}],
        "ik":[{"name":"ik","bone":"lower","target":"t","chain":1,"bendPositive":%5,"weight":%6}]}]})")
            .arg(c.upperScale)
            .arg(c.length)
            .arg(c.targetX)
            .arg(c.targetY)
            .arg(c.bendPositive ? u"true"_s : u"false"_s)
            .arg(c.weight)
            .toUtf8();
    Built built(json);
    const QTransform &upper = built.world("upper");
    const QTransform &lower = built.world("lower");
    EXPECT_LT(angleBetween(axisAngle(upper), radians(c.upperAngle)), 1e-9) << axisAngle(upper);
    EXPECT_NEAR(lower.dx(), c.lowerX, 1e-9);
    EXPECT_NEAR(lower.dy(), c.lowerY, 1e-9);
    EXPECT_LT(angleBetween(axisAngle(lower), radians(c.lowerAngle)), 1e-9) << axisAngle(lower);
    // Each bone keeps its own scale: the upper one its 2, the lower one what it inherits.
    EXPECT_NEAR(std::hypot(upper.m11(), upper.m12()), c.upperScale, 1e-9);
    EXPECT_NEAR(std::hypot(lower.m11(), lower.m12()), c.upperScale, 1e-9);
}

const double Half = std::sqrt(0.5) * 10;

INSTANTIATE_TEST_SUITE_P(
    Reference, TwoBoneIk,
    testing::Values(
        // P = L = 10, target (10, 10): T² = 200, along = 0.5, across = 0.5: foot (5, 5), side
        // (−5, 5); bendPositive takes foot − side = (10, 0): the upper bone stays, the lower
        // one turns to 90°.
        IkCase{"reachBendPositive", 1, 10, 10, 10, true, 1, 0, 10, 0, 90},
        // foot + side = (0, 10): the upper bone turns to 90°, the lower one to 0°.
        IkCase{"reachBendNegative", 1, 10, 10, 10, false, 1, 90, 0, 10, 0},
        // Half weight: the upper bone turns 45°, the elbow is at 10·(cos45, sin45); from there
        // the target is at 45°, 45° − 90° away from the lower bone's turned direction 90°: it
        // ends at 45° + (−45°)·0.5 = 22.5°.
        IkCase{"halfWeight", 1, 10, 10, 10, false, 0.5, 45, Half, Half, 22.5},
        // T = 30 > P + L: the chain points straight at (0, 30).
        IkCase{"outOfReach", 1, 10, 0, 30, true, 1, 90, 0, 10, 90},
        // L = 20 > P + T = 15: the upper bone points away from the target at (−5, 0) (a turn
        // of 0), the lower one back at it, 180°.
        IkCase{"withinTheLongerBone", 1, 20, -5, 0, true, 1, 0, 10, 0, 180},
        // Upper x scale 2: P = 20, L = 10 × 2 = 20, target (20, 20): along = across = 0.5,
        // elbow (20, 0) for bendPositive, the lower bone turns to 90° and its tip reaches
        // (20, 0) + 2·10·(0, 1).
        IkCase{"lengthTimesWorldScale", 2, 10, 20, 20, true, 1, 0, 20, 0, 90}),
    [](const testing::TestParamInfo<IkCase> &info) { return std::string(info.param.name); });

// One bone aiming: it turns its x axis toward the target by the weight's share of the angle,
// and a child bone follows the turned bone.
TEST(OneBoneIk, TurnsTheBoneAndCarriesItsChildren) {
    const struct {
        double weight, angle, handX, handY;
    } cases[] = {{1, 90, 0, 10}, {0.5, 45, Half, Half}, {0, 0, 10, 0}};
    for (const auto &c : cases) {
        Built built(
            QStringLiteral(
                R"({"version":"5.5","armature":[{"name":"a","bone":[{"name":"arm","length":10},
            {"name":"hand","parent":"arm","transform":{"x":10}},{"name":"t","transform":{"y":10}}],
            "ik":[{"name":"ik","bone":"arm","target":"t","weight":%1}]}]})")
                .arg(c.weight)
                .toUtf8());
        EXPECT_LT(angleBetween(axisAngle(built.world("arm")), radians(c.angle)), 1e-9) << c.weight;
        EXPECT_NEAR(built.world("hand").dx(), c.handX, 1e-9) << c.weight;
        EXPECT_NEAR(built.world("hand").dy(), c.handY, 1e-9) << c.weight;
    }
}

// ---- easing curves -----------------------------------------------------------------------

// A bone moving x from 0 to 100 over one key of `frames` frames eased by `curve`. The
// reference runtime does not solve the curve per frame: when it reads the data it takes
// frames + 1 samples, the curve's y where x = k / (frames + 2) (k = 1 … frames + 1, the curve
// parameter found by bisection to 1e-4, y kept to 1e-4 by truncation), and eases by the
// straight line between neighbouring samples (0 and 1 at the ends). For [0.5, 0, 0.5, 1] over
// 4 frames the samples are 0.0433, 0.2036, 0.4999, 0.7963, 0.9566 at x = 1/6 … 5/6; for
// [0, 1, 0, 1] over 3 frames 0.9284, 0.9817, 0.9961, 0.9996 at x = 1/5 … 4/5.
struct CurveCase {
    const char *name;
    const char *curve;
    int frames;
    double frame;
    double x;
};

void PrintTo(const CurveCase &c, std::ostream *out) {
    *out << c.name;
}

class CurveSampling : public testing::TestWithParam<CurveCase> {};

TEST_P(CurveSampling, EasesBetweenTheReferenceSamples) {
    const CurveCase &c = GetParam();
    Built built(QStringLiteral(
                    R"({"version":"5.5","armature":[{"name":"a","bone":[{"name":"b"}],
        "animation":[{"name":"m","duration":%1,"bone":[{"name":"b","translateFrame":[
        {"duration":%1,"curve":%2},{"duration":0,"x":100}]}]}]}]})")
                    .arg(c.frames)
                    .arg(QLatin1String(c.curve))
                    .toUtf8());
    built.poseAt("m", c.frame);
    EXPECT_NEAR(built.world("b").dx(), c.x, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Reference, CurveSampling,
                         testing::Values(
                             // p = 0.5 / 4: 0.75 of the way from 0 to 0.0433.
                             CurveCase{"halfFrame", "[0.5,0,0.5,1]", 4, 0.5, 3.2475},
                             // p = 1/4 lies half way from x = 1/6 to 2/6: (0.0433 + 0.2036) / 2.
                             CurveCase{"firstFrame", "[0.5,0,0.5,1]", 4, 1, 12.345},
                             // p = 1/2 is the sample at x = 3/6 itself.
                             CurveCase{"middle", "[0.5,0,0.5,1]", 4, 2, 49.99},
                             // p = 3/4: half way from 0.7963 to 0.9566.
                             CurveCase{"thirdFrame", "[0.5,0,0.5,1]", 4, 3, 87.645},
                             // A steep start: p = 1/6 is 5/6 of the way from 0 to 0.9284.
                             CurveCase{"steepHalfFrame", "[0,1,0,1]", 3, 0.5, 77.3667}),
                         [](const testing::TestParamInfo<CurveCase> &info) {
                             return std::string(info.param.name);
                         });

// ---- rotation keys -----------------------------------------------------------------------

// A root bone "b" turned by its keys, looked at on `frame`; the expected rotation r and skew k
// give the world matrix (cos r, sin r, −sin(r + k), cos(r + k)). The reference reads rotation
// keys into running angles: each key after the first is placed relative to the previous
// key's running angle R, the shortest way (R + normalise(r − R)), or, when the previous key
// asks for N turns, at r + N′·360° with N′ = N − 1 if r already lies past R in that direction
// (r ≥ R for N > 0) and N otherwise. Values tween linearly between running angles; the skew
// tweens as a plain number, never by turns. The wrap from the last key to the first goes the
// shortest way for the split (5.5) keys, and straight to the first key's angle for the
// combined (4.x / 5.0) ones.
struct RotationCase {
    const char *name;
    const char *version;
    const char *timeline;
    int duration;
    int playTimes;
    double frame;
    double rotation, skew;
};

void PrintTo(const RotationCase &c, std::ostream *out) {
    *out << c.name;
}

class RotationKeys : public testing::TestWithParam<RotationCase> {};

TEST_P(RotationKeys, TweenAsTheReferenceDoes) {
    const RotationCase &c = GetParam();
    Built built(QStringLiteral(
                    R"({"version":"%1","armature":[{"name":"a","bone":[{"name":"b"}],
        "animation":[{"name":"m","duration":%2,"playTimes":%3,"bone":[{"name":"b",%4}]}]}]})")
                    .arg(QLatin1String(c.version))
                    .arg(c.duration)
                    .arg(c.playTimes)
                    .arg(QLatin1String(c.timeline))
                    .toUtf8());
    built.playTo("m", c.frame);
    const double r = radians(c.rotation), k = radians(c.skew);
    EXPECT_TRUE(matrixNear(built.world("b"),
                           {std::cos(r), std::sin(r), -std::sin(r + k), std::cos(r + k), 0, 0},
                           1e-9));
}

INSTANTIATE_TEST_SUITE_P(
    Reference, RotationKeys,
    testing::Values(
        // One clockwise turn from 0° to −90°: −90 is not ≥ 0, so R = −90 + 360 = 270; half way
        // is 135°.
        RotationCase{
            "clockwise", "5.5",
            R"("rotateFrame":[{"duration":4,"tweenEasing":0,"clockwise":1},{"duration":0,"rotate":-90}])",
            4, 1, 2, 135, 0},
        // Two turns from 0° to 90°: 90 ≥ 0 uses one of them, R = 90 + 360; half way 225°.
        RotationCase{
            "twoTurns", "5.5",
            R"("rotateFrame":[{"duration":4,"tweenEasing":0,"clockwise":2},{"duration":0,"rotate":90}])",
            4, 1, 2, 225, 0},
        // Anticlockwise from 0° to 90°: 90 is not ≤ 0, R = 90 − 360; half way −135°.
        RotationCase{
            "anticlockwise", "5.5",
            R"("rotateFrame":[{"duration":4,"tweenEasing":0,"clockwise":-1},{"duration":0,"rotate":90}])",
            4, 1, 2, -135, 0},
        // The skew goes from 10° to 5° in a straight line (7.5° half way) although the key
        // asks for a clockwise turn of the rotation, 0° → 90°: 45°.
        RotationCase{
            "skewTweensStraight", "5.5",
            R"("rotateFrame":[{"duration":4,"tweenEasing":0,"clockwise":1,"skew":10},{"duration":0,"rotate":90,"skew":5}])",
            4, 1, 2, 45, 7.5},
        // 170° → −170° the shortest way puts R at 190°; the clockwise key to −175° compares
        // −175 with 190, keeps its turn and lands at −175 + 360 = 185°: from 190° down to 185°,
        // 187.5° half way.
        RotationCase{
            "turnsCountFromTheRunningAngle", "5.5",
            R"("rotateFrame":[{"duration":2,"tweenEasing":0,"rotate":170},{"duration":2,"tweenEasing":0,"clockwise":1,"rotate":-170},{"duration":0,"rotate":-175}])",
            4, 1, 3, 187.5, 0},
        // Looping, the last key (−170°, running 190°) tweens to the first (0°) over frames
        // 4–8: the combined keys go straight from 190° to 0° (95° half way) ...
        RotationCase{
            "combinedWrap", "5.0",
            R"("frame":[{"duration":2,"tweenEasing":0,"transform":{}},{"duration":2,"tweenEasing":0,"transform":{"skX":170,"skY":170}},{"duration":4,"tweenEasing":0,"transform":{"skX":-170,"skY":-170}}])",
            8, 0, 6, 95, 0},
        // ... the split keys the shortest way, 190° → 360°: 275° half way.
        RotationCase{
            "splitWrap", "5.5",
            R"("rotateFrame":[{"duration":2,"tweenEasing":0},{"duration":2,"tweenEasing":0,"rotate":170},{"duration":4,"tweenEasing":0,"rotate":-170}])",
            8, 0, 6, 275, 0}),
    [](const testing::TestParamInfo<RotationCase> &info) { return std::string(info.param.name); });

// ---- fades -------------------------------------------------------------------------------

// "fadeIn" cross-fades over the animation's fadeInTime (1 s here, at 10 frames a second) from
// what plays. The reference runtime: the new state's weight rises linearly 0 → 1 and the old
// one's falls 1 → 0; both playheads stand still while they fade, the new one moving on (by the
// whole step) on the step its fade ends. Bones blend by weight.
TEST(Fades, BlendBonesByWeightWhileBothPlayheadsHold) {
    Built built(R"({"version":"5.5","frameRate":10,"armature":[{"name":"a","bone":[{"name":"b"}],
        "animation":[{"name":"left","duration":10,"playTimes":0,"bone":[{"name":"b","translateFrame":[
          {"duration":10,"tweenEasing":0},{"duration":0,"x":100}]}]},
        {"name":"right","duration":10,"playTimes":0,"fadeInTime":1,"bone":[{"name":"b","translateFrame":[
          {"duration":10,"tweenEasing":0},{"duration":0,"x":100}]}]}]}]})");
    built.armature->animation()->play(u"left"_s);
    built.armature->advanceTime(0.5);
    ASSERT_NEAR(built.world("b").dx(), 50, 1e-9);
    built.armature->animation()->fadeIn(u"right"_s);
    // Steps of 0.25 s: "left" holds 50 with weight 0.75, 0.5, 0.25, then is gone; "right"
    // holds 0 until its last fade step moves it on to 0.25 s, x 25.
    for (const double x : {37.5, 25.0, 12.5, 25.0}) {
        built.armature->advanceTime(0.25);
        EXPECT_NEAR(built.world("b").dx(), x, 1e-9);
    }
    EXPECT_EQ(built.armature->animation()->states().size(), 1u);
}

// Slots follow the new state alone: its colour from the first step of the fade, eased from the
// slot's current colour by the square of the weight on each step (alpha ← alpha + (0 − alpha)·w²
// for w = 0.25, 0.5, 0.75, 1: 0.9375, 0.703125, 0.3076171875, 0); its display only once it is
// fully in, the old display holding until then.
TEST(Fades, SlotsTakeTheNewColourGraduallyAndItsDisplayAtTheEnd) {
    Built built(
        R"({"version":"5.5","frameRate":10,"armature":[{"name":"a","bone":[{"name":"b"}],
        "slot":[{"name":"s","parent":"b"}],
        "skin":[{"slot":[{"name":"s","display":[{"name":"x"},{"name":"y"}]}]}],
        "animation":[{"name":"one","duration":10,"playTimes":0,"slot":[{"name":"s","displayFrame":[{"value":1}]}]},
        {"name":"zero","duration":10,"playTimes":0,"fadeInTime":1,"slot":[{"name":"s",
          "displayFrame":[{"value":0}],"colorFrame":[{"value":{"aM":0}}]}]}]}]})",
        R"([{"name":"x","x":0,"y":0,"width":4,"height":4},{"name":"y","x":4,"y":0,"width":4,"height":4}])");
    Slot *slot = built.slot("s");
    built.armature->animation()->play(u"one"_s);
    built.armature->advanceTime(0.1);
    ASSERT_EQ(slot->displayIndex(), 1);
    built.armature->animation()->fadeIn(u"zero"_s);
    const struct {
        int display;
        double alpha;
    } steps[] = {{1, 0.9375}, {1, 0.703125}, {1, 0.3076171875}, {0, 0}};
    for (const auto &step : steps) {
        built.armature->advanceTime(0.25);
        EXPECT_EQ(slot->displayIndex(), step.display);
        EXPECT_NEAR(slot->color().alphaMultiplier(), step.alpha, 1e-9);
    }
}

// A deform eases the same way: toward the new state's offsets, or toward none. Vertex 0 of
// the mesh moves by 10 × (1 − Π(1 − w²)): 0.625, 2.96875, 6.923828125, then 10; fading back
// to an animation without the deform, it returns to 0 alike.
TEST(Fades, DeformsEaseTowardTheNewState) {
    Built built(R"({"version":"5.5","frameRate":10,"armature":[{"name":"a","bone":[{"name":"b"}],
        "slot":[{"name":"s","parent":"b"}],
        "skin":[{"slot":[{"name":"s","display":[{"type":"mesh","name":"m",
          "vertices":[0,0,10,0,0,10],"uvs":[0,0,1,0,0,1],"triangles":[0,1,2]}]}]}],
        "animation":[{"name":"still","duration":10,"playTimes":0,"fadeInTime":1},
        {"name":"push","duration":10,"playTimes":0,"fadeInTime":1,
          "ffd":[{"name":"m","slot":"s","frame":[{"duration":10,"vertices":[10]}]}]}]}]})",
                R"([{"name":"m","x":0,"y":0,"width":8,"height":8}])");
    const auto *mesh = qobject_cast<const Mesh *>(built.slot("s")->display());
    ASSERT_TRUE(mesh);
    built.armature->animation()->play(u"still"_s);
    built.armature->advanceTime(0.1);
    built.armature->animation()->fadeIn(u"push"_s);
    for (const double x : {0.625, 2.96875, 6.923828125, 10.0}) {
        built.armature->advanceTime(0.25);
        EXPECT_NEAR(mesh->positions()[0], x, 1e-5);
    }
    built.armature->animation()->fadeIn(u"still"_s);
    for (const double x : {9.375, 7.03125, 3.076171875, 0.0}) {
        built.armature->advanceTime(0.25);
        EXPECT_NEAR(mesh->positions()[0], x, 1e-5);
    }
}

// ---- animation and timeline speed ----------------------------------------------------------

// An animation's `scale` stretches it: the reference plays it at 1 / scale of its speed. x runs
// 0 → 100 over 10 frames at 10 frames a second; with scale 2, after 0.5 s the playhead is at
// 0.25 s, x 25; with scale 0.5, after 0.25 s at 0.5 s, x 50.
TEST(AnimationSpeed, FollowsTheAnimationScale) {
    const struct {
        double scale, seconds, x;
    } cases[] = {{2, 0.5, 25}, {0.5, 0.25, 50}, {1, 0.5, 50}};
    for (const auto &c : cases) {
        Built built(
            QStringLiteral(
                R"({"version":"5.5","frameRate":10,"armature":[{"name":"a","bone":[{"name":"b"}],
            "animation":[{"name":"m","duration":10,"scale":%1,"bone":[{"name":"b","translateFrame":[
            {"duration":10,"tweenEasing":0},{"duration":0,"x":100}]}]}]}]})")
                .arg(c.scale)
                .toUtf8());
        built.armature->animation()->play(u"m"_s);
        built.armature->advanceTime(c.seconds);
        EXPECT_NEAR(built.world("b").dx(), c.x, 1e-9) << c.scale;
    }
}

// Constraints apply in the order of their root bones, parent before child, whatever order the
// data lists them in: the reference runtime solves a constraint when it updates the chain's
// root. "body" (the root bone, 10 long) aims at "tb" (0, 10) and turns to 90°, carrying its
// child "arm" to (0, 10); "arm" then aims at "ta" (10, 10), along +x. Solving "arm" first
// would leave it pointing down its parent's turned axis instead.
TEST(IkOrder, ConstraintsFollowTheBoneHierarchyNotTheirListing) {
    Built built(R"({"version":"5.5","armature":[{"name":"a","bone":[{"name":"body","length":10},
        {"name":"arm","parent":"body","length":10,"transform":{"x":10}},
        {"name":"tb","transform":{"y":10}},{"name":"ta","transform":{"x":10,"y":10}}],
        "ik":[{"name":"armIk","bone":"arm","target":"ta"},{"name":"bodyIk","bone":"body","target":"tb"}]}]})");
    EXPECT_LT(angleBetween(axisAngle(built.world("body")), radians(90)), 1e-9);
    EXPECT_NEAR(built.world("arm").dx(), 0, 1e-9);
    EXPECT_NEAR(built.world("arm").dy(), 10, 1e-9);
    EXPECT_LT(angleBetween(axisAngle(built.world("arm")), 0), 1e-9)
        << axisAngle(built.world("arm"));
}

// A timeline's `scale` and `offset` run it on its own clock: the reference takes the
// animation's time t, makes it t / scale + offset × the animation's length, and wraps that into
// one loop. x runs 0 → 100 and alpha 1 → 0 over 10 frames (1 s) on a looping animation.
TEST(AnimationSpeed, TimelinesRunOnTheirOwnScaleAndOffset) {
    const struct {
        const char *clock;
        double seconds, x;
    } cases[] = {// 0.5 s at half speed: 0.25 s in, x 25.
                 {R"("scale":2,)", 0.5, 25},
                 // Shifted by half the animation: 0.2 s shows 0.7 s, x 70.
                 {R"("offset":0.5,)", 0.2, 70},
                 // Both, past the loop: 0.8 / 2 + 0.75 = 1.15 s, wrapped to 0.15 s, x 15.
                 {R"("scale":2,"offset":0.75,)", 0.8, 15}};
    for (const auto &c : cases) {
        Built built(
            QStringLiteral(
                R"({"version":"5.5","frameRate":10,"armature":[{"name":"a","bone":[{"name":"b"}],
            "slot":[{"name":"s","parent":"b"}],
            "animation":[{"name":"m","duration":10,"playTimes":0,
            "bone":[{"name":"b",%1"translateFrame":[{"duration":10,"tweenEasing":0},{"duration":0,"x":100}]}],
            "slot":[{"name":"s",%1"colorFrame":[{"duration":10,"tweenEasing":0},{"duration":0,"value":{"aM":0}}]}]}]}]})")
                .arg(QLatin1String(c.clock))
                .toUtf8());
        built.armature->animation()->play(u"m"_s);
        built.armature->advanceTime(c.seconds);
        EXPECT_NEAR(built.world("b").dx(), c.x, 1e-9) << c.clock;
        EXPECT_NEAR(built.slot("s")->color().alphaMultiplier(), 1 - c.x / 100, 1e-9) << c.clock;
    }
}

// ---- deform --------------------------------------------------------------------------------

// Deform keys hold deltas from float `offset` on (the rest 0), tweened like other keys. On a
// plain mesh they add to the vertices in display space: half way between (4, 6) and (8, 2)
// from float 2 on, vertex 1 (10, 0) is at (16, 4) and vertex 0 stays put.
TEST(Deform, KeysFromTheirOffsetTweenOnThePlainMesh) {
    Built built(R"({"version":"5.0","armature":[{"name":"a","bone":[{"name":"b"}],
        "slot":[{"name":"s","parent":"b"}],
        "skin":[{"name":"","slot":[{"name":"s","display":[{"type":"mesh","name":"m",
          "vertices":[0,0,10,0,0,10],"uvs":[0,0,1,0,0,1],"triangles":[0,1,2]}]}]}],
        "animation":[{"name":"m","duration":2,"ffd":[{"name":"m","skin":"","slot":"s","frame":[
          {"duration":2,"tweenEasing":0,"offset":2,"vertices":[4,6]},
          {"duration":0,"offset":2,"vertices":[8,2]}]}]}]}]})",
                R"([{"name":"m","x":0,"y":0,"width":8,"height":8}])");
    const auto *mesh = qobject_cast<const Mesh *>(built.slot("s")->display());
    ASSERT_TRUE(mesh);
    built.poseAt("m", 1);
    const std::vector<float> &p = mesh->positions();
    EXPECT_FLOAT_EQ(p[0], 0);
    EXPECT_FLOAT_EQ(p[1], 0);
    EXPECT_FLOAT_EQ(p[2], 16);
    EXPECT_FLOAT_EQ(p[3], 4);
}

// A skinned vertex is bound by the bone poses the mesh gives, not the bones' setup: vertex
// (5, 0) with half weight on "b0" (bound at the origin) and on "b1" (bound at (10, 0), turned
// 90° in its setup) is b0·(5, 0) / 2 + b1·(−5, 0) / 2 = (2.5, 0) + ((10, 0) + (0, −5)) / 2 =
// (7.5, −2.5). A deform key's delta (0, 4), given in the slot's space, turns into each
// influence's bind space (here unturned) and follows that bone: b1·(−5, 4) = (6, −5), so the
// vertex goes to ((5, 4) + (6, −5)) / 2 = (5.5, −0.5).
TEST(Deform, SkinnedDeltasFollowEachInfluence) {
    const char *skeleton = R"({"version":"5.5","armature":[{"name":"a",
        "bone":[{"name":"b0"},{"name":"b1","transform":{"x":10,"skX":90,"skY":90}}],
        "slot":[{"name":"s","parent":"b0"}],
        "skin":[{"slot":[{"name":"s","display":[{"type":"mesh","name":"m",
          "vertices":[5,0,6,0,5,1],"uvs":[0,0,1,0,0,1],"triangles":[0,1,2],
          "weights":[2,0,0.5,1,0.5, 1,0,1, 1,0,1],"slotPose":[1,0,0,1,0,0],
          "bonePose":[0,1,0,0,1,0,0, 1,1,0,0,1,10,0]}]}]}],
        "animation":[{"name":"rest","duration":1},{"name":"push","duration":1,
          "ffd":[{"name":"m","slot":"s","frame":[{"vertices":[0,4]}]}]}]}]})";
    const struct {
        const char *animation;
        double x, y;
    } cases[] = {{"rest", 7.5, -2.5}, {"push", 5.5, -0.5}};
    for (const auto &c : cases) {
        Built built(skeleton, R"([{"name":"m","x":0,"y":0,"width":8,"height":8}])");
        const auto *mesh = qobject_cast<const Mesh *>(built.slot("s")->display());
        ASSERT_TRUE(mesh);
        built.poseAt(c.animation, 0);
        EXPECT_NEAR(mesh->positions()[0], c.x, 1e-5) << c.animation;
        EXPECT_NEAR(mesh->positions()[1], c.y, 1e-5) << c.animation;
    }
}

// ---- colour --------------------------------------------------------------------------------

// Colour keys tween all eight numbers linearly, multipliers read as percent and offsets as
// 0–255 steps: half way from the identity to {aM 0, rM 50, gO −255, bO 102}, the slot's image
// draws with alpha × 0.5, red × 0.75, green − 0.5 (−127.5 / 255) and blue + 0.2 (51 / 255).
TEST(Colour, KeysTweenMultipliersAndOffsets) {
    Built built(R"({"version":"5.5","armature":[{"name":"a","bone":[{"name":"b"}],
        "slot":[{"name":"s","parent":"b"}],"skin":[{"slot":[{"name":"s","display":[{"name":"x"}]}]}],
        "animation":[{"name":"m","duration":2,"slot":[{"name":"s","colorFrame":[
          {"duration":2,"tweenEasing":0},{"duration":0,"value":{"aM":0,"rM":50,"gO":-255,"bO":102}}]}]}]}]})",
                R"([{"name":"x","x":0,"y":0,"width":4,"height":4}])");
    built.poseAt("m", 1);
    const ColorTransform &color = built.slot("s")->display()->colorTransform();
    EXPECT_FLOAT_EQ(color.alphaMultiplier, 0.5f);
    EXPECT_FLOAT_EQ(color.redMultiplier, 0.75f);
    EXPECT_FLOAT_EQ(color.greenMultiplier, 1.0f);
    EXPECT_FLOAT_EQ(color.greenOffset, -0.5f);
    EXPECT_FLOAT_EQ(color.blueOffset, 0.2f);
    EXPECT_FLOAT_EQ(color.alphaOffset, 0.0f);
}

// A state fading out blends its angles brought into (−180°, 180°]: "spin" ends at the running
// angle 190° (170° → −170° the shortest way); half way through the fade to "still" (no
// rotation) the reference blends 0.5 × −170° = −85°, not 0.5 × 190° = 95°.
TEST(Fades, OutgoingAnglesBlendWithinOneTurn) {
    Built built(R"({"version":"5.5","frameRate":10,"armature":[{"name":"a","bone":[{"name":"b"}],
        "animation":[{"name":"spin","duration":2,"bone":[{"name":"b","rotateFrame":[
          {"duration":2,"tweenEasing":0,"rotate":170},{"duration":0,"rotate":-170}]}]},
        {"name":"still","duration":10,"playTimes":0,"fadeInTime":1}]}]})");
    built.armature->animation()->play(u"spin"_s);
    built.armature->advanceTime(0.3);
    ASSERT_TRUE(built.armature->animation()->isCompleted());
    built.armature->animation()->fadeIn(u"still"_s);
    built.armature->advanceTime(0.5);
    EXPECT_LT(angleBetween(axisAngle(built.world("b")), radians(-85)), 1e-9)
        << axisAngle(built.world("b")) * 180 / Pi;
}

// ---- loop boundaries -----------------------------------------------------------------------

// An animation of 10 frames at 10 frames a second (1 s a loop), played `playTimes` times (0:
// without end) and reached in steps of 1/60 s, as displayed frames reach it. The reference
// splits the playhead t into loops and the time within one: n = floor(t / d), t mod d, until
// the plays are over (t ≥ playTimes × d), when it stands at the end. A playhead exactly on the
// end of a loop that is not the last is therefore frame 0 of the next loop, not the end of the
// one before. (Summed in single precision, 58 steps of 1/25 s come to 2.319999 s, under the
// 2.32 s of a 58-frame loop, so a runtime counting in floats shows the end there instead;
// summed in doubles they come to just over it.)
// Bone "end" keys y 0 at frame 0 and 100 at frame 10, the end: y = 10 f on frame f, 100 once
// over. Bone "early" keys y 0 at frame 0 and 60 at frame 6, the last key: y = 10 f up to
// frame 6; after it, while another loop follows, the last key tweens back toward the first
// over the 4 frames to the end (60 − 15 (f − 6)), and in the last loop it holds 60.
struct LoopBoundaryCase {
    const char *name;
    int playTimes;
    double seconds;
    double end, early;
};

void PrintTo(const LoopBoundaryCase &c, std::ostream *out) {
    *out << c.name;
}

class LoopBoundary : public testing::TestWithParam<LoopBoundaryCase> {};

TEST_P(LoopBoundary, PosesThePlayheadAsTheReferenceSplitsIt) {
    const LoopBoundaryCase &c = GetParam();
    Built built(QStringLiteral(
                    R"({"version":"5.5","armature":[{"name":"a","frameRate":10,
        "bone":[{"name":"end"},{"name":"early"}],
        "animation":[{"name":"m","duration":10,"playTimes":%1,"bone":[
          {"name":"end","translateFrame":[{"duration":10,"tweenEasing":0},{"duration":0,"y":100}]},
          {"name":"early","translateFrame":[{"duration":6,"tweenEasing":0},
                                            {"duration":4,"tweenEasing":0,"y":60}]}]}]}]})")
                    .arg(c.playTimes)
                    .toUtf8());
    built.armature->animation()->play(u"m"_s);
    const int steps = int(std::lround(c.seconds * 60));
    for (int i = 0; i < steps; ++i)
        built.armature->advanceTime(1.0 / 60);
    EXPECT_NEAR(built.world("end").dy(), c.end, 1e-6);
    EXPECT_NEAR(built.world("early").dy(), c.early, 1e-6);
    EXPECT_EQ(built.armature->animation()->isCompleted(),
              c.playTimes > 0 && c.seconds >= c.playTimes);
}

INSTANTIATE_TEST_SUITE_P(
    Reference, LoopBoundary,
    testing::Values(
        // Once: the only loop is the last; its end is the end.
        LoopBoundaryCase{"onceBeforeTheEnd", 1, 0.95, 95, 60},
        LoopBoundaryCase{"onceAtTheEnd", 1, 1.0, 100, 60},
        LoopBoundaryCase{"onceAfterTheEnd", 1, 1.05, 100, 60},
        // Twice: the first loop wraps back toward the first key; its end starts the second.
        LoopBoundaryCase{"twiceOnTheLastKey", 2, 0.6, 60, 60},
        LoopBoundaryCase{"twiceBeforeTheFirstEnd", 2, 0.95, 95, 7.5},
        LoopBoundaryCase{"twiceAtTheFirstEnd", 2, 1.0, 0, 0},
        LoopBoundaryCase{"twiceAfterTheFirstEnd", 2, 1.05, 5, 5},
        LoopBoundaryCase{"twiceBeforeTheLastEnd", 2, 1.95, 95, 60},
        LoopBoundaryCase{"twiceAtTheLastEnd", 2, 2.0, 100, 60},
        LoopBoundaryCase{"twiceAfterTheLastEnd", 2, 2.05, 100, 60},
        // Three times: the second loop still wraps.
        LoopBoundaryCase{"thriceBeforeTheSecondEnd", 3, 1.95, 95, 7.5},
        LoopBoundaryCase{"thriceAtTheSecondEnd", 3, 2.0, 0, 0},
        LoopBoundaryCase{"thriceAfterTheSecondEnd", 3, 2.05, 5, 5},
        LoopBoundaryCase{"thriceAtTheLastEnd", 3, 3.0, 100, 60},
        // Without end every loop wraps and every end starts the next one.
        LoopBoundaryCase{"endlessBeforeTheFirstEnd", 0, 0.95, 95, 7.5},
        LoopBoundaryCase{"endlessAtTheFirstEnd", 0, 1.0, 0, 0},
        LoopBoundaryCase{"endlessAfterTheFirstEnd", 0, 1.05, 5, 5},
        LoopBoundaryCase{"endlessBeforeTheThirdEnd", 0, 2.95, 95, 7.5},
        LoopBoundaryCase{"endlessAtTheThirdEnd", 0, 3.0, 0, 0},
        LoopBoundaryCase{"endlessAfterTheThirdEnd", 0, 3.05, 5, 5}),
    [](const testing::TestParamInfo<LoopBoundaryCase> &info) {
        return std::string(info.param.name);
    });

// ---- stopped poses -------------------------------------------------------------------------

// gotoAndStop shows the pose of a single play: the reference plays the animation once
// (gotoAndPlay with playTimes 1, then stop), so on a looping animation the last key, which
// starts on frame 5 and lasts to the end (10), holds its 100 on frame 8 instead of tweening
// back toward the first key's 0 (40).
TEST(StoppedPose, HoldsTheLastKeyOfALoopingAnimation) {
    Built built(R"({"version":"5.5","armature":[{"name":"a","bone":[{"name":"b"}],
        "animation":[{"name":"m","duration":10,"playTimes":0,"bone":[{"name":"b","translateFrame":[
          {"duration":5,"tweenEasing":0},{"duration":5,"tweenEasing":0,"x":100}]}]}]}]})");
    built.poseAt("m", 8);
    EXPECT_NEAR(built.world("b").dx(), 100, 1e-9);
}

// ---- image placement -----------------------------------------------------------------------

// A display's `pivot`: without the object the reference takes (0.5, 0.5) of the image; with
// it, a coordinate left out is 0. An 8 × 4 image on a bone at the origin has its top-left at
// −pivot × size.
TEST(ImagePivot, ACoordinateLeftOutOfAGivenPivotIsZero) {
    const struct {
        const char *pivot;
        double left, top;
    } cases[] = {{"", -4, -2}, {R"("pivot":{"x":0.25},)", -2, 0}, {R"("pivot":{},)", 0, 0}};
    for (const auto &c : cases) {
        Built built(
            QStringLiteral(R"({"version":"5.5","armature":[{"name":"a","bone":[{"name":"b"}],
            "slot":[{"name":"s","parent":"b"}],
            "skin":[{"slot":[{"name":"s","display":[{%1"name":"x"}]}]}]}]})")
                .arg(QLatin1String(c.pivot))
                .toUtf8(),
            R"([{"name":"x","x":0,"y":0,"width":8,"height":4}])");
        const DisplayObject *image = built.slot("s")->display();
        ASSERT_TRUE(image) << c.pivot;
        EXPECT_EQ(image->bounds(built.armature->display()), QRectF(c.left, c.top, 8, 4)) << c.pivot;
    }
}

// ---- nested armatures ----------------------------------------------------------------------

// A slot's blend mode reaches into the nested armature it shows: the reference renderers give
// each of the nested armature's slots the host slot's mode when it draws. A host that blends
// normally leaves its nested slots' own modes (which the renderers differ on; they agree for
// the other modes).
TEST(NestedArmature, TakesItsHostSlotsBlendMode) {
    const struct {
        const char *host;
        BlendMode plain, multiplied;
    } cases[] = {{"add", BlendMode::add(), BlendMode::add()},
                 {"normal", BlendMode::normal(), BlendMode::multiply()}};
    for (const auto &c : cases) {
        Built built(QStringLiteral(R"({"version":"5.5","armature":[
            {"name":"a","bone":[{"name":"b"}],"slot":[{"name":"host","parent":"b","blendMode":"%1"}],
             "skin":[{"slot":[{"name":"host","display":[{"type":"armature","name":"c"}]}]}]},
            {"name":"c","bone":[{"name":"r"}],"slot":[{"name":"plain","parent":"r"},
              {"name":"multiplied","parent":"r","blendMode":"multiply"}],
             "skin":[{"slot":[{"name":"plain","display":[{"name":"x"}]},
              {"name":"multiplied","display":[{"name":"x"}]}]}]}]})")
                        .arg(QLatin1String(c.host))
                        .toUtf8(),
                    R"([{"name":"x","x":0,"y":0,"width":4,"height":4}])");
        const Armature *nested = built.slot("host")->childArmature();
        ASSERT_TRUE(nested) << c.host;
        EXPECT_EQ(nested->getSlot(u"plain"_s)->display()->blendMode().value_or(BlendMode::normal()),
                  c.plain)
            << c.host;
        EXPECT_EQ(
            nested->getSlot(u"multiplied"_s)->display()->blendMode().value_or(BlendMode::normal()),
            c.multiplied)
            << c.host;
    }
}

// When its parent starts an animation, a nested armature with an animation of that name
// starts it too, but in the reference only if it has no state of that name yet: a nested "x"
// that has played to its end (x 100) stays there when the parent plays its own "x".
TEST(NestedArmature, KeepsASameNamedAnimationItAlreadyHas) {
    Built built(R"({"version":"5.5","frameRate":10,"armature":[
        {"name":"a","bone":[{"name":"b"}],"slot":[{"name":"host","parent":"b"}],
         "skin":[{"slot":[{"name":"host","display":[{"type":"armature","name":"c"}]}]}],
         "animation":[{"name":"x","duration":10}]},
        {"name":"c","bone":[{"name":"r"}],
         "animation":[{"name":"x","duration":2,"bone":[{"name":"r","translateFrame":[
           {"duration":2,"tweenEasing":0},{"duration":0,"x":100}]}]}]}]})");
    Armature *nested = built.slot("host")->childArmature();
    ASSERT_TRUE(nested);
    built.armature->advanceTime(1.0);
    ASSERT_TRUE(nested->animation()->isCompleted());
    built.armature->animation()->play(u"x"_s);
    built.armature->advanceTime(0.0);
    EXPECT_TRUE(nested->animation()->isCompleted());
    EXPECT_NEAR(nested->getBone(u"r"_s)->globalTransform().dx(), 100, 1e-9);
}

// Started for this armature alone, an animation leaves the nested armatures to what they play,
// even those with an animation of the same name.
TEST(NestedArmature, StartedAloneLeavesSameNamedNestedAnimationsAlone) {
    Built built(R"({"version":"5.5","frameRate":10,"armature":[
        {"name":"a","bone":[{"name":"b"}],"slot":[{"name":"host","parent":"b"}],
         "skin":[{"slot":[{"name":"host","display":[{"type":"armature","name":"c"}]}]}],
         "animation":[{"name":"x","duration":10}]},
        {"name":"c","bone":[{"name":"r"}],"animation":[{"name":"idle","duration":4},
          {"name":"x","duration":2}]}]})");
    Armature *nested = built.slot("host")->childArmature();
    ASSERT_TRUE(nested);
    nested->animation()->play(u"idle"_s);
    built.armature->animation()->gotoAndPlayByFrame(u"x"_s, 0.0, 1, Animation::Nested::Keep);
    built.armature->advanceTime(0.1);
    EXPECT_EQ(nested->animation()->lastAnimationName(), u"idle"_s);
    built.armature->animation()->gotoAndPlayByFrame(u"x"_s, 0.0, 1);
    built.armature->advanceTime(0.1);
    EXPECT_EQ(nested->animation()->lastAnimationName(), u"x"_s);
}

// A display key that hides a nested armature resets its animation in the reference, and one
// that shows it again starts its default animation afresh: with nothing left to fade from, at
// once, although the animation asks for a 1 s fade. The host shows the armature on frames
// 0–1, an image on 2–3 and the armature again from 4 (10 frames a second).
TEST(NestedArmature, ShownAgainStartsAfreshWithoutAFade) {
    Built built(R"({"version":"5.5","frameRate":10,"armature":[
        {"name":"a","bone":[{"name":"b"}],"slot":[{"name":"host","parent":"b"}],
         "skin":[{"slot":[{"name":"host","display":[{"type":"armature","name":"c"},{"name":"x"}]}]}],
         "animation":[{"name":"swap","duration":10,"playTimes":0,"slot":[{"name":"host","displayFrame":[
           {"duration":2},{"duration":2,"value":1},{"duration":6}]}]}]},
        {"name":"c","bone":[{"name":"r"}],"defaultActions":[{"gotoAndPlay":"move"}],
         "animation":[{"name":"move","duration":10,"playTimes":0,"fadeInTime":1,"bone":[{"name":"r",
           "translateFrame":[{"duration":10,"tweenEasing":0},{"duration":0,"x":100}]}]}]}]})",
                R"([{"name":"x","x":0,"y":0,"width":4,"height":4}])");
    Armature *nested = built.slot("host")->childArmature();
    ASSERT_TRUE(nested);
    built.armature->animation()->play(u"swap"_s);
    for (int step = 0; step < 4; ++step)
        built.armature->advanceTime(0.1);
    ASSERT_EQ(built.slot("host")->childArmature(), nested);
    ASSERT_EQ(nested->animation()->states().size(), 1u);
    const AnimationState &state = *nested->animation()->states().front();
    EXPECT_FALSE(state.isFading());
    EXPECT_LE(state.totalTime(), 0.1 + 1e-9);
}

// ---- frame rates -----------------------------------------------------------------------------

// An armature's frame rate: its own, else the file's; the reference reads an armature's 0 as
// 24, not as the file's. x runs 0 → 24 over 24 frames; after 0.5 s it is at 0.5 × the rate.
TEST(FrameRate, AnArmaturesZeroIsTwentyFour) {
    const struct {
        const char *armatureRate;
        double x;
    } cases[] = {{"", 5}, {R"("frameRate":30,)", 15}, {R"("frameRate":0,)", 12}};
    for (const auto &c : cases) {
        Built built(QStringLiteral(R"({"version":"5.5","frameRate":10,"armature":[{"name":"a",%1
            "bone":[{"name":"b"}],"animation":[{"name":"m","duration":24,"bone":[{"name":"b",
            "translateFrame":[{"duration":24,"tweenEasing":0},{"duration":0,"x":24}]}]}]}]})")
                        .arg(QLatin1String(c.armatureRate))
                        .toUtf8());
        built.armature->animation()->play(u"m"_s);
        built.armature->advanceTime(0.5);
        EXPECT_NEAR(built.world("b").dx(), c.x, 1e-9) << c.armatureRate;
    }
}

// A 4.5 / 5.0 slot's `actions` belong, in the reference parser, to the nested armature at the
// slot's setup display index alone; another nested armature of the same slot starts its own
// default animation (its first) when a key shows it.
TEST(NestedArmature, SlotActionsStartOnlyTheSetupDisplay) {
    Built built(R"({"version":"5.0","frameRate":10,"armature":[
        {"name":"a","bone":[{"name":"b"}],
         "slot":[{"name":"host","parent":"b","actions":[{"gotoAndPlay":"p"}]}],
         "skin":[{"name":"","slot":[{"name":"host","display":[
           {"type":"armature","name":"c1"},{"type":"armature","name":"c2"}]}]}],
         "animation":[{"name":"swap","duration":2,"slot":[{"name":"host","frame":[
           {"duration":1,"displayIndex":0},{"duration":1,"displayIndex":1}]}]}]},
        {"name":"c1","bone":[{"name":"r"}],"animation":[{"name":"d","duration":2},{"name":"p","duration":2}]},
        {"name":"c2","bone":[{"name":"r"}],"animation":[{"name":"d","duration":2},{"name":"p","duration":2}]}]})");
    const Armature *first = built.slot("host")->childArmature();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->animation()->lastAnimationName().toStdString(), "p");
    built.armature->animation()->play(u"swap"_s);
    built.armature->advanceTime(0.15);
    const Armature *second = built.slot("host")->childArmature();
    ASSERT_TRUE(second && second != first);
    EXPECT_EQ(second->animation()->lastAnimationName().toStdString(), "d");
}

// A play action on a bone key goes, in the reference parser, to the slot named like the bone
// when there is one (else to the nested armatures of every slot on the bone): of the two
// nested armatures on bone "arm", only slot "arm"'s starts "wave".
TEST(NestedArmature, BoneKeyActionsGoToTheSlotNamedLikeTheBone) {
    Built built(R"({"version":"5.0","frameRate":10,"armature":[
        {"name":"a","bone":[{"name":"arm"}],
         "slot":[{"name":"arm","parent":"arm"},{"name":"other","parent":"arm"}],
         "skin":[{"name":"","slot":[{"name":"arm","display":[{"type":"armature","name":"c"}]},
           {"name":"other","display":[{"type":"armature","name":"c"}]}]}],
         "animation":[{"name":"m","duration":4,"bone":[{"name":"arm","frame":[
           {"duration":2},{"duration":2,"action":"wave"}]}]}]},
        {"name":"c","bone":[{"name":"r"}],"animation":[{"name":"idle","duration":4,"playTimes":0},
           {"name":"wave","duration":4}]}]})");
    built.armature->animation()->play(u"m"_s);
    built.armature->advanceTime(0.25);
    EXPECT_EQ(built.slot("arm")->childArmature()->animation()->lastAnimationName().toStdString(),
              "wave");
    EXPECT_EQ(built.slot("other")->childArmature()->animation()->lastAnimationName().toStdString(),
              "idle");
}

// The reference advances a nested armature on the world clock, after its parent, from the
// tick after a display key shows it: on the tick it appears it starts its animation and shows
// that animation's first frame, then moves on with its parent. The host shows an image on
// frames 0–1 and the nested armature from frame 2; the nested "move" runs x 0 → 100 over 1 s.
TEST(NestedArmature, ShownByAKeyMovesOnFromTheNextTick) {
    Built built(R"({"version":"5.5","frameRate":10,"armature":[
        {"name":"a","bone":[{"name":"b"}],"slot":[{"name":"host","parent":"b","displayIndex":1}],
         "skin":[{"slot":[{"name":"host","display":[{"type":"armature","name":"c"},{"name":"x"}]}]}],
         "animation":[{"name":"show","duration":10,"slot":[{"name":"host","displayFrame":[
           {"duration":2,"value":1},{"duration":8}]}]}]},
        {"name":"c","bone":[{"name":"r"}],
         "animation":[{"name":"move","duration":10,"bone":[{"name":"r","translateFrame":[
           {"duration":10,"tweenEasing":0},{"duration":0,"x":100}]}]}]}]})",
                R"([{"name":"x","x":0,"y":0,"width":4,"height":4}])");
    built.armature->animation()->play(u"show"_s);
    built.armature->advanceTime(0.1);
    ASSERT_FALSE(built.slot("host")->childArmature());
    const struct { double x; } ticks[] = {{0}, {10}, {20}};
    for (const auto &tick : ticks) {
        built.armature->advanceTime(0.1);
        const Armature *nested = built.slot("host")->childArmature();
        ASSERT_TRUE(nested);
        EXPECT_NEAR(nested->getBone(u"r"_s)->globalTransform().dx(), tick.x, 1e-6);
    }
}

// A play action for a nested armature runs at the end of its parent's step, before the world
// clock advances the nested armature in the reference: the nested "move" (x 0 → 100 over 1 s)
// that a key on frame 1 starts is 0.1 s in by the end of that step.
TEST(NestedArmature, PlayActionsRunBeforeTheNestedArmatureMovesOn) {
    Built built(R"({"version":"5.5","frameRate":10,"armature":[
        {"name":"a","bone":[{"name":"b"}],"slot":[{"name":"host","parent":"b"}],
         "skin":[{"slot":[{"name":"host","display":[{"type":"armature","name":"c"}]}]}],
         "animation":[{"name":"go","duration":10,"frame":[{"duration":1},
           {"duration":9,"actions":[{"type":0,"name":"move","slot":"host"}]}]}]},
        {"name":"c","bone":[{"name":"r"}],
         "animation":[{"name":"idle","duration":10,"playTimes":0},
           {"name":"move","duration":10,"bone":[{"name":"r","translateFrame":[
           {"duration":10,"tweenEasing":0},{"duration":0,"x":100}]}]}]}]})");
    const Armature *nested = built.slot("host")->childArmature();
    ASSERT_TRUE(nested);
    built.armature->animation()->play(u"go"_s);
    for (const double x : {10.0, 20.0}) {
        built.armature->advanceTime(0.1);
        EXPECT_EQ(nested->animation()->lastAnimationName().toStdString(), "move");
        EXPECT_NEAR(nested->getBone(u"r"_s)->globalTransform().dx(), x, 1e-6);
    }
}

// When a key shows a nested armature that was told to play while hidden, the reference's
// play() goes on with that animation (from its start) instead of the default one.
TEST(NestedArmature, ShownAfterAPlayWhileHiddenKeepsThatAnimation) {
    Built built(R"({"version":"5.5","frameRate":10,"armature":[
        {"name":"a","bone":[{"name":"b"}],"slot":[{"name":"host","parent":"b","displayIndex":-1}],
         "skin":[{"slot":[{"name":"host","display":[{"type":"armature","name":"c"}]}]}],
         "animation":[{"name":"show","duration":10,"slot":[{"name":"host","displayFrame":[
           {"duration":2,"value":-1},{"duration":8}]}]}]},
        {"name":"c","bone":[{"name":"r"}],"defaultActions":[{"gotoAndPlay":"idle"}],
         "animation":[{"name":"idle","duration":10,"playTimes":0},{"name":"wave","duration":10}]}]})");
    const QList<Armature *> nested = built.slot("host")->childArmatures();
    ASSERT_EQ(nested.size(), 1);
    nested.front()->animation()->play(u"wave"_s);
    built.armature->animation()->play(u"show"_s);
    built.armature->advanceTime(0.25);
    ASSERT_EQ(built.slot("host")->childArmature(), nested.front());
    EXPECT_EQ(nested.front()->animation()->lastAnimationName().toStdString(), "wave");
}

// ---- draw order ----------------------------------------------------------------------------

// While a state fades in, the reference has not started its timelines (its playhead waits), so
// the draw order holds; when the fade ends, the start puts the slots back in setup order
// (this animation has no z-order keys). "swap" puts s0 above s1.
TEST(DrawOrder, HoldsWhileTheNewStateFadesIn) {
    Built built(R"({"version":"5.5","frameRate":10,"armature":[{"name":"a","bone":[{"name":"b"}],
        "slot":[{"name":"s0","parent":"b"},{"name":"s1","parent":"b"}],
        "animation":[{"name":"swap","duration":10,"playTimes":0,"zOrder":{"frame":[{"duration":10,"zOrder":[0,1]}]}},
        {"name":"plain","duration":10,"playTimes":0,"fadeInTime":1}]}]})");
    const auto bottom = [&] { return built.armature->getSlots().front()->name().toStdString(); };
    built.armature->animation()->play(u"swap"_s);
    built.armature->advanceTime(0.1);
    ASSERT_EQ(bottom(), "s1");
    built.armature->animation()->fadeIn(u"plain"_s);
    for (const char *expected : {"s1", "s1", "s1", "s0"}) {
        built.armature->advanceTime(0.25);
        EXPECT_EQ(bottom(), expected);
    }
}

// ---- key placement ---------------------------------------------------------------------------

// The reference parser places a timeline's keys frame by frame: a key of no duration before
// the last still takes a frame of its own, untweened, and the keys after it start a frame
// later. Keys x 0 (2 frames, linear), 50 (0 frames), 100 (2 frames, linear), 0 (last) sit on
// frames 0, 2, 3 and 5: frame 2.5 holds 50, frame 4 is half way from 100 to 0.
TEST(KeyPlacement, AKeyOfNoDurationTakesAFrame) {
    Built built(R"({"version":"5.5","armature":[{"name":"a","bone":[{"name":"b"}],
        "animation":[{"name":"m","duration":5,"bone":[{"name":"b","translateFrame":[
          {"duration":2,"tweenEasing":0},{"duration":0,"tweenEasing":0,"x":50},
          {"duration":2,"tweenEasing":0,"x":100},{"duration":0}]}]}]}]})");
    const struct { double frame, x; } cases[] = {{1, 25}, {2.5, 50}, {4, 50}};
    for (const auto &c : cases) {
        built.poseAt("m", c.frame);
        EXPECT_NEAR(built.world("b").dx(), c.x, 1e-9) << c.frame;
    }
}
