// Meshes, skinning, deform, IK, fades and colour transforms of the skeleton runtime, with
// expected values worked out by hand from small made-up figures, and on real exports.
#include "engine/display/DisplayBatcher.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Image.h"
#include "engine/display/Mesh.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Armature.h"
#include "engine/skeleton/Bone.h"
#include "engine/skeleton/SkeletonFactory.h"
#include "engine/skeleton/Slot.h"
#include "support/Fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QByteArray readFixture(const QString &relative) {
    return fixtures::readDragonBones(relative);
}

// A factory holding `skeleton` and a 64 × 64 white atlas page with the given SubTextures.
struct Figure {
    // The factory is declared first so that it is destroyed last: members go in reverse order, so
    // the armature is released while the factory and its parsed data still stand.
    SkeletonFactory factory;
    // Not owned here. It stays null when the parse fails, so tests that go on to read problems()
    // count on the check in the constructor.
    const DragonBonesData *data = nullptr;
    std::unique_ptr<Armature> armature;

    // Parses the skeleton, registers the atlas under the same data name "f", and only then builds
    // the armature, so its displays can find their regions. `subTextures` is the bare JSON array,
    // "[]" for a figure that draws nothing. The checks are EXPECT because ASSERT returns from the
    // function, which a constructor does not allow; a test that needs a non-null armature asserts
    // it itself.
    Figure(const QByteArray &skeleton, const QByteArray &subTextures,
           const QString &armatureName = u"a"_s) {
        QString error;
        data = factory.parseDragonBonesData(skeleton, u"f"_s, &error);
        EXPECT_TRUE(data) << error.toStdString();
        QImage page(64, 64, QImage::Format_ARGB32_Premultiplied);
        page.fill(Qt::white);
        // Only the "SubTexture" list is given: page size comes from the image, so a region at x 16
        // has u = 16/64.
        factory.parseTextureAtlasData(R"({"SubTexture":)" + subTextures + "}", page, u"f"_s);
        armature.reset(factory.buildArmature(armatureName, u"f"_s));
    }

    // The lookup result is handed on as it is. Tests dereference it directly, so a name must match
    // a bone in the figure's JSON.
    Bone *bone(const char *name) const { return armature->getBone(QString::fromLatin1(name)); }
    Slot *slot(const char *name) const { return armature->getSlot(QString::fromLatin1(name)); }
};

// The stage positions of everything an armature draws, in draw order.
std::vector<QPointF> drawnVertices(const Armature &armature) {
    // Goes through the real batcher instead of reading mesh positions, so the points include the
    // display's and its parents' transforms. The default RenderState adds nothing of its own. For
    // a figure that shows a single mesh, point i is the mesh's vertex i, which the skinning and
    // deform tests index on.
    DisplayBatcher batcher;
    armature.display()->draw(batcher, RenderState{});
    std::vector<QPointF> points;
    for (int b = 0; b < batcher.batchCount(); ++b) {
        for (const DisplayVertex &v : batcher.batch(b).vertices)
            points.emplace_back(v.x, v.y);
    }
    return points;
}

// Where the bone's own (0, 0) lands in armature space, which is just the translation part of its
// matrix.
QPointF origin(const Bone &bone) {
    return {bone.globalTransform().dx(), bone.globalTransform().dy()};
}

// The far end of the bone: `length` units along its own x axis, carried through the global matrix.
// A bone turned by 90° at (0, 100) with length 100 ends at (0, 200).
QPointF tip(const Bone &bone) {
    return bone.globalTransform().map(QPointF(bone.data().length, 0));
}

// Compares each axis on its own, with the tolerance included, so the accepted area is a square
// around the expected point. A NaN coordinate fails, because a comparison with NaN is false. Both
// points go into the message, which a plain EXPECT_TRUE would not show.
testing::AssertionResult pointNear(const QPointF &actual, double x, double y, double tolerance) {
    if (std::abs(actual.x() - x) <= tolerance && std::abs(actual.y() - y) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "(" << actual.x() << ", " << actual.y() << ") is not (" << x << ", " << y << ")";
}

// A macro, not a function, so that a failure names the line of the calling test and the caller can
// stream extra text after it.
#define EXPECT_POINT_NEAR(actual, x, y, tolerance)                                                 \
    EXPECT_TRUE(pointNear((actual), (x), (y), (tolerance)))

// ---- meshes ------------------------------------------------------------------------------

TEST(SkeletonMeshes, TrianglesMapTheirUvsThroughTheRegion) {
    // A plain mesh on a bone at (5, 0), over a rotated region: its upright top-left is the
    // stored region's top-right corner.
    Figure figure(
        R"({"version":"5.5","armature":[{"name":"a","bone":[{"name":"b","transform":{"x":5}}],
        "slot":[{"name":"s","parent":"b"}],
        "skin":[{"slot":[{"name":"s","display":[{"type":"mesh","name":"cell","transform":{"y":2},
        "vertices":[0,0,10,0,0,20],"uvs":[0,0,1,0,0,1],"triangles":[0,1,2]}]}]}]}]})",
        R"([{"name":"cell","x":16,"y":8,"width":16,"height":32,"rotated":true}])");
    // The cast doubles as the type check: it gives null when the slot shows another kind of
    // display, and the ASSERT below stops the test there.
    const auto *mesh = qobject_cast<const Mesh *>(figure.slot("s")->display());
    ASSERT_TRUE(mesh);
    DisplayBatcher batcher;
    figure.armature->display()->draw(batcher, RenderState{});
    ASSERT_EQ(batcher.batchCount(), 1);
    const DisplayBatch &batch = batcher.batch(0);
    ASSERT_EQ(batch.vertices.size(), 3u);
    // The expected vector has to name the batch's allocator, since operator== for vectors needs
    // both sides to be of one type.
    ASSERT_EQ(batch.indices, (std::vector<quint32, UninitialisedAllocator<quint32>>{0, 1, 2}));
    // Positions are vertex + bone (5, 0) + display (0, 2), so (0, 20) becomes (5, 22). The region
    // covers x 16–32 and y 8–40 of the 64-pixel page. Being stored rotated, its u runs down the
    // page and its v runs leftwards: UV (0, 0) is pixel (32, 8), UV (1, 0) is (32, 40) and UV (0,
    // 1) is (16, 8).
    const struct {
        float x, y, u, v;
    } expected[] = {
        {5, 2, 32 / 64.f, 8 / 64.f}, {15, 2, 32 / 64.f, 40 / 64.f}, {5, 22, 16 / 64.f, 8 / 64.f}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(batch.vertices[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(batch.vertices[i].y, expected[i].y) << i;
        EXPECT_FLOAT_EQ(batch.vertices[i].u, expected[i].u) << i;
        EXPECT_FLOAT_EQ(batch.vertices[i].v, expected[i].v) << i;
    }
    // A list that is not empty here would mean the loader objected to a mesh that is well formed.
    EXPECT_TRUE(figure.data->problems().isEmpty())
        << figure.data->problems().join(u'\n').toStdString();
}

TEST(SkeletonMeshes, ShareBatchesWithImagesOfTheirPageAndBlendMode) {
    // The slots are listed image, mesh, image on one page with the same blend mode, then a mesh
    // that adds. The page stays the same throughout, so the blend mode is the one thing that can
    // split the batch.
    Figure figure(R"({"version":"5.5","armature":[{"name":"a","bone":[{"name":"b"}],
        "slot":[{"name":"i1","parent":"b"},{"name":"m","parent":"b"},{"name":"i2","parent":"b"},
                {"name":"glow","parent":"b","blendMode":"add"}],
        "skin":[{"slot":[{"name":"i1","display":[{"name":"cell"}]},{"name":"i2","display":[{"name":"cell"}]},
        {"name":"m","display":[{"type":"mesh","name":"cell","vertices":[0,0,10,0,0,20,10,20],
          "uvs":[0,0,1,0,0,1,1,1],"triangles":[0,1,2,1,3,2]}]},
        {"name":"glow","display":[{"type":"mesh","name":"cell","vertices":[0,0,10,0,0,20],
          "uvs":[0,0,1,0,0,1],"triangles":[0,1,2]}]}]}]}]})",
                  R"([{"name":"cell","x":0,"y":0,"width":8,"height":8}])");
    DisplayBatcher batcher;
    figure.armature->display()->draw(batcher, RenderState{});
    ASSERT_EQ(batcher.batchCount(), 2) << "image, mesh, image share a batch; add starts one";
    // Two triangles for each image and two for the four-cornered mesh, six indices apiece. The
    // glowing mesh has one triangle and so leaves three in its own batch.
    EXPECT_EQ(batcher.batch(0).indices.size(), size_t(6 + 6 + 6));
    EXPECT_EQ(batcher.batch(1).indices.size(), 3u);
    EXPECT_EQ(batcher.batch(1).blend, BlendMode::add());
}

