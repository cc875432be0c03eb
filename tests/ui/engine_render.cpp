#include "engine/display/Animatable.h"
#include "engine/display/DisplayView.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/particles/ParticleSystem.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Needs the real scene-graph path: run under Xvfb (xvfb-run -a), not the offscreen platform.
class DisplayRender : public testing::Test {
protected:
    void SetUp() override {
        m_window = std::make_unique<QQuickWindow>();
        m_window->setColor(Qt::black);
        m_window->resize(200, 200);
        m_view = new DisplayView(m_window->contentItem());
        m_view->setSize(QSizeF(200, 200));
        // Stage 100 × 100 shown at twice its size.
        m_view->setStageWidth(100);
        m_view->setStageHeight(100);
        // Frames are driven by the test alone.
        m_view->setRunning(false);
        m_window->show();
    }

    QImage grab() {
        const QImage frame = m_window->grabWindow();
        const QString folder = QStringLiteral(PELORIN_BINARY_DIR) + u"/screenshots"_s;
        QDir().mkpath(folder);
        frame.save(
            folder + u"/engine_render_"_s +
            QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name()) +
            u".png"_s);
        return frame.convertToFormat(QImage::Format_RGB32);
    }

    std::unique_ptr<QQuickWindow> m_window;
    DisplayView *m_view = nullptr;
};

std::shared_ptr<const Texture> solidTexture(const QColor &colour, const QSize &size) {
    QImage page(size, QImage::Format_RGBA8888_Premultiplied);
    page.fill(colour);
    return Texture::fromImage(page);
}

TEST_F(DisplayRender, DrawsTexturedQuadsAndParticlesInBatches) {
    // A page with two halves; the image shows only its red right half.
    QImage page(40, 20, QImage::Format_RGBA8888_Premultiplied);
    page.fill(Qt::blue);
    for (int y = 0; y < 20; ++y) {
        for (int x = 20; x < 40; ++x)
            page.setPixelColor(x, y, Qt::red);
    }
    auto red = std::make_shared<const Texture>(page, QRectF(20, 0, 20, 20), false, QRectF(), 1);
    auto *image = new Image(red);
    image->setPosition(10, 10);
    m_view->root()->addChild(image);

    auto *faded = new Quad(20, 20, Qt::white);
    faded->setPosition(10, 50);
    faded->setAlpha(0.5);
    m_view->root()->addChild(faded);

    // A page that is not premultiplied: half-transparent red.
    QImage straight(8, 8, QImage::Format_ARGB32);
    straight.fill(QColor(255, 0, 0, 128));
    auto *translucent = new Image(Texture::fromImage(straight, 0.4));
    translucent->setPosition(50, 10);
    m_view->root()->addChild(translucent);

    const QByteArray glow = R"(<particleEmitterConfig>
        <sourcePositionVariance x="4" y="4"/> <particleLifeSpan value="5"/>
        <startColor red="0" green="1" blue="0" alpha="1"/>
        <finishColor red="0" green="1" blue="0" alpha="1"/>
        <maxParticles value="200"/> <startParticleSize value="6"/> <finishParticleSize value="6"/>
        <blendFuncSource value="770"/> <blendFuncDestination value="1"/>
      </particleEmitterConfig>)";
    auto *particles = ParticleSystem::fromPex(glow, solidTexture(Qt::white, {8, 8}));
    ASSERT_TRUE(particles);
    particles->setPosition(75, 75);
    m_view->root()->addChild(particles);
    m_view->juggler()->add(particles);
    particles->start();

    QSignalSpy frames(m_view, &DisplayView::enterFrame);
    m_view->advanceFrame(1.0);
    EXPECT_EQ(frames.count(), 1);
    EXPECT_GT(particles->numParticles(), 30);

    const QImage frame = grab();
    ASSERT_FALSE(frame.isNull());
    const qreal ratio = frame.width() / 200.0;
    const auto at = [&](int x, int y) { return frame.pixelColor(int(x * ratio), int(y * ratio)); };

    // The image spans stage 10–30, item 20–60.
    EXPECT_GT(at(40, 40).red(), 200);
    EXPECT_LT(at(40, 40).blue(), 50);
    // Half-transparent white over black.
    EXPECT_NEAR(at(40, 120).green(), 128, 20);
    // Additive green particles around stage (75, 75), item (150, 150).
    EXPECT_GT(at(150, 150).green(), 150);
    EXPECT_LT(at(150, 150).red(), 50);
    // Stage 50–70 at scale 0.4 (8 pixels = 20 points): red at half strength.
    EXPECT_NEAR(at(120, 40).red(), 128, 20);
    EXPECT_LT(at(120, 40).green(), 10);
    // Nothing drawn elsewhere.
    EXPECT_LT(at(100, 100).red() + at(100, 100).green() + at(100, 100).blue(), 10);
    // Image, quad and translucent image have a page each; the particles a page and a blend.
    EXPECT_EQ(m_view->lastBatchCount(), 4);

    // Hit testing through the view's stage scale.
    EXPECT_EQ(m_view->hitTest({40, 40}), image);
    EXPECT_EQ(m_view->hitTest({150, 150}), nullptr);
}

