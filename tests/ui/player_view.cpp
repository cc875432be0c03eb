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
#include <string_view>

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

    // The emulated phone's density.
    static inline const DisplayMetrics metrics = DisplayMetrics::compute(QSize(1080, 1920), 480);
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

// A finger anywhere in a control's touch area presses it, up to each of the area's edges, and
// just beyond an edge it does not: the six buttons, the line and the knob.
TEST_F(PlayerViewTest, EveryControlAnswersAFingerUpToTheEdgesOfItsTouchArea) {
    openPlaying();
    if (QGuiApplication::platformName() == u"offscreen")
        GTEST_SKIP() << "touches need a shown window (run under Xvfb)";
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const PlayerLayout &layout = player->layout();
    // The knob in the middle of the line, away from the buttons.
    player->trackLineTapped(layout.trackLine.center().x());
    const double scale = window->width() / double(metrics.stageWidth);
    // A window pixel in stage units: the step inside or outside an edge.
    const double pixel = 1 / scale;
    const QRectF stageRect(0, 0, metrics.stageWidth, metrics.stageHeight);
    struct Control {
        const char *name;
        QRectF touch;
        // Where along the top and bottom edges to touch: the knob stands in the line's middle.
        double across;
    };
    const QRectF band = layout.trackTouch;
    const QList<Control> controls{
        {"settingsButton", layout.settingsTouch, layout.settingsTouch.center().x()},
        {"closeButton", layout.closeTouch, layout.closeTouch.center().x()},
        {"pauseButton", layout.playTouch, layout.playTouch.center().x()},
        {"childlockButton", layout.childlockTouch, layout.childlockTouch.center().x()},
        {"timerButton", layout.timerTouch, layout.timerTouch.center().x()},
        {"trackLineTouch", band, band.left() + band.width() / 4},
        {"trackButtonTouch", player->trackButtonTouch(), player->trackButtonTouch().center().x()}};
    for (const Control &control : controls) {
        SCOPED_TRACE(control.name);
        QQuickItem *item = findItem(stage, QString::fromLatin1(control.name));
        ASSERT_NE(item, nullptr);
        const QRectF r = control.touch;
        for (const auto &[inside, outside] : edgePoints(r, pixel, control.across)) {
            for (const auto &[point, pressed] : {std::pair{inside, true}, {outside, false}}) {
                if (!stageRect.contains(point))
                    continue;
                const QPoint at = (point * scale).toPoint();
                // A touch on the line or the knob moves the knob: back to the middle.
                player->trackLineTapped(layout.trackLine.center().x());
                QTest::mousePress(window.get(), Qt::LeftButton, {}, at);
                EXPECT_EQ(item->property("pressed").toBool(), pressed)
                    << point.x() << "," << point.y();
                // Released far from every control, which touches nothing.
                const QPoint away = (stageRect.center() * scale).toPoint();
                QTest::mouseMove(window.get(), away);
                QTest::mouseRelease(window.get(), Qt::LeftButton, {}, away);
            }
        }
        // The area is a finger's square, 9 mm on the 480 dpi phone.
        if (std::string_view(control.name) != "trackButtonTouch") {
            EXPECT_GE(r.width(), metrics.touchSize - 1e-9);
            EXPECT_GE(r.height(), metrics.touchSize - 1e-9);
        }
    }
    EXPECT_EQ(player->openDialog(), nullptr);
}

// The lock notice lets the scene show through its skin, never through its message: the text
// is drawn solid, so that it stays legible over the flowers.
TEST_F(PlayerViewTest, TheLockNoticeKeepsItsMessageSolidOverTheScene) {
    openPlaying();
    player->showChildLockToast();
    QQuickItem *notice = nullptr;
    for (QQuickItem *item : shownItems(stage, QStringLiteral("toast")))
        notice = item;
    ASSERT_NE(notice, nullptr);
    const auto drawnOpacity = [&](QQuickItem *item) {
        double opacity = 1;
        for (; item; item = item->parentItem())
            opacity *= item->opacity();
        return opacity;
    };
    int texts = 0;
    for (QQuickItem *part : notice->childItems()) {
        if (part->property("text").isValid()) {
            ++texts;
            EXPECT_DOUBLE_EQ(drawnOpacity(part), 1.0);
        } else if (part->property("skin").isValid()) {
            EXPECT_DOUBLE_EQ(drawnOpacity(part), 0.8);
        }
    }
    EXPECT_EQ(texts, 1);
    if (QGuiApplication::platformName() == u"offscreen")
        GTEST_SKIP() << "drawn only with a real scene graph (run under Xvfb)";
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QString folder = QStringLiteral(PELORIN_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grabWindow().save(folder + QStringLiteral("/player_lock_notice.png")));
}

// The times are drawn above the knob, and stand out of its reach wherever it goes.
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
    // Wherever a tap puts the knob, from the start to the end, both times stay clear of it.
    const QRectF line = place("trackLine");
    for (int percent = 0; percent <= 100; ++percent) {
        player->trackLineTapped(line.left() + line.width() * percent / 100);
        SCOPED_TRACE(percent);
        EXPECT_FALSE(place("trackButton").intersects(place("elapsedTimeLabel")));
        EXPECT_FALSE(place("trackButton").intersects(place("totalTimeLabel")));
    }
    player->trackLineTapped(line.left() + line.width() * 0.85);
    if (QGuiApplication::platformName() == u"offscreen")
        GTEST_SKIP() << "drawn only with a real scene graph (run under Xvfb)";
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QString folder = QStringLiteral(PELORIN_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grabWindow().save(folder + QStringLiteral("/player_track_85.png")));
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