// Bones that stand still are not recomputed; a display switched in on such a bone still takes
// its place, and a child still follows a parent that moves.
TEST(SkeletonMeshes, DisplaysSwitchedOnAStillBoneTakeTheirPlace) {
    // "still" has no timeline at all, so nothing but the display switch can make slot "s" place
    // its mesh. "rider" has no timeline either, but its parent "mover" does, so its global matrix
    // has to change although its own pose does not.
    Figure figure(R"({"version":"5.5","frameRate":10,"armature":[{"name":"a",
        "bone":[{"name":"still","transform":{"x":5}},{"name":"mover"},{"name":"rider","parent":"mover","transform":{"x":1}}],
        "slot":[{"name":"s","parent":"still"},{"name":"r","parent":"rider"}],
        "skin":[{"slot":[{"name":"s","display":[{"name":"cell"},{"type":"mesh","name":"cell","transform":{"y":30},
          "vertices":[0,0,10,0,0,20],"uvs":[0,0,1,0,0,1],"triangles":[0,1,2]}]},{"name":"r","display":[{"name":"cell"}]}]}],
        "animation":[{"name":"m","duration":10,
          "bone":[{"name":"mover","translateFrame":[{"duration":10,"tweenEasing":0},{"duration":0,"y":100}]}],
          "slot":[{"name":"s","displayFrame":[{"duration":5},{"duration":5,"value":1}]}]}]}]})",
                  R"([{"name":"cell","x":0,"y":0,"width":8,"height":8}])");
    // Seven steps of 0.1 s at 10 frames a second bring the playhead to frame 7. The display key
    // with value 1 starts at frame 5, so the mesh has been showing for about two frames by then.
    figure.armature->animation()->play(u"m"_s);
    for (int step = 0; step < 7; ++step)
        figure.armature->advanceTime(0.1);
    const auto *mesh = qobject_cast<const Mesh *>(figure.slot("s")->display());
    ASSERT_TRUE(mesh);
    // Bone x 5 plus the mesh display's own y 30. The first display has no such offset, so a
    // placement left over from it would give (5, 0).
    EXPECT_EQ(mesh->transformationMatrix(), QTransform::fromTranslate(5, 30));
    // "mover" goes from y 0 to 100 over ten frames, so it is at 70 on frame 7, and "rider" keeps
    // its own x of 1 beside it.
    EXPECT_POINT_NEAR(origin(*figure.bone("rider")), 1, 70, 1e-9);
}

// ---- skinning ------------------------------------------------------------------------------

// Bone "b" hangs 100 units along "a"; the JSON lists "b" first, so weights count it as 0.
// v0 follows a, v1 follows b, v2 half and half; the slot hangs on b, which must not move the
// skinned vertices again. "bend" turns b by 90° (clockwise, y down), "push" also moves v1 by
// (0, 5) in slot-pose space.
const char *const SkinnedFigure = R"({"version":"5.5","frameRate":10,"armature":[{"name":"a",
    "bone":[{"name":"b","parent":"a","transform":{"x":100}},{"name":"a"}],
    "slot":[{"name":"s","parent":"b"}],
    "skin":[{"slot":[{"name":"s","display":[{"type":"mesh","name":"cell",
      "vertices":[0,10,100,10,50,-10],"uvs":[0,0,1,0,0,1],"triangles":[0,1,2],
      "weights":[1,1,1, 1,0,1, 2,1,0.5,0,0.5],"slotPose":[1,0,0,1,0,0],
      "bonePose":[1,1,0,0,1,0,0, 0,1,0,0,1,100,0]}]}]}],
    "animation":[
      {"name":"bend","duration":10,"bone":[{"name":"b","rotateFrame":[{"duration":10,"rotate":90}]}]},
      {"name":"push","duration":10,"bone":[{"name":"b","rotateFrame":[{"duration":10,"rotate":90}]}],
       "ffd":[{"name":"cell","slot":"s","frame":[{"duration":10,"offset":3,"vertices":[5]}]}]}]}]})";

// Expected stage positions of the three vertices while `animation` plays. A name with no
// characters leaves the figure unplayed, in its setup pose.
struct SkinCase {
    const char *animation;
    QPointF v0, v1, v2;
};

class SkinnedMesh : public testing::TestWithParam<SkinCase> {};

// Each vertex in "weights" is a bone count followed by pairs of bone index and weight:
// 2,1,0.5,0,0.5 is half of bone 1 ("a") and half of bone 0 ("b"). Each "bonePose" entry is a bone
// index and that bone's bind matrix. A vertex is taken into the space of each of its bones through
// the bind pose, mapped by the bone's current matrix and summed by weight.
TEST_P(SkinnedMesh, VerticesAreTheWeightedBoneMatrices) {
    const SkinCase &c = GetParam();
    Figure figure(SkinnedFigure, R"([{"name":"cell","x":0,"y":0,"width":8,"height":8}])");
    ASSERT_TRUE(figure.armature);
    if (*c.animation) {
        // One frame in is enough: the rotate key has no tween and holds 90° for its ten frames,
        // and the deform key of "push" holds as well.
        figure.armature->animation()->play(QString::fromLatin1(c.animation));
        figure.armature->advanceTime(0.1);
    }
    const std::vector<QPointF> drawn = drawnVertices(*figure.armature);
    ASSERT_EQ(drawn.size(), 3u);
    // v0 is weighted to "a" alone, so it is the one that shows whether the slot's bone is applied
    // a second time: in the setup pose that would move it from (0, 10) to (100, 10).
    EXPECT_POINT_NEAR(drawn[0], c.v0.x(), c.v0.y(), 1e-3);
    EXPECT_POINT_NEAR(drawn[1], c.v1.x(), c.v1.y(), 1e-3);
    EXPECT_POINT_NEAR(drawn[2], c.v2.x(), c.v2.y(), 1e-3);
    EXPECT_TRUE(figure.data->problems().isEmpty())
        << figure.data->problems().join(u'\n').toStdString();
}

// b turned: a point (x, y) of b's space lands on (100 − y, x). v2 is (50, −10) from a and
// (110, −50) from b. Pushed, v1 sits at (0, 15) in b's space.
INSTANTIATE_TEST_SUITE_P(Poses, SkinnedMesh,
                         testing::Values(SkinCase{"", {0, 10}, {100, 10}, {50, -10}},
                                         SkinCase{"bend", {0, 10}, {90, 0}, {80, -30}},
                                         SkinCase{"push", {0, 10}, {85, 0}, {80, -30}}));

// ---- deform --------------------------------------------------------------------------------

// Vertex 1's y moves by 0 → 10 over frames 0–10 (linear), holds 10 until 20 (a step key),
// then eases out toward −10 by frame 30 (tweenEasing 1 gives e = 1 − (1 − p)², so p = ½ gives
// ¾), and the 5.0 layout of the same key list sits in "ffd" as well.
const char *const DeformFigure = R"({"version":"%1","frameRate":10,"armature":[{"name":"a",
    "bone":[{"name":"b","transform":{"x":5}}],"slot":[{"name":"s","parent":"b"}],
    "skin":[{"slot":[{"name":"s","display":[{"type":"mesh","name":"cell",
      "vertices":[0,0,10,0,0,20],"uvs":[0,0,1,0,0,1],"triangles":[0,1,2]}]}]}],
    "animation":[{"name":"wave","duration":40,"ffd":[{"name":"cell","slot":"s","frame":[
      {"duration":10,"tweenEasing":0},{"duration":10,"offset":3,"vertices":[10]},
      {"duration":10,"tweenEasing":1,"offset":3,"vertices":[10]},
      {"duration":10,"offset":2,"vertices":[4,-10]}]}]},{"name":"still","duration":5}]}]})";