TEST_F(DisplayRender, ManyQuadsOfOnePageAreOneBatch) {
    const auto texture = solidTexture(Qt::yellow, {4, 4});
    for (int i = 0; i < 500; ++i) {
        auto *image = new Image(texture);
        image->setPosition(i % 25 * 4, i / 25 * 4);
        m_view->root()->addChild(image);
    }
    m_view->advanceFrame(0);
    const QImage frame = grab();
    EXPECT_EQ(m_view->lastBatchCount(), 1);
    const qreal ratio = frame.width() / 200.0;
    const QColor inside = frame.pixelColor(int(10 * ratio), int(150 * ratio));
    EXPECT_GT(inside.red(), 200);
    EXPECT_GT(inside.green(), 200);
}

class FrameCounter : public QObject, public Animatable {
public:
    double total = 0;
    void advanceTime(double seconds) override { total += seconds; }
};

TEST_F(DisplayRender, WindowFramesAdvanceTheJugglerOnTheGuiThread) {
    FrameCounter counter;
    m_view->juggler()->add(&counter);
    bool onGuiThread = true;
    QObject::connect(m_view, &DisplayView::enterFrame, m_view, [&](double seconds) {
        onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread() && seconds >= 0;
    });
    QSignalSpy frames(m_view, &DisplayView::enterFrame);
    m_view->setRunning(true);
    // Real frames of the window: each one schedules the next.
    while (frames.count() < 3)
        ASSERT_TRUE(frames.wait(5000));
    EXPECT_TRUE(onGuiThread);
    EXPECT_GT(counter.total, 0);
    m_view->setRunning(false);
}

// Nothing on the view moves: it draws nothing, even when the window draws for other reasons.
// Once its demand says something moves it asks for frames again, and moves on with each.
TEST_F(DisplayRender, AStillViewDrawsNothingUntilSomethingMoves) {
    bool moving = false;
    m_view->setFrameDemand([&] { return moving; });
    QSignalSpy frames(m_view, &DisplayView::enterFrame);
    QSignalSpy swapped(m_window.get(), &QQuickWindow::frameSwapped);
    const auto nextWindowFrame = [&] {
        const qsizetype before = swapped.count();
        m_window->update();
        return QTest::qWaitFor([&] { return swapped.count() > before; }, 5000);
    };
    m_view->setRunning(true);
    ASSERT_TRUE(nextWindowFrame());
    const int paints = m_view->paintCount();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(nextWindowFrame());
    EXPECT_EQ(frames.count(), 0);
    EXPECT_EQ(m_view->paintCount(), paints);

    moving = true;
    while (frames.count() < 3)
        ASSERT_TRUE(frames.wait(5000));
    EXPECT_GT(m_view->paintCount(), paints);
    m_view->setRunning(false);
}

TEST(DisplayViewQml, IsCreatableFromQml) {
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Pelorin.Engine\n"
                      "DisplayView { stageWidth: 360; stageHeight: 640 }",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    auto *view = qobject_cast<DisplayView *>(object.get());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->stageWidth(), 360);
    EXPECT_TRUE(view->root());
}
} // namespace
