#include "../unit/content_SampleItem.h"
#include "AppText.h"

#include "Pelorin.h"
#include "core/Cache.h"
#include "core/Content.h"
#include "core/DisplayMetrics.h"
#include "elements/Player.h"
#include "elements/Root.h"
#include "engine/assets/AssetManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/display/DisplayView.h"
#include "engine/ui/PopUpManager.h"
#include "support/TestServices.h"
#include "support/TestStorage.h"
#include "support/ViewTestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// The player on a sample item of the 3x set, on a 360 × 640 stage shown on a 1080 × 1920 phone.
class PlayerViewTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        static TestStorage storage;
        ASSERT_TRUE(AppText::loadFont());
        assets = loadStageTextures(metrics.scaleFactor).release();
        ASSERT_NE(assets, nullptr);
        AudioEngine::instance()->setNullOutput(true);
    }

    void SetUp() override {
        services.settings.setTutorSections(QString());
        engine = makeViewEngine(assets, warnings, metrics);
        QString error;
        window = makeStageWindow(*engine, {}, &error);
        ASSERT_NE(window, nullptr) << error.toStdString();
        stage = findItem(window->contentItem(), QStringLiteral("stage"));
        ASSERT_NE(stage, nullptr);
    }

    void TearDown() override {
        if (player) {
            player->unload();
            PopUpManager::instance()->removePopUp(player, true);
        }
        closeStageWindow(window, engine, warnings);
    }

    static inline const DisplayMetrics metrics = DisplayMetrics::compute(QSize(1080, 1920));
    static inline AssetManager *assets = nullptr;
    TestServices services{metrics};
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem *stage = nullptr;
    Player *player = nullptr;
    QList<QQmlError> warnings;

    // The sample item's player as the item flow shows it, once its scene plays and its audio
    // has loaded.
    void openPlaying() {
        ASSERT_TRUE(item.isValid());
        player = new Player(QStringLiteral("101"), item.path(), services.player());
        PopUpManager::instance()->addPopUp(player, Player::view(), true, false);
        player->LoadData();
        QDeadlineTimer deadline(15000);
        while ((!player->content() || player->waiting()) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_NE(player->content(), nullptr);
        ASSERT_FALSE(player->waiting());
    }

    QRectF place(const char *name) const {
        QQuickItem *item = findItem(stage, QString::fromLatin1(name));
        return item->mapRectToItem(stage, QRectF(0, 0, item->width(), item->height()));
    }

    DisplayView *displayView() const {
        for (QQuickItem *item : visualDescendants(stage))
            if (auto *view = qobject_cast<DisplayView *>(item))
                return view;
        return nullptr;
    }

    SampleItem item{QStringLiteral("101"), metrics.scaleFactor};
};

TEST_F(PlayerViewTest, ShowsTheSceneWithItsControlsInTheirCorners) {
    openPlaying();
    for (const char *name :
         {"settingsButton", "closeButton", "pauseButton", "childlockButton", "timerButton",
          "trackLine", "trackButton", "elapsedTimeLabel", "totalTimeLabel"})
        ASSERT_NE(findItem(stage, QString::fromLatin1(name)), nullptr) << name;
    const PlayerLayout &layout = player->layout();
    EXPECT_EQ(place("settingsButton"), layout.settingsButton);
    EXPECT_EQ(place("closeButton"), layout.closeButton);
    EXPECT_EQ(place("pauseButton"), layout.playButton);
    EXPECT_EQ(place("childlockButton"), layout.childlockButton);
    EXPECT_EQ(place("timerButton"), layout.timerButton);
    EXPECT_EQ(place("trackLine"), layout.trackLine);
    EXPECT_EQ(place("elapsedTimeLabel"), layout.elapsedTimeLabel);
    EXPECT_EQ(place("totalTimeLabel"), layout.totalTimeLabel);
    EXPECT_EQ(place("waitLabel"), layout.waitLabel);
    EXPECT_FALSE(findItem(stage, QStringLiteral("playButton"))->isVisible());
    EXPECT_FALSE(findItem(stage, QStringLiteral("waitLabel"))->isVisible());

    DisplayView *view = displayView();
    ASSERT_NE(view, nullptr);
    view->setRunning(false);
    // A second and a half of the scene: the intro's effect and the hero's wave.
    for (int frame = 0; frame < 90; ++frame)
        view->advanceFrame(1.0 / 60);

    if (QGuiApplication::platformName() == u"offscreen")
        GTEST_SKIP() << "the scene is drawn only with a real scene graph (run under Xvfb)";
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QImage image = window->grabWindow();
    const QString folder = QStringLiteral(PELORIN_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + QStringLiteral("/player_sample.png")));

    // The scene and its background cover the stage: the window's own colour shows nowhere
    // in the middle.
    const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
    EXPECT_NE(middle, QColor(Cache::mainColor));
}