// `x1` and `y1` are vertex 1's position in the mesh's own space; the test adds the bone's x of 5.
// `frame` may lie between whole frames, and `version` goes into the JSON to choose the layout that
// the loader reads.
struct DeformCase {
    const char *version;
    double frame;
    double x1, y1;
};

class DeformTimeline : public testing::TestWithParam<DeformCase> {};

// Seeks to a frame, stops there and advances by zero seconds, so the pose is read with no time
// passing. Vertices 0 and 2 are checked too, because a deform offset counted wrongly would move
// one of them instead of vertex 1.
TEST_P(DeformTimeline, OffsetsVerticesAtAndBetweenKeys) {
    const DeformCase &c = GetParam();
    Figure figure(QString::fromLatin1(DeformFigure).arg(QLatin1String(c.version)).toUtf8(),
                  R"([{"name":"cell","x":0,"y":0,"width":8,"height":8}])");
    figure.armature->animation()->gotoAndStopByFrame(u"wave"_s, c.frame);
    figure.armature->advanceTime(0.0);
    const std::vector<QPointF> drawn = drawnVertices(*figure.armature);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_POINT_NEAR(drawn[0], 5, 0, 1e-4);
    EXPECT_POINT_NEAR(drawn[1], 5 + c.x1, c.y1, 1e-4) << "frame " << c.frame;
    EXPECT_POINT_NEAR(drawn[2], 5, 20, 1e-4);
}

// A key's "offset" counts single coordinates to skip: 3 skips v0 and v1.x and so starts at v1.y,
// while 2 starts at v1.x. The first key gives no vertices and stands for no deform. At frame 25,
// halfway from frame 20 to 30, e is ¾: x = 10 + 0.75 × 4 = 13 and y = 10 − 0.75 × 20 = −5. Frame
// 35 lies in the last key, which holds (14, −10).
INSTANTIATE_TEST_SUITE_P(Keys, DeformTimeline,
                         testing::Values(DeformCase{"5.5", 0, 10, 0}, DeformCase{"5.5", 5, 10, 5},
                                         DeformCase{"5.5", 10, 10, 10},
                                         DeformCase{"5.5", 15, 10, 10},
                                         DeformCase{"5.5", 25, 10 + 0.75 * 4, 10 - 0.75 * 20},
                                         DeformCase{"5.5", 35, 14, -10},
                                         DeformCase{"5.0", 5, 10, 5},
                                         DeformCase{"5.0", 25, 13, -5}));

// A plain TEST may share the name of the parameterised suite: the instances above are registered
// as "Keys/DeformTimeline", so GoogleTest does not see two kinds of test in one suite.
TEST(DeformTimeline, LeavesTheMeshWhenAnotherAnimationHasNone) {
    Figure figure(QString::fromLatin1(DeformFigure).arg(u"5.5"_s).toUtf8(),
                  R"([{"name":"cell","x":0,"y":0,"width":8,"height":8}])");
    figure.armature->animation()->gotoAndStopByFrame(u"wave"_s, 10);
    figure.armature->advanceTime(0.0);
    // First makes sure that the deform is in place; without that, finding y 0 later would prove
    // nothing.
    ASSERT_NEAR(drawnVertices(*figure.armature)[1].y(), 10, 1e-4);
    // "still" has no "ffd" list, so nothing in it writes to the mesh. Vertex 1 must still go back
    // to (10, 0), at 15 with the bone's x, and not keep the 10 from "wave".
    figure.armature->animation()->play(u"still"_s);
    figure.armature->advanceTime(0.1);
    EXPECT_POINT_NEAR(drawnVertices(*figure.armature)[1], 15, 0, 1e-4);
}

// ---- IK ------------------------------------------------------------------------------------

// Upper (root-level, at the origin, along +x, 100 long) and lower (at the upper's tip, 100
// long) reach for a target bone; "aim" is the one-bone form on the upper bone alone.
QByteArray ikFigure(double targetX, double targetY, const char *constraint) {
    // Each arg() call fills the lowest-numbered marker that is left, so the calls must stay in the
    // order x, y, constraint. "hand" sits at x 100 under "lower", exactly at its tip, and so shows
    // whether children of the chain are updated after the solve.
    return QString::fromLatin1(
               R"({"version":"5.5","armature":[{"name":"a","bone":[{"name":"root"},
        {"name":"upper","parent":"root","length":100},
        {"name":"lower","parent":"upper","length":100,"transform":{"x":100}},
        {"name":"hand","parent":"lower","transform":{"x":100}},
        {"name":"target","parent":"root","transform":{"x":%1,"y":%2}}],
        "ik":[%3]}]})")
        .arg(targetX)
        .arg(targetY)
        .arg(QLatin1String(constraint))
        .toUtf8();
}

// `elbow` is the expected origin of "lower" and `end` its expected tip. `constraint` is the JSON
// object put into the "ik" list.
struct IkCase {
    const char *label;
    QPointF target;
    const char *constraint;
    QPointF elbow, end;
};

class IkConstraint : public testing::TestWithParam<IkCase> {};

// Reads the pose straight after building, with no animation and no advance, so the constraint has
// to be solved as part of the build. The figure has no slots, hence the atlas without regions.
TEST_P(IkConstraint, PutsTheEndEffectorWhereExpected) {
    const IkCase &c = GetParam();
    Figure figure(ikFigure(c.target.x(), c.target.y(), c.constraint), "[]");
    ASSERT_TRUE(figure.armature);
    EXPECT_POINT_NEAR(origin(*figure.bone("lower")), c.elbow.x(), c.elbow.y(), 1e-3) << c.label;
    EXPECT_POINT_NEAR(tip(*figure.bone("lower")), c.end.x(), c.end.y(), 1e-3) << c.label;
    EXPECT_POINT_NEAR(origin(*figure.bone("hand")), c.end.x(), c.end.y(), 1e-3)
        << c.label << ": bones below the chain follow it";
    EXPECT_TRUE(figure.data->problems().isEmpty())
        << figure.data->problems().join(u'\n').toStdString();
}

// "chain":1 adds one parent to the named bone, so "lower" with its parent "upper" forms the
// two-bone chain.
const char *const TwoBone = R"({"name":"k","bone":"lower","target":"target","chain":1})";
// The same chain with its elbow on the other side, which matters only while the target is near
// enough for the elbow to bend.
const char *const TwoBoneNegative =
    R"({"name":"k","bone":"lower","target":"target","chain":1,"bendPositive":false})";
const char *const TwoBoneHalf =
    R"({"name":"k","bone":"lower","target":"target","chain":1,"weight":0.5})";
// Without "chain" the constraint turns the named bone alone; "lower" and "hand" are simply carried
// along.
const char *const OneBone = R"({"name":"k","bone":"upper","target":"target"})";

// A target 100√2 away at 45° makes a right-angled elbow at (100, 0) or (0, 100); a target
// out of reach straightens the chain toward it; half the weight turns the upper bone by half
// of its 90°, and the lower one with it and then by half of what remains between the straight
// chain and the direction from the new elbow to the target.
const double HalfElbow = 100 * M_SQRT1_2;
// In numbers: the elbow is at about (70.7, 70.7), and from there the target (0, 300) lies at about
// 107.1°. The straight chain points at 90°, so half of the remaining 17.1° is added to the 45°
// that "lower" takes over from "upper". That gives about 53.6° and puts the tip near (130.1,
// 151.2).
const double HalfLower = M_PI / 4 + 0.5 * (std::atan2(300 - HalfElbow, -HalfElbow) - M_PI / 2);
// The two bones reach 200 together. (100, 100) is 141.4 away, so the elbow bends and the bend
// direction picks its side; (0, 300) is too far, so both directions give the same straight chain
// ending at (0, 200). In the one-bone case the target is nearer than the bone is long: "upper"
// only turns toward it and keeps its length, which leaves "lower" starting at (0, 100).
INSTANTIATE_TEST_SUITE_P(
    Targets, IkConstraint,
    testing::Values(
        IkCase{"reachable", {100, 100}, TwoBone, {100, 0}, {100, 100}},
        IkCase{"bend negative", {100, 100}, TwoBoneNegative, {0, 100}, {100, 100}},
        IkCase{"unreachable", {0, 300}, TwoBone, {0, 100}, {0, 200}},
        IkCase{"unreachable, bend negative", {0, 300}, TwoBoneNegative, {0, 100}, {0, 200}},
        IkCase{"one bone", {0, 50}, OneBone, {0, 100}, {0, 200}},
        IkCase{"half weight",
               {0, 300},
               TwoBoneHalf,
               {100 * M_SQRT1_2, 100 * M_SQRT1_2},
               {HalfElbow + 100 * std::cos(HalfLower), HalfElbow + 100 * std::sin(HalfLower)}}));

