#include "engine/display/DisplayBatcher.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Image.h"
#include "engine/display/Juggler.h"
#include "engine/display/Mesh.h"
#include "engine/display/Quad.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

using namespace Qt::StringLiterals;

namespace {
constexpr double quarterTurn = M_PI / 2;

void expectNear(const QPointF &actual, const QPointF &expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct TransformCase {
    const char *name;
    qreal x, y, scaleX, scaleY, rotation, skewX, skewY, pivotX, pivotY;
    QPointF local;
    QPointF inParent;
};

class TransformTest : public testing::TestWithParam<TransformCase> {};

TEST_P(TransformTest, MapsLocalPointIntoParent) {
    const TransformCase &c = GetParam();
    DisplayObject object;
    object.setPosition(c.x, c.y);
    object.setScaleX(c.scaleX);
    object.setScaleY(c.scaleY);
    object.setRotation(c.rotation);
    object.setSkewX(c.skewX);
    object.setSkewY(c.skewY);
    object.setPivotX(c.pivotX);
    object.setPivotY(c.pivotY);
    expectNear(object.transformationMatrix().map(c.local), c.inParent);
}

INSTANTIATE_TEST_SUITE_P(
    Display, TransformTest,
    testing::Values(
        TransformCase{"translation", 10, 20, 1, 1, 0, 0, 0, 0, 0, {1, 1}, {11, 21}},
        TransformCase{"scale", 0, 0, 2, 3, 0, 0, 0, 0, 0, {1, 1}, {2, 3}},
        TransformCase{"clockwiseQuarterTurn", 0, 0, 1, 1, quarterTurn, 0, 0, 0, 0, {1, 0}, {0, 1}},
        TransformCase{"pivotLandsOnPosition", 10, 10, 2, 2, 0, 0, 0, 5, 5, {5, 5}, {10, 10}},
        TransformCase{"rotationAboutPivot", 0, 0, 1, 1, quarterTurn, 0, 0, 1, 0, {2, 0}, {0, 1}},
        TransformCase{"skewXTurnsTheYAxis", 0, 0, 1, 1, 0, quarterTurn, 0, 0, 0, {0, 1}, {-1, 0}},
        TransformCase{"skewYTurnsTheXAxis", 0, 0, 1, 1, 0, 0, quarterTurn, 0, 0, {1, 0}, {0, 1}},
        TransformCase{"mirrored", 3, 0, -1, 1, 0, 0, 0, 0, 0, {1, 2}, {2, 2}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DisplayTransform, ComposesNestedTransforms) {
    Sprite root;
    auto *parent = new Sprite;
    parent->setPosition(100, 0);
    parent->setScale(2);
    root.addChild(parent);
    auto *child = new DisplayObject;
    child->setPosition(10, 0);
    child->setRotation(quarterTurn);
    parent->addChild(child);

    expectNear(child->localToGlobal({1, 0}), {120, 2});
    expectNear(child->globalToLocal({120, 2}), {1, 0});
    expectNear(child->transformationMatrixTo(parent).map(QPointF(1, 0)), {10, 1});
    expectNear(parent->transformationMatrixTo(child).map(QPointF(10, 1)), {1, 0});
}

TEST(DisplayTransform, DecomposesASetMatrix) {
    const QTransform matrix =
        QTransform().rotateRadians(0.5).scale(2, 3) * QTransform::fromTranslate(5, 6);
    DisplayObject object;
    object.setTransformationMatrix(matrix);
    EXPECT_NEAR(object.rotation(), 0.5, 1e-9);
    EXPECT_NEAR(object.scaleX(), 2, 1e-9);
    EXPECT_NEAR(object.scaleY(), 3, 1e-9);
    EXPECT_NEAR(object.x(), 5, 1e-9);
    object.setX(object.x());
    expectNear(object.transformationMatrix().map(QPointF(1, 1)), matrix.map(QPointF(1, 1)));
}

// A float matrix set for drawing, as figures set theirs every frame, is what the exact
// matrix, the components and the drawing all see; a component set afterwards changes only
// itself, and a matrix set after that replaces it all again.
TEST(DisplayTransform, AFloatMatrixIsSeenEverywhere) {
    DisplayObject object;
    object.setRotation(1.0);
    object.setMatrix(Affine2D{0, 2, -3, 0, 5, 6});
    const QTransform exact = object.transformationMatrix();
    EXPECT_EQ(exact, QTransform(0, 2, -3, 0, 5, 6));
    EXPECT_NEAR(object.rotation(), M_PI / 2, 1e-6);
    EXPECT_NEAR(object.scaleX(), 2, 1e-6);
    EXPECT_NEAR(object.scaleY(), 3, 1e-6);
    object.setX(15);
    EXPECT_NEAR(object.matrix().tx, 15, 1e-5);
    EXPECT_NEAR(object.matrix().ty, 6, 1e-5);
    EXPECT_NEAR(object.matrix().b, 2, 1e-5);
    EXPECT_NEAR(object.matrix().c, -3, 1e-5);
    object.setMatrix(Affine2D::translation(1, 2));
    EXPECT_EQ(object.transformationMatrix(), QTransform::fromTranslate(1, 2));
    EXPECT_NEAR(object.rotation(), 0, 1e-9);
    DisplayObjectContainer root;
    auto *quad = new Quad(1, 1, Qt::white);
    root.addChild(quad);
    quad->setMatrix(Affine2D{2, 0, 0, 2, 10, 0});
    DisplayBatcher batcher;
    root.draw(batcher, RenderState());
    ASSERT_EQ(batcher.batchCount(), 1);
    EXPECT_FLOAT_EQ(batcher.batch(0).vertices[2].x, 12);
    EXPECT_FLOAT_EQ(batcher.batch(0).vertices[2].y, 2);
}

// A display whose matrix is bound to storage its owner writes reads and draws exactly as one
// set directly, through every way of setting it, and keeps its matrix when unbound.
TEST(DisplayTransform, ABoundMatrixIsSeenAsASetOne) {
    DisplayObjectContainer plainRoot, boundRoot;
    auto *plain = new Quad(1, 1, Qt::white);
    auto *bound = new Quad(1, 1, Qt::white);
    plainRoot.addChild(plain);
    boundRoot.addChild(bound);
    plain->setRotation(0.25);
    bound->setRotation(0.25);
    BoundMatrix storage;
    bound->bindMatrix(&storage);
    const QTransform exact = QTransform().rotateRadians(0.3).scale(2, 3).translate(0.1, 0.7);
    // Each step is done to both; the owner writes the bound one through its storage.
    const struct {
        const char *name;
        std::function<void(DisplayObject &, bool isBound)> apply;
    } steps[] = {
        {"bound", [](DisplayObject &, bool) {}},
        {"ownerSets",
         [&](DisplayObject &object, bool isBound) {
             const Affine2D matrix{0, 2, -3, 0, 5, 6};
             isBound ? storage.set(matrix) : object.setMatrix(matrix);
         }},
        {"componentAfterOwnerSets",
         [&](DisplayObject &object, bool isBound) {
             const Affine2D matrix{1.5f, 0.5f, -0.5f, 1.5f, 7, 8};
             isBound ? storage.set(matrix) : object.setMatrix(matrix);
             object.setX(15);
         }},
        {"pivot", [](DisplayObject &object, bool) { object.setPivotX(0.5); }},
        {"scaleAndSkew",
         [](DisplayObject &object, bool) {
             object.setScale(2);
             object.setSkewY(0.2);
         }},
        {"exactMatrix",
         [&](DisplayObject &object, bool) { object.setTransformationMatrix(exact); }},
        {"ownerSetsTheSameFloats",
         [&](DisplayObject &object, bool isBound) {
             const Affine2D matrix = Affine2D::fromTransform(exact);
             isBound ? storage.set(matrix) : object.setMatrix(matrix);
         }},
        {"objectSets",
         [](DisplayObject &object, bool) { object.setMatrix(Affine2D::translation(1, 2)); }},
        {"ownerSetsTwice",
         [&](DisplayObject &object, bool isBound) {
             for (const Affine2D &matrix :
                  {Affine2D{3, 0, 0, 3, 0, 0}, Affine2D{1, 1, -1, 1, 4, 4}})
                 isBound ? storage.set(matrix) : object.setMatrix(matrix);
         }},
        {"unbound",
         [](DisplayObject &object, bool isBound) {
             if (isBound)
                 object.unbindMatrix();
             object.setY(-3);
         }},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        step.apply(*plain, false);
        step.apply(*bound, true);
        EXPECT_EQ(bound->matrix(), plain->matrix());
        EXPECT_EQ(bound->transformationMatrix(), plain->transformationMatrix());
        EXPECT_EQ(bound->x(), plain->x());
        EXPECT_EQ(bound->y(), plain->y());
        EXPECT_EQ(bound->scaleX(), plain->scaleX());
        EXPECT_EQ(bound->scaleY(), plain->scaleY());
        EXPECT_EQ(bound->rotation(), plain->rotation());
        EXPECT_EQ(bound->skewX(), plain->skewX());
        EXPECT_EQ(bound->skewY(), plain->skewY());
        EXPECT_EQ(bound->pivotX(), plain->pivotX());
        DisplayBatcher plainBatcher, boundBatcher;
        plainRoot.draw(plainBatcher, RenderState());
        boundRoot.draw(boundBatcher, RenderState());
        ASSERT_EQ(boundBatcher.batchCount(), 1);
        for (int corner = 0; corner < 4; ++corner) {
            EXPECT_EQ(boundBatcher.batch(0).vertices[corner].x,
                      plainBatcher.batch(0).vertices[corner].x);
            EXPECT_EQ(boundBatcher.batch(0).vertices[corner].y,
                      plainBatcher.batch(0).vertices[corner].y);
        }
    }
    storage.set(Affine2D::translation(100, 100));
    EXPECT_EQ(bound->matrix(), plain->matrix()) << "an unbound display no longer reads the storage";
}

TEST(DisplayBounds, FollowTransformsAndChildren) {
    Sprite root;
    auto *quad = new Quad(10, 20, Qt::red);
    quad->setRotation(quarterTurn);
    root.addChild(quad);
    const QRectF rotated = quad->bounds(&root);
    EXPECT_NEAR(rotated.left(), -20, 1e-9);
    EXPECT_NEAR(rotated.width(), 20, 1e-9);
    EXPECT_NEAR(rotated.height(), 10, 1e-9);

    auto *other = new Quad(5, 5, Qt::blue);
    other->setPosition(30, 30);
    root.addChild(other);
    EXPECT_EQ(root.bounds(&root), QRectF(-20, 0, 55, 35));
    EXPECT_NEAR(root.width(), 55, 1e-9);

    Sprite empty;
    empty.setPosition(7, 8);
    root.addChild(&empty);
    EXPECT_EQ(empty.bounds(&root), QRectF(7, 8, 0, 0));
    root.removeChild(&empty);
}

TEST(DisplayBounds, ImageCoversItsTrimmedPart) {
    QImage page(64, 64, QImage::Format_RGBA8888_Premultiplied);
    page.fill(Qt::white);
    // 20×10 pixels trimmed out of a 32×32 frame at scale 2: 10×5 points at (3, 4).
    auto texture = std::make_shared<const Texture>(page, QRectF(0, 0, 20, 10), false,
                                                   QRectF(-6, -8, 32, 32), 2);
    Image image(texture);
    EXPECT_EQ(image.localBounds(), QRectF(3, 4, 10, 5));
    EXPECT_EQ(image.hitTest({4, 5}), &image);
    EXPECT_EQ(image.hitTest({1, 1}), nullptr);
}

struct HitCase {
    const char *name;
    std::function<void(DisplayObjectContainer &)> change;
    QPointF point;
    const char *expected;
};

class HitTestTest : public testing::TestWithParam<HitCase> {};

// back (100×100) and, on top, group at (50, 50) turned a quarter: its child front (10×10) covers
// x 40–50, y 50–60 of the root.
TEST_P(HitTestTest, FindsTheDeepestTopmostObject) {
    Sprite root;
    auto *back = new Quad(100, 100, Qt::white);
    back->setName(u"back"_s);
    root.addChild(back);
    auto *group = new Sprite;
    group->setName(u"group"_s);
    group->setPosition(50, 50);
    group->setRotation(quarterTurn);
    root.addChild(group);
    auto *front = new Quad(10, 10, Qt::red);
    front->setName(u"front"_s);
    group->addChild(front);

    GetParam().change(root);
    DisplayObject *hit = root.hitTest(GetParam().point);
    EXPECT_EQ(hit ? hit->name() : u"none"_s, QString::fromLatin1(GetParam().expected));
}

// The child or grandchild of that name.
DisplayObject *named(DisplayObjectContainer &root, const QString &name) {
    for (DisplayObject *child : root.children()) {
        if (child->name() == name)
            return child;
        if (auto *group = qobject_cast<DisplayObjectContainer *>(child)) {
            if (DisplayObject *inner = named(*group, name))
                return inner;
        }
    }
    return nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Display, HitTestTest,
    testing::Values(
        HitCase{"plainChild", [](auto &) {}, {10, 10}, "back"},
        HitCase{"throughRotation", [](auto &) {}, {45, 55}, "front"},
        HitCase{"notWhereItWouldBeUnrotated", [](auto &) {}, {55, 55}, "back"},
        HitCase{"invisibleChild",
                [](auto &root) { named(root, u"front"_s)->setVisible(false); },
                {45, 55},
                "back"},
        HitCase{"transparentChild",
                [](auto &root) { named(root, u"front"_s)->setAlpha(0); },
                {45, 55},
                "back"},
        HitCase{"untouchableGroup",
                [](auto &root) { named(root, u"group"_s)->setTouchable(false); },
                {45, 55},
                "back"},
        HitCase{"bottomChildMovedOnTop",
                [](auto &root) { root.setChildIndex(named(root, u"back"_s), 1); },
                {45, 55},
                "back"},
        HitCase{"outside", [](auto &) {}, {150, 150}, "none"},
        HitCase{"invisibleRoot", [](auto &root) { root.setVisible(false); }, {10, 10}, "none"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DisplayContainer, KeepsDrawOrderAndOwnership) {
    Sprite root;
    auto *a = root.addChild(new DisplayObject);
    auto *b = root.addChild(new DisplayObject);
    auto *c = root.addChildAt(new DisplayObject, 0);
    a->setName(u"a"_s);
    b->setName(u"b"_s);
    c->setName(u"c"_s);
    EXPECT_EQ(root.children(), (QList<DisplayObject *>{c, a, b}));
    EXPECT_EQ(a->QObject::parent(), &root);

    root.addChild(c);
    EXPECT_EQ(root.children(), (QList<DisplayObject *>{a, b, c}));

    Sprite other;
    other.addChild(b);
    EXPECT_EQ(b->parent(), &other);
    EXPECT_EQ(root.numChildren(), 2);

    DisplayObject *removed = root.removeChild(c);
    EXPECT_EQ(removed->parent(), nullptr);
    EXPECT_EQ(removed->QObject::parent(), nullptr);
    delete removed;
    EXPECT_EQ(root.children(), (QList<DisplayObject *>{a}));
}

TEST(DisplayContainer, RefusesToContainItsAncestor) {
    Sprite root;
    auto *child = new Sprite;
    root.addChild(child);
    EXPECT_EQ(child->addChild(&root), nullptr);
    EXPECT_EQ(root.addChild(&root), nullptr);
    EXPECT_EQ(root.parent(), nullptr);
}

TEST(DisplayDispose, DisposesSubtreeOnceFromItsOwnSignal) {
    Sprite root;
    auto *group = new Sprite;
    root.addChild(group);
    QPointer<DisplayObject> child = group->addChild(new DisplayObject);
    QPointer<DisplayObject> watchedGroup = group;
    QSignalSpy groupDisposed(group, &DisplayObject::disposed);
    QSignalSpy childDisposed(child.data(), &DisplayObject::disposed);
    // A listener that disposes again, as a completion handler may.
    QObject::connect(group, &DisplayObject::disposed, group, [group] { group->dispose(); });

    group->dispose();
    EXPECT_EQ(groupDisposed.count(), 1);
    EXPECT_EQ(childDisposed.count(), 1);
    EXPECT_EQ(root.numChildren(), 0);
    EXPECT_TRUE(watchedGroup);
    flushDeletes();
    EXPECT_FALSE(watchedGroup);
    EXPECT_FALSE(child);
}

class Counter : public QObject, public Animatable {
public:
    std::function<void()> onAdvance;
    double total = 0;
    void advanceTime(double seconds) override {
        total += seconds;
        if (onAdvance)
            onAdvance();
    }
};

TEST(DisplayJuggler, SurvivesRemovalAndDeletionDuringAdvance) {
    Juggler juggler;
    auto *first = new Counter;
    auto *second = new Counter;
    Counter third;
    juggler.add(first);
    juggler.add(second);
    juggler.add(&third);
    first->onAdvance = [&] {
        juggler.remove(&third);
        delete second;
    };
    juggler.advanceTime(0.5);
    EXPECT_EQ(first->total, 0.5);
    EXPECT_EQ(third.total, 0);
    EXPECT_EQ(juggler.count(), 1);
    delete first;
    juggler.advanceTime(0.5);
    EXPECT_EQ(juggler.count(), 0);
}

struct BatchCase {
    const char *name;
    // One letter per image in draw order: the page (a, b) in lower case, upper case for additive.
    const char *sequence;
    int batches;
};

class BatchTest : public testing::TestWithParam<BatchCase> {};

TEST_P(BatchTest, MergesNeighboursOfOnePageAndBlend) {
    QImage pageA(8, 8, QImage::Format_RGBA8888_Premultiplied);
    QImage pageB(8, 8, QImage::Format_RGBA8888_Premultiplied);
    pageA.fill(Qt::red);
    pageB.fill(Qt::blue);
    const auto textureA = Texture::fromImage(pageA);
    const auto textureB = Texture::fromImage(pageB);
    Sprite root;
    for (const char *letter = GetParam().sequence; *letter; ++letter) {
        const char lower = char(std::tolower(*letter));
        auto *image = new Image(lower == 'a' ? textureA : textureB);
        if (std::isupper(*letter))
            image->setBlendMode(BlendMode::add());
        root.addChild(image);
    }
    DisplayBatcher batcher;
    root.draw(batcher, RenderState());
    EXPECT_EQ(batcher.batchCount(), GetParam().batches);
    EXPECT_EQ(batcher.quadCount(), int(std::strlen(GetParam().sequence)));
}

INSTANTIATE_TEST_SUITE_P(Display, BatchTest,
                         testing::Values(BatchCase{"onePage", "aaaa", 1},
                                         BatchCase{"pageChangeKeepsOrder", "aaba", 3},
                                         BatchCase{"twoRuns", "aabb", 2},
                                         BatchCase{"blendChange", "aaAA", 2},
                                         BatchCase{"empty", "", 0}),
                         [](const auto &info) { return std::string(info.param.name); });

// The vertex writers work in lanes; each written vertex must hold, to the bit, what mapping its
// corner by the matrix one coordinate at a time gives, with its own page coordinate and the
// state's colour, and each index must point at its own batch's vertices.
struct CornerCase {
    const char *name;
    Affine2D matrix;
    bool rotatedRegion;
    QRectF frame;
};

class CornerTest : public testing::TestWithParam<CornerCase> {};

void expectVertex(const DisplayVertex &actual, float x, float y, float u, float v,
                  const ColorTransform &colour, const std::string &where) {
    const DisplayVertex expected{x,
                                 y,
                                 u,
                                 v,
                                 colour.redMultiplier,
                                 colour.greenMultiplier,
                                 colour.blueMultiplier,
                                 colour.alphaMultiplier,
                                 colour.redOffset,
                                 colour.greenOffset,
                                 colour.blueOffset,
                                 colour.alphaOffset};
    EXPECT_EQ(std::memcmp(&actual, &expected, sizeof expected), 0)
        << where << ": " << actual.x << ", " << actual.y << " / " << actual.u << ", " << actual.v
        << " against " << x << ", " << y << " / " << u << ", " << v;
}

TEST_P(CornerTest, VerticesAreTheMappedCornersAndIndicesFollowOn) {
    const CornerCase &corner = GetParam();
    QImage page(64, 32, QImage::Format_RGBA8888_Premultiplied);
    page.fill(Qt::white);
    const auto shared = std::make_shared<const Texture>(page, QRectF(3, 5, 17, 11),
                                                        corner.rotatedRegion, corner.frame, 2.0);
    const Texture &texture = *shared;
    RenderState state;
    state.matrix = corner.matrix;
    state.colour = {0.9f, 0.8f, 0.7f, 0.6f, 0.1f, 0.2f, 0.3f, 0.4f};
    // Nine indices: not a multiple of four.
    Mesh mesh(shared, std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1}, {0, 1, 2, 0, 2, 3, 1, 2, 3});
    const std::vector<float> meshPositions{-2.5f, 1.25f, 7.0f, -3.0f, 9.5f, 6.0f, 0.125f, 8.0f};
    mesh.positions() = meshPositions;

    DisplayBatcher batcher;
    batcher.addTexture(texture, state);
    batcher.addTexture(texture, state);
    mesh.draw(batcher, state);
    ASSERT_EQ(batcher.batchCount(), 1);
    const DisplayBatch &batch = batcher.batch(0);
    ASSERT_EQ(batch.vertices.size(), 12u);
    const Texture::Quad &quad = texture.quad();
    const float xs[4] = {quad.left, quad.right, quad.right, quad.left};
    const float ys[4] = {quad.top, quad.top, quad.bottom, quad.bottom};
    const Affine2D &m = corner.matrix;
    for (int copy = 0; copy < 2; ++copy) {
        for (int i = 0; i < 4; ++i)
            expectVertex(batch.vertices[size_t(4 * copy + i)], m.mapX(xs[i], ys[i]),
                         m.mapY(xs[i], ys[i]), quad.u[i], quad.v[i], state.colour,
                         "quad " + std::to_string(copy) + " corner " + std::to_string(i));
    }
    const QPointF meshPage[4] = {texture.pageCoordinate(0, 0), texture.pageCoordinate(1, 0),
                                 texture.pageCoordinate(1, 1), texture.pageCoordinate(0, 1)};
    for (int i = 0; i < 4; ++i) {
        const float x = meshPositions[size_t(2 * i)], y = meshPositions[size_t(2 * i + 1)];
        expectVertex(batch.vertices[size_t(8 + i)], m.mapX(x, y), m.mapY(x, y),
                     float(meshPage[i].x()), float(meshPage[i].y()), state.colour,
                     "mesh vertex " + std::to_string(i));
    }
    const std::vector<quint32> indices{0, 1, 2, 0,  2, 3,  4,  5, 6,  4, 6,
                                       7, 8, 9, 10, 8, 10, 11, 9, 10, 11};
    EXPECT_EQ(std::vector<quint32>(batch.indices.begin(), batch.indices.end()), indices);
}

INSTANTIATE_TEST_SUITE_P(Display, CornerTest,
                         testing::Values(CornerCase{"identity", Affine2D(), false, QRectF()},
                                         CornerCase{
                                             "turnedAndScaled",
                                             {0.8660254f, 0.5f, -0.5f, 0.8660254f, 13.25f, -7.5f},
                                             false,
                                             QRectF()},
                                         CornerCase{"skewedAndMirrored",
                                                    {-1.3f, 0.21f, 0.37f, 0.9f, 1e5f, 3.3e-3f},
                                                    true,
                                                    QRectF(-2, -1, 21, 14)},
                                         CornerCase{"rotatedRegionTrimmed",
                                                    {0.1f, -2.7f, 3.1f, 0.05f, -640.5f, 1280.25f},
                                                    true,
                                                    QRectF(-4, -3, 25, 19)}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DisplayBatcher, FoldsAlphaAndColourIntoVertices) {
    Sprite root;
    root.setAlpha(0.5);
    ColorTransform tint;
    tint.greenMultiplier = 0.25f;
    root.setColorTransform(tint);
    auto *quad = new Quad(4, 2, QColor::fromRgbF(1, 1, 1, 0.5f));
    quad->setPosition(1, 1);
    root.addChild(quad);
    auto *hidden = new Quad(4, 2, Qt::red);
    hidden->setVisible(false);
    root.addChild(hidden);

    DisplayBatcher batcher;
    root.draw(batcher, RenderState());
    ASSERT_EQ(batcher.batchCount(), 1);
    const DisplayBatch &batch = batcher.batch(0);
    ASSERT_EQ(batch.vertices.size(), 4u);
    const DisplayVertex &bottomRight = batch.vertices[2];
    EXPECT_FLOAT_EQ(bottomRight.x, 5);
    EXPECT_FLOAT_EQ(bottomRight.y, 3);
    EXPECT_NEAR(bottomRight.a, 0.25f, 1e-4);
    EXPECT_FLOAT_EQ(bottomRight.g, 0.25f);
    EXPECT_FLOAT_EQ(bottomRight.r, 1.0f);
}
} // namespace