// The knob rests on both times at the ends of the line; the times are drawn above it.
TEST_F(PlayerViewTest, TheTrackBarStacksLineKnobThenTimes) {
    openPlaying();
    const QStringList bottomToTop{QStringLiteral("trackLine"), QStringLiteral("trackButton"),
                                  QStringLiteral("totalTimeLabel"),
                                  QStringLiteral("elapsedTimeLabel")};
    QQuickItem *bar = findItem(stage, bottomToTop.first())->parentItem();
    QList<QQuickItem *> painted = bar->childItems();
    std::stable_sort(painted.begin(), painted.end(),
                     [](QQuickItem *a, QQuickItem *b) { return a->z() < b->z(); });
    QStringList order;
    for (QQuickItem *child : painted)
        if (bottomToTop.contains(child->objectName()))
            order.append(child->objectName());
    EXPECT_EQ(order.join(u' ').toStdString(), bottomToTop.join(u' ').toStdString());
    // At rest the knob does cover part of the elapsed time, so the order matters.
    EXPECT_TRUE(place("trackButton").intersects(place("elapsedTimeLabel")));
}

// In the background the display view stands still: no frame advances the scene and the tree
// is not drawn again, while the window may still draw other things. Back in the foreground it
// goes on from the same pose, with no jump for the time away.
TEST_F(PlayerViewTest, TheSceneStandsStillInTheBackgroundAndGoesOnAfter) {
    if (QGuiApplication::platformName() == u"offscreen")
        GTEST_SKIP() << "frames come only from a real scene graph (run under Xvfb)";
    openPlaying();
    DisplayView *view = displayView();
    ASSERT_NE(view, nullptr);
    QSignalSpy frames(view, &DisplayView::enterFrame);
    QSignalSpy swapped(window.get(), &QQuickWindow::frameSwapped);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() >= 3; }, 10000));
    EXPECT_TRUE(view->isRunning());

    Root *root = Root::instance();
    root->deactivate();
    EXPECT_FALSE(view->isRunning());
    // A frame already on its way may still show the last pose.
    const auto nextFrame = [&] {
        const qsizetype before = swapped.count();
        window->update();
        return QTest::qWaitFor([&] { return swapped.count() > before; }, 10000);
    };
    ASSERT_TRUE(nextFrame());
    const qsizetype framesBefore = frames.count();
    const int paintsBefore = view->paintCount();
    const double clockBefore = player->worldClock().time();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(nextFrame());
    EXPECT_EQ(frames.count(), framesBefore);
    EXPECT_EQ(view->paintCount(), paintsBefore);
    EXPECT_DOUBLE_EQ(player->worldClock().time(), clockBefore);

    root->activate();
    EXPECT_TRUE(view->isRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() >= framesBefore + 3; }, 10000));
    EXPECT_GT(view->paintCount(), paintsBefore);
    // The first frame back takes no time of its own, and the clock goes on by its fixed step.
    EXPECT_DOUBLE_EQ(frames.at(framesBefore).at(0).toDouble(), 0.0);
    const qsizetype framesAfter = frames.count() - framesBefore;
    EXPECT_NEAR(player->worldClock().time(), clockBefore + framesAfter * Player::FrameStep, 1e-9);
    window->hide();
}

} // namespace