TEST(IkConstraint, TimelineChangesWeightAndBend) {
    QByteArray json = ikFigure(100, 100, TwoBone);
    // Slips an "animation" list in front of the constraint list. The inserted text ends with the
    // same "ik":[ that it replaces, so the constraint after it stays inside its array.
    json.replace(R"("ik":[)", R"("animation":[{"name":"m","duration":10,"ik":[{"name":"k","frame":[
        {"duration":5,"weight":1,"bendPositive":false},{"duration":5,"tweenEasing":0,"weight":0},{"duration":0,"weight":1}]}]}],"ik":[)");
    Figure figure(json, "[]");
    // Frame 2 lies in the first key, which spans frames 0–5 at full weight but turns the bend
    // round, so the elbow is at (0, 100) although the constraint itself bends the other way.
    figure.armature->animation()->gotoAndStopByFrame(u"m"_s, 2);
    figure.armature->advanceTime(0);
    EXPECT_POINT_NEAR(origin(*figure.bone("lower")), 0, 100, 1e-3);
    // Frame 5 is the exact start of the tween from weight 0 to 1, so the weight is still 0. The
    // chain was solved at frame 2 just before, so this also shows that the earlier solution does
    // not stay in the pose: both bones lie along +x again.
    figure.armature->animation()->gotoAndStopByFrame(u"m"_s, 5);
    figure.armature->advanceTime(0);
    EXPECT_POINT_NEAR(origin(*figure.bone("lower")), 100, 0, 1e-3) << "weight 0: the pose alone";
    EXPECT_POINT_NEAR(tip(*figure.bone("lower")), 200, 0, 1e-3);
}

// ---- fades ---------------------------------------------------------------------------------

// "left" holds b at x −10 and shows display 0; "right" holds x +10, shows display 1 and
// fades in over 0.5 s.
const char *const FadeFigure = R"({"version":"5.5","frameRate":10,"armature":[{"name":"a",
    "bone":[{"name":"b"}],"slot":[{"name":"s","parent":"b"}],
    "skin":[{"slot":[{"name":"s","display":[{"name":"cell"},{"name":"cell"}]}]}],
    "animation":[
     {"name":"left","duration":10,"playTimes":0,"bone":[{"name":"b","translateFrame":[{"x":-10,"duration":10}]}]},
     {"name":"right","duration":10,"playTimes":0,"fadeInTime":0.5,
      "bone":[{"name":"b","translateFrame":[{"x":10,"duration":10,"tweenEasing":0},{"x":30,"duration":0}]}],
      "slot":[{"name":"s","displayFrame":[{"value":1,"duration":10}]}]}]}]})";

TEST(SkeletonFades, BlendBonePosesByWeightOverTheFadeTime) {
    Figure figure(FadeFigure, R"([{"name":"cell","x":0,"y":0,"width":8,"height":8}])");
    Animation &animation = *figure.armature->animation();
    // fadeIn with nothing playing yet: there is no older state to blend with, so "left" is at full
    // weight after the first step, with x already at −10.
    animation.fadeIn(u"left"_s);
    figure.armature->advanceTime(0.1);
    ASSERT_EQ(animation.states().size(), 1u) << "the first animation never fades";
    EXPECT_NEAR(origin(*figure.bone("b")).x(), -10, 1e-6);

    // No fade time is passed, so the 0.5 s from the "right" animation's own data applies. The
    // returned state is the one that outlives the fade, so it can be read on each step below; the
    // "left" state is dropped along the way.
    AnimationState *right = animation.fadeIn(u"right"_s);
    ASSERT_TRUE(right);
    // While fading, "right" stays on its frame 0, where x is 10, so x = −10 × (1 − w) + 10 × w:
    // weight 0.2 gives −6 and 0.8 gives 6. The step that completes the fade also moves the
    // playhead by one frame of the ten between x 10 and x 30, hence 12, and the next one gives 14.
    const struct {
        double step;
        double weight;
        double x;
        int displayIndex;
    } steps[] = {// The old display holds until the new state is fully in.
                 {0.1, 0.2, -6, 0},
                 {0.1, 0.4, -2, 0},
                 {0.1, 0.6, 2, 0},
                 {0.1, 0.8, 6, 0},
                 // Fully in: the playhead starts moving, the display switches and the old state
                 // is gone.
                 {0.1, 1.0, 10 + 20 * 0.1, 1},
                 {0.1, 1.0, 10 + 20 * 0.2, 1}};
    for (const auto &step : steps) {
        figure.armature->advanceTime(step.step);
        EXPECT_NEAR(right->weight(), step.weight, 1e-9);
        EXPECT_NEAR(origin(*figure.bone("b")).x(), step.x, 1e-6) << step.weight;
        EXPECT_EQ(figure.slot("s")->displayIndex(), step.displayIndex) << step.weight;
    }
    // Two states live during the fade, and the finished one must be removed; if it stayed, states
    // would pile up with each change of animation.
    EXPECT_EQ(animation.states().size(), 1u);
    EXPECT_EQ(animation.lastAnimationName(), u"right"_s);
}

TEST(SkeletonFades, PlaysAndZeroFadesSwitchAtOnce) {
    Figure figure(FadeFigure, R"([{"name":"cell","x":0,"y":0,"width":8,"height":8}])");
    Animation &animation = *figure.armature->animation();
    animation.play(u"left"_s);
    figure.armature->advanceTime(0.1);
    // The explicit 0.0 takes the place of the 0.5 s in the animation's data. The advance of zero
    // seconds that follows then shows "right" fully in and on its frame 0, at x 10.
    animation.fadeIn(u"right"_s, 0.0);
    figure.armature->advanceTime(0.0);
    EXPECT_EQ(animation.states().size(), 1u);
    EXPECT_NEAR(origin(*figure.bone("b")).x(), 10, 1e-6);
    // Starts a real fade and at once replaces it by a jump to a frame. If the fade went on, two
    // states would be left and x would lie between 10 and −10 after 0.1 s.
    animation.fadeIn(u"left"_s, 0.5);
    animation.gotoAndPlayByFrame(u"left"_s, 0, 1);
    figure.armature->advanceTime(0.1);
    EXPECT_EQ(animation.states().size(), 1u) << "the scene's start rule starts at once";
    EXPECT_NEAR(origin(*figure.bone("b")).x(), -10, 1e-6);
}

// "hold" keeps b and c still and s at half alpha; "away" holds b elsewhere and leaves c and s
// alone. Poses that cannot change are set once, so they must still be set again after a fade
// and after a switch.
const char *const HoldFigure = R"({"version":"5.5","frameRate":10,"armature":[{"name":"a",
    "bone":[{"name":"b"},{"name":"c"}],"slot":[{"name":"s","parent":"b"}],
    "skin":[{"slot":[{"name":"s","display":[{"name":"cell"}]}]}],
    "animation":[
     {"name":"hold","duration":10,"playTimes":0,
      "bone":[{"name":"b","translateFrame":[{"x":-10,"duration":5},{"x":-10,"duration":5}]},
              {"name":"c","translateFrame":[{"y":5,"duration":10}]}],
      "slot":[{"name":"s","colorFrame":[{"duration":10,"value":{"aM":50}}]}]},
     {"name":"away","duration":10,"playTimes":0,"fadeInTime":0.2,
      "bone":[{"name":"b","translateFrame":[{"x":10,"duration":10}]}]}]}]})";

