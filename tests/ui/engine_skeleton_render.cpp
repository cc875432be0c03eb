#include "engine/display/DisplayView.h"
#include "engine/display/Mesh.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Armature.h"
#include "engine/skeleton/SkeletonFactory.h"
#include "engine/skeleton/WorldClock.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QPainter>
#include <QPolygonF>
#include <QQuickWindow>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct RenderCase {
    const char *folder;
    // Ours, written by tools/samplecontent into the build, or one of the real exports.
    bool own;
    const char *armature;
    const char *animation;
    // Where the figure stands on the 400 × 400 stage, and its scale.
    double x, y, scale;
};

// Needs the real scene-graph path: run under Xvfb (xvfb-run -a), not the offscreen platform.
class SkeletonRender : public testing::TestWithParam<RenderCase> {};

// The file folder/folder<suffix> of the case's export.
QByteArray readExport(const RenderCase &c, const QString &suffix) {
    const QString folder = QString::fromLatin1(c.folder);
    const QString relative = folder + u'/' + folder + suffix;
    return c.own ? fixtures::readOwnExport(relative) : fixtures::readDragonBones(relative);
}

TEST_P(SkeletonRender, DrawsTheFigureWhereItStands) {
    const RenderCase &c = GetParam();
    if (!c.own)
        SKIP_WITHOUT_DRAGONBONES_FIXTURES();
    const QString folder = QString::fromLatin1(c.folder);
    SkeletonFactory factory;
    QString error;
    ASSERT_TRUE(factory.parseDragonBonesData(readExport(c, u"_ske.json"_s), folder, &error))
        << error.toStdString();
    QImage page;
    ASSERT_TRUE(page.loadFromData(readExport(c, u"_tex.png"_s)));
    ASSERT_TRUE(factory.parseTextureAtlasData(readExport(c, u"_tex.json"_s), page, folder, &error));

    QQuickWindow window;
    window.setColor(Qt::black);
    window.resize(400, 400);
    auto *view = new DisplayView(window.contentItem());
    view->setSize(QSizeF(400, 400));
    view->setStageWidth(400);
    view->setStageHeight(400);
    view->setRunning(false);

    Armature *armature = factory.buildArmature(QString::fromLatin1(c.armature), folder);
    ASSERT_TRUE(armature);
    armature->display()->setPosition(c.x, c.y);
    armature->display()->setScale(c.scale);
    view->root()->addChild(armature->display());
    WorldClock clock;
    clock.add(armature);
    armature->animation()->play(QString::fromLatin1(c.animation));
    // The player's fixed step, driven by the view's frames.
    QObject::connect(view, &DisplayView::enterFrame, &clock,
                     [&clock] { clock.advanceTime(0.01667); });
    window.show();
    for (int frame = 0; frame < 20; ++frame)
        view->advanceFrame(0.01667);

    const QImage frame = window.grabWindow().convertToFormat(QImage::Format_RGB32);
    const QString screenshots = QStringLiteral(PELORIN_BINARY_DIR) + u"/screenshots"_s;
    QDir().mkpath(screenshots);
    frame.save(screenshots + u"/engine_skeleton_render_"_s + folder + u".png"_s);
    ASSERT_FALSE(frame.isNull());

    // The figure's pixels: some exist, they are not of one colour, and they gather around
    // the armature's origin rather than anywhere on the stage.
    const QRectF figure = armature->display()->globalBounds();
    const double toPixels = frame.width() / 400.0;
    int drawn = 0;
    int outside = 0;
    QSet<QRgb> colours;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb pixel = frame.pixel(x, y);
            if (qRed(pixel) + qGreen(pixel) + qBlue(pixel) < 30)
                continue;
            ++drawn;
            colours.insert(pixel & 0xF0F0F0);
            if (!figure.adjusted(-2, -2, 2, 2).contains(QPointF(x, y) / toPixels))
                ++outside;
        }
    }
    EXPECT_GT(drawn, frame.width() * frame.height() / 50);
    EXPECT_GT(colours.size(), 20);
    EXPECT_EQ(outside, 0);
    armature->dispose();
}