TEST(SkeletonFades, StillPosesHoldAfterFadesAndSwitches) {
    Figure figure(HoldFigure, R"([{"name":"cell","x":0,"y":0,"width":8,"height":8}])");
    Animation &animation = *figure.armature->animation();
    // Checks the three things that "hold" drives: b, which "away" moves as well, and c and the
    // slot's alpha, for which "away" has no timeline.
    const auto expectPose = [&](double bx, double cy, double alpha, const char *when) {
        EXPECT_NEAR(origin(*figure.bone("b")).x(), bx, 1e-6) << when;
        EXPECT_NEAR(origin(*figure.bone("c")).y(), cy, 1e-6) << when;
        EXPECT_NEAR(figure.slot("s")->color().alphaMultiplier(), alpha, 1e-6) << when;
    };
    animation.play(u"hold"_s);
    figure.armature->advanceTime(0.1);
    // A second step with nothing to change: the pose written on the first one must still be there.
    figure.armature->advanceTime(0.1);
    expectPose(-10, 5, 0.5, "holding");
    animation.fadeIn(u"away"_s);
    figure.armature->advanceTime(0.1);
    // 0.1 s of the 0.2 s fade is weight 0.5. b is halfway between −10 and 10. c has nothing to go
    // to in "away" and so falls back from 5 toward its setup 0. Alpha goes from 0.5 toward the
    // setup value 1 by 0.5² = 0.25, which gives 0.625.
    expectPose(0, 2.5, 0.5 + (1 - 0.5) * 0.25, "half way, the colour eased by the weight squared");
    // Three more steps run well past the 0.1 s that the fade has left. Once it is over, c and the
    // alpha must be fully back at their setup values.
    for (int step = 0; step < 3; ++step)
        figure.armature->advanceTime(0.1);
    ASSERT_EQ(animation.states().size(), 1u);
    expectPose(10, 0, 1, "after the fade");
    // "hold" has to write its still values again, although they are the same ones that it wrote
    // before the fade.
    animation.play(u"hold"_s);
    figure.armature->advanceTime(0.1);
    expectPose(-10, 5, 0.5, "switched back");
    // play() ignores the 0.2 s fade in the data of "away": a fade would leave b at 0 after this
    // single step, not at 10.
    animation.play(u"away"_s);
    figure.armature->advanceTime(0.1);
    expectPose(10, 0, 1, "switched again");
}

// A playhead moving on (within keys, across keys, over loop ends, by big steps) takes the same
// pose as a playhead put straight on that frame.
TEST(SkeletonTimelines, PlayheadsThatMoveOnMatchOnesPutOnTheFrame) {
    // The timelines are cut at different frames (translation at 3, 5 and 9, rotation at 5, scale
    // and colour at 6), so one step can cross a key in one of them and stay inside a key in
    // another. They mix linear, eased, curved and stepped keys.
    const QByteArray skeleton = R"({"version":"5.5","frameRate":10,"armature":[{"name":"a",
        "bone":[{"name":"b"}],"slot":[{"name":"s","parent":"b"}],
        "skin":[{"slot":[{"name":"s","display":[{"name":"cell"}]}]}],
        "animation":[{"name":"m","duration":12,"playTimes":0,
          "bone":[{"name":"b",
            "translateFrame":[{"duration":3,"tweenEasing":0,"x":4},{"duration":2,"x":-6,"y":2},
              {"duration":4,"curve":[0.3,0,0.7,1],"y":9},{"duration":3,"tweenEasing":0.5,"x":1}],
            "rotateFrame":[{"duration":5,"tweenEasing":0,"rotate":170},
              {"duration":7,"tweenEasing":-1,"rotate":-170,"clockwise":1}],
            "scaleFrame":[{"duration":6,"tweenEasing":2,"x":2},{"duration":6,"tweenEasing":0,"y":0.5}]}],
          "slot":[{"name":"s","colorFrame":[{"duration":6,"tweenEasing":0,"value":{"aM":20}},
              {"duration":6,"tweenEasing":0,"value":{"rO":40}}]}]}]}]})";
    const QByteArray atlas = R"([{"name":"cell","x":0,"y":0,"width":8,"height":8}])";
    // Two figures, each with a factory of its own, so the moving and the placed playhead share no
    // state.
    Figure moving(skeleton, atlas);
    Figure placed(skeleton, atlas);
    AnimationState *state = moving.armature->animation()->play(u"m"_s);
    ASSERT_TRUE(state);
    // Seconds, at 10 frames each: 0.07 is 0.7 of a frame and tends to stay within a key, 1.3 is 13
    // frames and passes a loop end of the 12-frame animation, and 2.6 is 26 frames, more than two
    // loops. The zero step covers an advance that moves nothing.
    const double steps[] = {0.0, 0.07, 0.07, 0.35, 0.02, 0.41, 1.3, 0.07, 0.9, 2.6, 0.05};
    // The steps add up to 5.84 s or 58.4 frames, which is not a whole number of loops. The second
    // round therefore starts near frame 10.4 and the third near 8.8, so the same steps meet the
    // keys at other places.
    for (int round = 0; round < 3; ++round) {
        for (double step : steps) {
            moving.armature->advanceTime(step);
            // Puts the second playhead on the very frame, fraction included, that the first has
            // reached. It is sought anew after each step, so it carries no progress over from the
            // step before.
            placed.armature->animation()->gotoAndPlayByFrame(u"m"_s, state->currentFrame());
            placed.armature->advanceTime(0.0);
            const QTransform &a = moving.bone("b")->globalTransform();
            const QTransform &b = placed.bone("b")->globalTransform();
            const std::string where = "at frame " + std::to_string(state->currentFrame());
            EXPECT_NEAR(a.m11(), b.m11(), 1e-4) << where;
            EXPECT_NEAR(a.m12(), b.m12(), 1e-4) << where;
            EXPECT_NEAR(a.m21(), b.m21(), 1e-4) << where;
            EXPECT_NEAR(a.m22(), b.m22(), 1e-4) << where;
            EXPECT_NEAR(a.dx(), b.dx(), 1e-4) << where;
            EXPECT_NEAR(a.dy(), b.dy(), 1e-4) << where;
            // Covers multipliers and offsets alike, also the channels that no key sets, which must
            // agree as well.
            for (int c = 0; c < SlotColorData::ChannelCount; ++c)
                EXPECT_NEAR(moving.slot("s")->color().values[size_t(c)],
                            placed.slot("s")->color().values[size_t(c)], 1e-4)
                    << where;
        }
    }
}

// ---- colour --------------------------------------------------------------------------------

TEST(SkeletonColour, NestedSlotsTakeTheirParentSlotsWholeTransform) {
    // Each value comes from one side alone: red, alpha and the red offset from "holder", green and
    // the blue offset from the inner slot "s". A transform lost on either level therefore shows
    // up.
    Figure figure(R"({"version":"5.5","armature":[
      {"name":"a","bone":[{"name":"b"}],"slot":[{"name":"holder","parent":"b","color":{"aM":50,"rM":50,"rO":20}}],
       "skin":[{"slot":[{"name":"holder","display":[{"type":"armature","path":"inner"}]}]}]},
      {"name":"inner","bone":[{"name":"b"}],"slot":[{"name":"s","parent":"b","color":{"gM":50,"bO":10}}],
       "skin":[{"slot":[{"name":"s","display":[{"name":"cell"}]}]}]}]})",
                  R"([{"name":"cell","x":0,"y":0,"width":8,"height":8}])");
    DisplayBatcher batcher;
    figure.armature->display()->draw(batcher, RenderState{});
    ASSERT_EQ(batcher.batchCount(), 1);
    const DisplayVertex &v = batcher.batch(0).vertices.front();
    // Multipliers are percentages in the JSON, so 50 becomes 0.5, while offsets are on a 0–255
    // scale and become fractions of 255. The inner blue offset of 10 passes through the holder's
    // blue multiplier of 1 unchanged.
    EXPECT_FLOAT_EQ(v.r, 0.5f);
    EXPECT_FLOAT_EQ(v.g, 0.5f);
    EXPECT_FLOAT_EQ(v.b, 1.0f);
    EXPECT_FLOAT_EQ(v.a, 0.5f);
    EXPECT_FLOAT_EQ(v.redOffset, 20 / 255.f);
    EXPECT_FLOAT_EQ(v.greenOffset, 0.0f);
    EXPECT_FLOAT_EQ(v.blueOffset, 10 / 255.f);
    EXPECT_FLOAT_EQ(v.alphaOffset, 0.0f);
}

// ---- bad input -----------------------------------------------------------------------------

struct BadCase {
    // `display` goes into the slot's display list and `extra` follows the armature's skin as
    // further members. `problem` is a piece of the message that must be reported, or has no
    // characters when the input must load without complaint.
    const char *label;
    const char *display;
    const char *extra;
    const char *problem;
};

class BadFeatureData : public testing::TestWithParam<BadCase> {};

// Loads one flawed armature, plays whatever animations it has, and then checks two things apart:
// that drawn points and bone matrices stay finite, and that exactly the expected problem is
// reported.
TEST_P(BadFeatureData, LoadsDrawsWhatItCanAndSaysWhatIsWrong) {
    const BadCase &c = GetParam();
    // "upper" has length 0 and "lower" sits right on it, so an IK solve on them has no lengths to
    // divide by and no direction to start from, with the target on the same spot as well. The
    // two-argument arg() fills both markers in one pass, so a percent sign in one text could not
    // be taken for a marker.
    const QByteArray json = QString::fromLatin1(
                                R"({"version":"5.5","armature":[{"name":"a","bone":[{"name":"root"},
        {"name":"upper","parent":"root","length":0},{"name":"lower","parent":"upper","transform":{"x":0}},
        {"name":"target","parent":"root"}],
        "slot":[{"name":"s","parent":"root"}],"skin":[{"slot":[{"name":"s","display":[%1]}]}],%2}]})")
                                .arg(QLatin1String(c.display), QLatin1String(c.extra))
                                .toUtf8();
    Figure figure(json, R"([{"name":"cell","x":0,"y":0,"width":8,"height":8}])");
    ASSERT_TRUE(figure.data) << c.label;
    ASSERT_TRUE(figure.armature) << c.label;
    // Each animation fades in over 0.2 s, which four of the 0.05 s steps cover, and plays on for
    // the rest of the 1.5 s, so faults that only appear in blending or at later keys have their
    // chance. An armature without animations skips the loop and gets its one advance from the line
    // below it.
    for (const QString &name : figure.armature->animation()->animationNames()) {
        figure.armature->animation()->fadeIn(name, 0.2, 0);
        for (int step = 0; step < 30; ++step)
            figure.armature->advanceTime(0.05);
    }
    figure.armature->advanceTime(0.05);
    for (const QPointF &point : drawnVertices(*figure.armature))
        ASSERT_TRUE(std::isfinite(point.x()) && std::isfinite(point.y())) << c.label;
    for (const Bone *bone : figure.armature->getBones()) {
        const QTransform &m = bone->globalTransform();
        // One check for all six entries: a NaN or an infinity in any of them makes the sum NaN or
        // infinite too.
        ASSERT_TRUE(std::isfinite(m.m11() + m.m12() + m.m21() + m.m22() + m.dx() + m.dy()))
            << c.label << ": " << bone->name().toStdString();
    }
    // Read after playing, so that it would also hold anything reported on the way. With some
    // thirty steps behind it, a count of 1 shows that a problem is not added again on each frame.
    const QStringList problems = figure.data->problems();
    if (!*c.problem) {
        EXPECT_TRUE(problems.isEmpty()) << c.label << ": " << problems.join(u'\n').toStdString();
        return;
    }
    // Has to be an ASSERT, since first() below must not be called on an empty list.
    ASSERT_EQ(problems.size(), 1) << c.label << ": " << problems.join(u'\n').toStdString();
    EXPECT_TRUE(problems.first().startsWith(u"armature \"a\": "_s));
    // The expected text is decoded as UTF-8 and not as Latin-1 like the JSON parts, because one
    // case holds an en dash ("0–1").
    EXPECT_TRUE(problems.first().contains(QString::fromUtf8(c.problem)))
        << c.label << ": " << problems.first().toStdString();
}

// A three-vertex mesh with sound UVs, completed by the `fields` of the case. `fields` must be a
// string literal, since the pieces are joined by the compiler.
#define MESH(fields)                                                                               \
    R"({"type":"mesh","name":"cell","vertices":[0,0,10,0,0,10],"uvs":[0,0,1,0,0,1],)" fields "}"
// Cases with nothing to add still need a member here: the template has a comma before the second
// marker, and a comma with nothing after it would not be valid JSON.
#define NO_EXTRA R"("animation":[{"name":"m","duration":2}])"

// Where an input has two flaws of one kind, one message covers both: weights name bones 9 and 7
// while only 0–3 exist, and the triangle list has an index 3 with three vertices as well as a
// left-over pair. The deform key skips 4 coordinates and brings 7, which is 11 for a mesh that has
// 6. The zero-length case is the one that must report nothing and is there for the finite checks.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadFeatureData,
    testing::Values(
        BadCase{"weights on missing bones",
                MESH(R"("triangles":[0,1,2],"weights":[1,9,1,1,1,1,2,1,0.5,7,0.5],
            "bonePose":[1,1,0,0,1,0,0])"),
                NO_EXTRA, "weights naming bones that do not exist"},
        BadCase{"weights shorter than the vertices",
                MESH(R"("triangles":[0,1,2],"weights":[1,1,1],"bonePose":[1,1,0,0,1,0,0])"),
                NO_EXTRA, "disagree with its vertex count"},
        BadCase{"weights without bone poses",
                MESH(R"("triangles":[0,1,2],"weights":[1,1,1,1,1,1,1,1,1])"), NO_EXTRA,
                "without a usable bonePose"},
        BadCase{"triangles past the vertices", MESH(R"("triangles":[0,1,2,1,2,3,0,1])"), NO_EXTRA,
                "triangles indexing past its vertices"},
        BadCase{
            "UVs outside 0-1",
            R"({"type":"mesh","name":"cell","vertices":[0,0,10,0,0,10],"uvs":[0,0,3,0,0,-2],"triangles":[0,1,2]})",
            NO_EXTRA, "UVs outside 0–1"},
        BadCase{"deform keys longer than the mesh", MESH(R"("triangles":[0,1,2])"),
                R"("animation":[{"name":"m","duration":4,"ffd":[{"name":"cell","slot":"s","frame":[
                    {"duration":2,"tweenEasing":0,"offset":4,"vertices":[1,2,3,4,5,6,7]},{"duration":2}]}]}])",
                "past its last vertex"},
        BadCase{
            "deform of a missing mesh", MESH(R"("triangles":[0,1,2])"),
            R"("animation":[{"name":"m","duration":4,"ffd":[{"name":"ghost","slot":"s","frame":[{}]}]}])",
            "does not exist"},
        BadCase{"IK on a missing bone", MESH(R"("triangles":[0,1,2])"),
                R"("ik":[{"name":"k","bone":"ghost","target":"target"}])", "do not exist"},
        BadCase{"IK target inside its chain", MESH(R"("triangles":[0,1,2])"),
                R"("ik":[{"name":"k","bone":"upper","target":"lower"}])", "inside its own chain"},
        BadCase{"IK timeline of a missing constraint", MESH(R"("triangles":[0,1,2])"),
                R"("animation":[{"name":"m","duration":2,"ik":[{"name":"ghost","frame":[{}]}]}])",
                "unknown IK constraint"},
        BadCase{"zero-length bones with their target on the root", MESH(R"("triangles":[0,1,2])"),
                R"("ik":[{"name":"k","bone":"lower","target":"target","chain":1},
                        {"name":"k1","bone":"upper","target":"target"}])",
                ""},
        BadCase{"negative fade", MESH(R"("triangles":[0,1,2])"),
                R"("animation":[{"name":"m","duration":2,"fadeInTime":-1}])",
                "negative fadeInTime"}));