INSTANTIATE_TEST_SUITE_P(
    RealExports, SkeletonRender,
    testing::Values(RenderCase{"DragonBoy", false, "Dragon", "walk", 170, 240, 0.4},
                    RenderCase{"mecha_1004d", false, "mecha_1004d", "walk", 200, 300, 0.7}));

// Its leg bent by IK, its cape weighted and its flag deformed, with the nested lamp.
INSTANTIATE_TEST_SUITE_P(OwnExport, SkeletonRender,
                         testing::Values(RenderCase{"walker", true, "walker", "wave", 200, 205,
                                                    1.2}));

// The weapon's blade is one mesh whose outline is far from its rectangle: drawn as its
// triangles, nothing lands outside them; its texture stretched over the vertices' bounds
// would paint the corners the outline leaves empty.
TEST(SkeletonRenderMesh, DrawsTrianglesNotTheirBounds) {
    SKIP_WITHOUT_DRAGONBONES_FIXTURES();
    const QString folder = u"weapon_1004_show"_s;
    SkeletonFactory factory;
    QString error;
    ASSERT_TRUE(factory.parseDragonBonesData(
        fixtures::readDragonBones(folder + u"/weapon_1004_show_ske.json"_s), folder, &error))
        << error.toStdString();
    QImage page;
    ASSERT_TRUE(
        page.loadFromData(fixtures::readDragonBones(folder + u"/weapon_1004_show_tex.png"_s)));
    ASSERT_TRUE(factory.parseTextureAtlasData(
        fixtures::readDragonBones(folder + u"/weapon_1004_show_tex.json"_s), page, folder, &error));

    QQuickWindow window;
    window.setColor(Qt::black);
    window.resize(400, 400);
    auto *view = new DisplayView(window.contentItem());
    view->setSize(QSizeF(400, 400));
    view->setStageWidth(400);
    view->setStageHeight(400);
    view->setRunning(false);
    Armature *weapon = factory.buildArmature(u"weapon"_s, folder);
    ASSERT_TRUE(weapon);
    weapon->display()->setPosition(60, 200);
    weapon->display()->setScale(0.7);
    view->root()->addChild(weapon->display());
    window.show();
    view->advanceFrame(0.01667);
    const QImage frame = window.grabWindow().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(frame.isNull());
    frame.save(QStringLiteral(PELORIN_BINARY_DIR) +
               u"/screenshots/engine_skeleton_render_mesh.png"_s);

    const auto *mesh = qobject_cast<const Mesh *>(weapon->getSlot(u"weapon_r"_s)->display());
    ASSERT_TRUE(mesh);
    const double toPixels = frame.width() / 400.0;
    const QTransform toFrame = mesh->globalTransform() * QTransform::fromScale(toPixels, toPixels);
    // The triangles' area, widened by a pixel and a half for smoothing at the edges.
    QImage covered(frame.size(), QImage::Format_Grayscale8);
    covered.fill(0);
    {
        QPainter painter(&covered);
        painter.setPen(QPen(Qt::white, 3 * toPixels));
        painter.setBrush(Qt::white);
        const std::vector<float> &positions = mesh->positions();
        const std::vector<quint32> &triangles = mesh->triangles();
        for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
            QPolygonF triangle;
            for (size_t k = i; k < i + 3; ++k)
                triangle << toFrame.map(
                    QPointF(positions[2 * triangles[k]], positions[2 * triangles[k] + 1]));
            painter.drawPolygon(triangle);
        }
    }
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb pixel = frame.pixel(x, y);
            if (qRed(pixel) + qGreen(pixel) + qBlue(pixel) < 30)
                continue;
            if (qGray(covered.pixel(x, y)) > 0)
                ++inside;
            else
                ++outside;
        }
    }
    EXPECT_GT(inside, frame.width() * frame.height() / 40);
    EXPECT_EQ(outside, 0);
    weapon->dispose();
}

} // namespace