TEST(BadFeatureData, EachProblemIsLoggedOnceNotPerFrame) {
    int warnings = 0;
    // A Qt message handler is a plain function pointer, so the lambda may not capture; it reaches
    // the count through this static pointer instead. It is set again on each run, so a repeated
    // test counts into its own `warnings`.
    static int *counter = nullptr;
    counter = &warnings;
    // While installed, the handler passes no message on, so other output is swallowed until the
    // previous handler is back. Use only EXPECT up to that point: an ASSERT would return early and
    // leave a handler that writes to a variable that is gone.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &, const QString &message) {
            if (type == QtWarningMsg && message.contains(u"triangles indexing past"_s))
                ++*counter;
        });
    {
        // Two of the three triangles are bad, with the indices 5 and 9 on a mesh of three
        // vertices, and together they must give one problem and one warning. The inner scope ends
        // the figure before the handler is put back, so its destruction is counted too.
        Figure figure(R"({"version":"5.5","armature":[{"name":"a","bone":[{"name":"b"}],
            "slot":[{"name":"s","parent":"b"}],"skin":[{"slot":[{"name":"s","display":[)" MESH(
                          R"("triangles":[0,1,2,0,1,5,0,9,2])") R"(]}]}],
            "animation":[{"name":"m","duration":20,"playTimes":0}]}]})",
                      R"([{"name":"cell","x":0,"y":0,"width":8,"height":8}])");
        // A second armature from the same parsed data: it shows the same mesh and must not bring a
        // second warning. It is declared after the figure and so is destroyed before the factory
        // that built it.
        std::unique_ptr<Armature> second(figure.factory.buildArmature(u"a"_s));
        figure.armature->animation()->play(u"m"_s);
        // 2.5 s of looping play, to show that neither stepping nor updating the mesh logs again.
        for (int frame = 0; frame < 50; ++frame)
            figure.armature->advanceTime(0.05);
        EXPECT_EQ(figure.data->problems().size(), 1);
        EXPECT_EQ(drawnVertices(*figure.armature).size(), 3u) << "the whole triangle is drawn";
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings, 1);
}

// ---- real exports --------------------------------------------------------------------------

class RealExport : public testing::Test {
protected:
    // Loads folder/base_ske.json with its atlas; false (and m_skipped) without the fixtures.
    bool load(const QString &folder, const QString &base) {
        // False has two meanings, and callers tell them apart by m_skipped: the fixtures are not
        // installed, or the skeleton failed to parse, which the EXPECT below has already recorded.
        // ASSERT is no choice here because the function returns a value.
        if (!fixtures::haveDragonBones()) {
            m_skipped = true;
            return false;
        }
        QString error;
        // The folder name doubles as the data name in the factory, so the atlas is registered
        // under it and build() must be given the same string.
        m_data = m_factory.parseDragonBonesData(readFixture(folder + u'/' + base + u"_ske.json"_s),
                                                folder, &error);
        EXPECT_TRUE(m_data) << error.toStdString();
        QImage page;
        EXPECT_TRUE(page.loadFromData(readFixture(folder + u'/' + base + u"_tex.png"_s)));
        // A failed image or atlas marks the test as failed but does not make load() return false;
        // that depends on the skeleton alone.
        EXPECT_TRUE(m_factory.parseTextureAtlasData(
            readFixture(folder + u'/' + base + u"_tex.json"_s), page, folder, &error));
        if (m_data) {
            EXPECT_TRUE(m_data->problems().isEmpty())
                << m_data->problems().join(u'\n').toStdString();
        }
        return m_data != nullptr;
    }

    std::unique_ptr<Armature> build(const QString &name, const QString &folder) {
        // Takes ownership of the new armature. Tests keep it in a local variable, which is gone
        // before the fixture and its factory are destroyed.
        return std::unique_ptr<Armature>(m_factory.buildArmature(name, folder));
    }

    SkeletonFactory m_factory;
    // Points at the data of the last load() and is not owned here; a test that loads several
    // folders sees the newest one.
    const DragonBonesData *m_data = nullptr;
    // Starts as false for each test, since GoogleTest makes a new fixture object every time.
    bool m_skipped = false;
};

// A macro because both the skip and the return have to leave the test body itself, which a helper
// function could not do. The arguments must be string literals: they are joined with u"" and ""_s
// into one UTF-16 literal.
#define LOAD_OR_SKIP(folder, base)                                                                 \
    if (!load(u"" folder ""_s, u"" base ""_s)) {                                                   \
        if (m_skipped)                                                                             \
            SKIP_WITHOUT_DRAGONBONES_FIXTURES();                                                   \
        return;                                                                                    \
    }

// positions() holds x and y in turn, so indices 4 and 5 are vertex 2 and index 7 is the y of
// vertex 3.
TEST_F(RealExport, EffectDeformsItsBeamBetweenKeys) {
    LOAD_OR_SKIP("effect", "effect");
    std::unique_ptr<Armature> flower = build(u"flower"_s, u"effect"_s);
    ASSERT_TRUE(flower);
    const auto *beam = qobject_cast<const Mesh *>(flower->getSlot(u"jiguang"_s)->display());
    ASSERT_TRUE(beam);
    EXPECT_EQ(beam->vertexCount(), 4);
    EXPECT_EQ(beam->triangles().size(), 6u);
    // Keys: 0 (step) until 79, 79→95 linear toward vertex 2's y and vertex 3's y + 141.47.
    const struct {
        double frame;
        float y2;
    } keys[] = {
        {40, -210.84f}, {79, -210.84f}, {87, -210.84f + 141.47f / 2}, {100, -210.84f + 141.47f}};
    for (const auto &key : keys) {
        // Frame 87 is 8 of the 16 frames between the keys at 79 and 95, hence half of 141.47;
        // frame 100 lies past the last key and holds the full amount. Both vertices move by the
        // same distance, so vertex 3 is expected at its own start plus what vertex 2 has moved.
        flower->animation()->gotoAndStopByFrame(u"skill"_s, key.frame);
        flower->advanceTime(0);
        EXPECT_NEAR(beam->positions()[5], key.y2, 1e-3) << key.frame;
        EXPECT_NEAR(beam->positions()[7], -213.19f + (key.y2 + 210.84f), 1e-3) << key.frame;
        EXPECT_NEAR(beam->positions()[4], 130.41f, 1e-4) << "x keeps its place";
    }
}

TEST_F(RealExport, AnimationBaseTestScalesItsBarAndFadesItsThumb) {
    LOAD_OR_SKIP("animation_base_test", "animation_base_test");
    std::unique_ptr<Armature> bar = build(u"progressBar"_s, u"animation_base_test"_s);
    ASSERT_TRUE(bar);
    bar->animation()->gotoAndStopByFrame(u"idle"_s, 50);
    bar->advanceTime(0);
    // scX tweens linearly from 0.01 to 1 over the 100 frames.
    EXPECT_NEAR(bar->getBone(u"bar"_s)->globalTransform().m11(), 0.505, 1e-6);
    // Frame 2.5 is the middle of the first five frames, so the thumb is half faded and has covered
    // half of its 35 units: 300 − 600 + 17.5 = −282.5.
    bar->animation()->gotoAndStopByFrame(u"idle"_s, 2.5);
    bar->advanceTime(0);
    EXPECT_NEAR(bar->getSlot(u"thrmb"_s)->color().alphaMultiplier(), 0.5, 1e-6);
    // The thumb moves from x −600 (+300 setup) to −565 over frames 0–5, at half scale.
    const QTransform thumb = bar->getBone(u"thrmb"_s)->globalTransform();
    EXPECT_NEAR(thumb.dx(), 300 - 600 + 35 * 0.5, 1e-6);
    EXPECT_NEAR(thumb.m11(), 0.75, 1e-6);
    // The test starts nothing on the nested armature, so its "idle" must have been started for it.
    Armature *loading = bar->getSlot(u"loading"_s)->childArmature();
    ASSERT_TRUE(loading);
    EXPECT_EQ(loading->animation()->lastAnimationName(), u"idle"_s);
}

// Checks the solve on real legs without advancing: in the setup pose the tip of each calf has to
// meet the origin of its foot bone.
TEST_F(RealExport, SkinLegsReachTheirFeetThroughIk) {
    LOAD_OR_SKIP("skin_1502b", "skin_1502b");
    for (const QString &name : {u"skin_a"_s, u"skin_b"_s, u"skin_c"_s}) {
        std::unique_ptr<Armature> robot = build(name, u"skin_1502b"_s);
        ASSERT_TRUE(robot);
        for (const char *side : {"l", "r"}) {
            const Bone *calf = robot->getBone(u"calf_"_s + QLatin1String(side));
            const Bone *foot = robot->getBone(u"foot_"_s + QLatin1String(side));
            const Bone *thigh = calf->parent();
            // The longest stretch of the leg: thigh origin to calf origin, measured in the solved
            // pose, plus the calf's length. The ASSERT below it matters because a foot out of
            // reach would leave a gap even with a correct solve.
            const double reach = std::hypot(origin(*calf).x() - origin(*thigh).x(),
                                            origin(*calf).y() - origin(*thigh).y()) +
                                 calf->data().length;
            const double distance = std::hypot(origin(*foot).x() - origin(*thigh).x(),
                                               origin(*foot).y() - origin(*thigh).y());
            ASSERT_LT(distance, reach) << "the foot is within the leg's reach";
            const QPointF end = tip(*calf);
            EXPECT_NEAR(end.x(), origin(*foot).x(), 0.05) << name.toStdString() << side;
            EXPECT_NEAR(end.y(), origin(*foot).y(), 0.05) << name.toStdString() << side;
        }
    }
}

TEST_F(RealExport, WeaponMeshIsDrawnAsItsTriangles) {
    LOAD_OR_SKIP("weapon_1004_show", "weapon_1004_show");
    std::unique_ptr<Armature> weapon = build(u"weapon"_s, u"weapon_1004_show"_s);
    ASSERT_TRUE(weapon);
    const auto *mesh = qobject_cast<const Mesh *>(weapon->getSlot(u"weapon_r"_s)->display());
    ASSERT_TRUE(mesh) << "the setup display is the mesh";
    DisplayBatcher batcher;
    weapon->display()->draw(batcher, RenderState{});
    ASSERT_EQ(batcher.batchCount(), 1);
    const DisplayBatch &batch = batcher.batch(0);
    // An ASSERT, as vertex 12 is indexed further down. The 60 indices make 20 triangles over the
    // 22 shared vertices.
    ASSERT_EQ(batch.vertices.size(), 22u);
    EXPECT_EQ(batch.indices.size(), 60u);
    // Vertex 0 at (432.95, 94.9) with UV (1, 1): the region's far corner (537 + 446, 1 + 129)
    // on the 1024 × 512 page; vertex 12 at (−42.15, −86.75) with UV (0, −0.00039) ≈ its start.
    EXPECT_FLOAT_EQ(batch.vertices[0].x, 432.95f);
    EXPECT_FLOAT_EQ(batch.vertices[0].y, 94.9f);
    EXPECT_FLOAT_EQ(batch.vertices[0].u, 983.f / 1024);
    EXPECT_FLOAT_EQ(batch.vertices[0].v, 130.f / 512);
    EXPECT_FLOAT_EQ(batch.vertices[12].x, -42.15f);
    EXPECT_FLOAT_EQ(batch.vertices[12].u, 537.f / 1024);
    // The expected v is exactly the region's start. Taken literally, −0.00039 of the 129-pixel
    // height would give 0.95 / 512, outside what EXPECT_FLOAT_EQ accepts, so a UV slightly out of
    // range has to be brought back to 0.
    EXPECT_FLOAT_EQ(batch.vertices[12].v, 1.f / 512);
}

TEST_F(RealExport, SuitSkinnedMeshKeepsItsShapeInTheSetupPose) {
    LOAD_OR_SKIP("suit_20208006", "20208006");
    std::unique_ptr<Armature> suit = build(u"20208006"_s, u"suit_20208006"_s);
    ASSERT_TRUE(suit);
    const auto *cloak = qobject_cast<const Mesh *>(suit->getSlot(u"1016"_s)->display());
    ASSERT_TRUE(cloak);
    // Reads the raw vertex list from the export a second time, by position: first armature, skin,
    // slot and display. That entry must be the mesh shown by slot "1016". A path that leads
    // nowhere gives an empty array, which the size check below turns into a failure.
    const QJsonArray vertices =
        QJsonDocument::fromJson(readFixture(u"suit_20208006/20208006_ske.json"_s))
            .object()[u"armature"_s][0][u"skin"_s][0][u"slot"_s][0][u"display"_s][0][u"vertices"_s]
            .toArray();
    ASSERT_EQ(cloak->vertexCount() * 2, vertices.size());
    // The bones stand in their bind poses, so the weighted sum gives back every vertex in
    // armature space, far from the slot's own bone-free origin frame.
    for (int i = 0; i < cloak->vertexCount(); ++i) {
        EXPECT_NEAR(cloak->positions()[size_t(2 * i)], vertices[2 * i].toDouble(), 0.05) << i;
        EXPECT_NEAR(cloak->positions()[size_t(2 * i + 1)], vertices[2 * i + 1].toDouble(), 0.05)
            << i;
    }
    // The positions are already in armature space, so a matrix on the display would move them a
    // second time.
    EXPECT_TRUE(cloak->transformationMatrix().isIdentity());
}

// The walk (58 frames at 25 a second) played for 58 steps of 1/25 s, from armatures started on
// different frames, ends its loop exactly: the playhead stands on frame 0 of the next loop
// (pelvis y -90.79), not on the end of the one before (-91.49), as the playhead's split into
// loops and time within one has it.
TEST_F(RealExport, MechaWalkAtAnExactLoopEndStandsOnItsFirstFrame) {
    LOAD_OR_SKIP("mecha_1004d", "mecha_1004d");
    std::unique_ptr<Armature> still = build(u"mecha_1004d"_s, u"mecha_1004d"_s);
    ASSERT_TRUE(still);
    // The reference is a playhead put on frame 0 and stopped, so it involves no adding up of
    // steps.
    still->animation()->gotoAndStopByFrame(u"walk"_s, 0);
    still->advanceTime(0);
    const QTransform first = still->getBone(u"pelvis"_s)->globalTransform();
    EXPECT_NEAR(first.dy(), -90.79, 0.005);
    // The armature is stepped `late` times before play() is called, so the walk starts at other
    // moments of its clock. 1/25 has no exact binary form, and 58 such steps may add up to
    // slightly more or less than 2.32 s; the pose must not depend on which.
    for (int late : {0, 1, 2, 7}) {
        std::unique_ptr<Armature> mecha = build(u"mecha_1004d"_s, u"mecha_1004d"_s);
        ASSERT_TRUE(mecha);
        for (int frame = 0; frame < late; ++frame)
            mecha->advanceTime(1.0 / 25);
        mecha->animation()->play(u"walk"_s);
        for (int frame = 0; frame < 58; ++frame)
            mecha->advanceTime(1.0 / 25);
        const QTransform pelvis = mecha->getBone(u"pelvis"_s)->globalTransform();
        // The tolerance is far below the 0.70 between the pelvis heights on the last and the first
        // frame, so a playhead left at the loop's end cannot pass.
        EXPECT_NEAR(pelvis.dx(), first.dx(), 1e-6) << "started " << late << " frames late";
        EXPECT_NEAR(pelvis.dy(), first.dy(), 1e-6) << "started " << late << " frames late";
    }
}

TEST_F(RealExport, EveryFixtureLoadsWithoutProblems) {
    const struct {
        const char *folder;
        const char *base;
    } fixtures[] = {{"DragonBoy", "DragonBoy"},   {"mecha_1004d", "mecha_1004d"},
                    {"effect", "effect"},         {"animation_base_test", "animation_base_test"},
                    {"skin_1502b", "skin_1502b"}, {"weapon_1004_show", "weapon_1004_show"},
                    {"suit_20208006", "20208006"}};
    // The checks are those inside load(), among them that each export reports no problems. The
    // exports gather in one factory, kept apart by their folder names, and the run ends at the
    // first one that does not parse.
    for (const auto &fixture : fixtures) {
        if (!load(QString::fromLatin1(fixture.folder), QString::fromLatin1(fixture.base))) {
            if (m_skipped)
                SKIP_WITHOUT_DRAGONBONES_FIXTURES();
            return;
        }
    }
}

} // namespace
