#include "../unit/content_SampleItem.h"
#include "AppText.h"

#include "Pelorin.h"
#include "core/Cache.h"
#include "core/Content.h"
#include "core/DisplayMetrics.h"
#include "elements/Root.h"
#include "elements/player/Player.h"
#include "engine/assets/AssetManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/display/DisplayView.h"
#include "engine/gestures/GestureManager.h"
#include "engine/gestures/ManualGestureClock.h"
#include "engine/gestures/SteadyGestureClock.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/skeleton/Armature.h"
#include "engine/tween/Tweener.h"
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

using namespace Qt::StringLiterals;

namespace {

// The player on a sample item of the 3x set, on a 360 × 640 stage shown on a 1080 × 1920 phone.
class PlayerViewTest : public testing::Test {
protected:
    // Saves what the window draws as screenshots/<name>.png in the build folder, and gives it back.
    QImage saveScreenshot(const QString &name) {
        const QImage image = window->grabWindow();
        const QString folder = QStringLiteral(PELORIN_BINARY_DIR "/screenshots");
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(folder + u'/' + name + u".png"));
        return image;
    }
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
    const QImage image = saveScreenshot(QStringLiteral("player_sample"));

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
    saveScreenshot(QStringLiteral("player_lock_notice"));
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
    saveScreenshot(QStringLiteral("player_track_85"));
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

// An effect that a nested figure starts stands on that figure: the stars of the bunny's tap,
// drawn alone (the pictures before and after the effect differ only where its particles are),
// gather round the middle of the bunny's bounds.
TEST_F(PlayerViewTest, AnEffectOfANestedFigureIsCentredOnIt) {
    if (QGuiApplication::platformName() == u"offscreen")
        GTEST_SKIP() << "particles are drawn only with a real scene graph (run under Xvfb)";
    openPlaying();
    DisplayView *view = displayView();
    ASSERT_NE(view, nullptr);
    view->setRunning(false);
    for (int frame = 0; frame < 240; ++frame)
        view->advanceFrame(1.0 / 60);
    // The blink would change the figures between the two pictures.
    for (Armature *armature : player->content()->armatures())
        Tweener::instance()->completeTweens(armature->display());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QImage before = window->grabWindow();

    Armature *hero = player->content()->armature(u"hero"_s);
    ASSERT_NE(hero, nullptr);
    Q_EMIT hero->frameEvent(u"show(star)"_s, hero, {}, {}, u"tap"_s);
    DisplayObjectContainer *display = hero->display();
    auto *stars = qobject_cast<ParticleSystem *>(display->childAt(display->numChildren() - 1));
    ASSERT_NE(stars, nullptr);
    // Half a second of stars: enough of them that their middle is the emitter's.
    for (int frame = 0; frame < 30; ++frame)
        stars->advanceTime(1.0 / 60);
    view->update();
    const QImage after = saveScreenshot(QStringLiteral("player_nested_effect"));
    ASSERT_EQ(after.size(), before.size());

    QPointF sum;
    int changed = 0;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            const QColor a = before.pixelColor(x, y), b = after.pixelColor(x, y);
            if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                    std::abs(a.blue() - b.blue()) >
                60) {
                sum += QPointF(x, y);
                ++changed;
            }
        }
    }
    ASSERT_GT(changed, 50) << "no stars on screen";
    const QPointF centroid = sum / changed;
    const QRectF bounds = display->globalBounds();
    const qreal ratio = window->devicePixelRatio();
    const QPointF centre = view->mapToScene(view->mapFromStage(bounds.center())) * ratio;
    const QPointF extent = (view->mapToScene(view->mapFromStage(bounds.bottomRight())) -
                            view->mapToScene(view->mapFromStage(bounds.topLeft()))) *
                           ratio;
    const QSizeF size(extent.x(), extent.y());
    // Stars spread over the bunny's size; placed at its place in the scene a second time, they
    // stood more than its height lower.
    EXPECT_NEAR(centroid.x(), centre.x(), size.width() / 4);
    EXPECT_NEAR(centroid.y(), centre.y(), size.height() / 4);
    window->hide();
}

// A gesture with real pointer events on the sample scene, where figures overlap: the bird sits
// on the bunny ("hero"), both inside the scene, and the sun, the cloud and the bunny inside the
// scene. It starts on the middle of `figure`; a tap, or a swipe of 100 pixels by (dx, dy).
struct PointerCase {
    const char *name;
    const char *figure;
    bool touch;
    int dx, dy;
    // The animations the gesture starts, as "armature.animation".
    QStringList started;
};

void PrintTo(const PointerCase &c, std::ostream *out) {
    *out << c.name;
}

class PlayerPointerTest : public PlayerViewTest, public testing::WithParamInterface<PointerCase> {
protected:
    void TearDown() override {
        PlayerViewTest::TearDown();
        GestureManager::instance()->setClock(new SteadyGestureClock);
    }

    void frames(DisplayView *view, int count) {
        for (int i = 0; i < count; ++i)
            view->advanceFrame(1.0 / 60);
    }
};

// The gesture reaches the topmost figure under the point where it began and the recognisers of
// the figures around it, never a figure beside or under it, and does the same every time.
TEST_P(PlayerPointerTest, ReachesTheTouchedFigureAndNoOther) {
    const PointerCase &c = GetParam();
    auto *clock = new ManualGestureClock;
    GestureManager::instance()->setClock(clock);
    openPlaying();
    DisplayView *view = displayView();
    ASSERT_NE(view, nullptr);
    view->setRunning(false);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QStringList started;
    for (auto it = player->content()->armatures().cbegin();
         it != player->content()->armatures().cend(); ++it) {
        const QString name = it.key();
        QObject::connect(
            it.value(), &Armature::animationStart, it.value(),
            [&started, name](const QString &animation) { started << name + u'.' + animation; });
    }
    Armature *figure = player->content()->armature(QString::fromLatin1(c.figure));
    ASSERT_NE(figure, nullptr);
    // Past the intro and the animations it commands.
    frames(view, 240);
    static QPointingDevice *const screen = QTest::createTouchDevice();
    for (int round = 0; round < 3; ++round) {
        const QPointF stage = figure->display()->globalBounds().center();
        const QPoint from = view->mapToScene(view->mapFromStage(stage)).toPoint();
        const QPoint to = from + QPoint(c.dx, c.dy);
        started.clear();
        if (c.touch) {
            QTest::touchEvent(window.get(), screen).press(0, from);
            for (int step = 1; step <= 4; ++step)
                QTest::touchEvent(window.get(), screen).move(0, from + (to - from) * step / 4);
            QTest::touchEvent(window.get(), screen).release(0, to);
        } else {
            QTest::mousePress(window.get(), Qt::LeftButton, {}, from);
            for (int step = 1; step <= 4; ++step)
                QTest::mouseMove(window.get(), from + (to - from) * step / 4);
            QTest::mouseRelease(window.get(), Qt::LeftButton, {}, to);
        }
        // A single tap on a figure that also takes double taps waits for the second one.
        clock->advance(400);
        // Started animations show their first pose on the next step: nothing more is started
        // by the gesture itself after it.
        frames(view, 1);
        EXPECT_EQ(started, c.started) << "round " << round;
        // Long enough for every gesture animation of the sample to end.
        frames(view, 120);
    }
    window->hide();
}

INSTANTIATE_TEST_SUITE_P(
    Sample, PlayerPointerTest,
    testing::Values(
        PointerCase{"tapOnTheBirdOverTheBunny", "bird", false, 0, 0, {u"bird.tap"_s}},
        PointerCase{"tapOnTheBunny", "hero", true, 0, 0, {u"hero.tap"_s}},
        PointerCase{"tapOnTheSun", "sun", false, 0, 0, {u"sun.tap"_s}},
        // The scene takes the swipe; the bunny, which has swipes of the same names, stays.
        PointerCase{"swipeDownFromTheSun", "sun", false, 0, 100, {u"scene.swipe_down"_s}},
        PointerCase{"swipeUpFromTheSun", "sun", true, 0, -100, {u"scene.swipe_up"_s}},
        PointerCase{"swipeLeftOnTheCloud", "cloud", false, -100, 0, {u"cloud.swipe_left"_s}},
        // The bird has no swipe: the bunny around it takes it, and the scene around both none.
        PointerCase{"swipeRightFromTheBird", "bird", true, 100, 0, {u"hero.swipe_right"_s}},
        PointerCase{"swipeDownOnTheBunny", "hero", false, 0, 100, {u"hero.swipe_down"_s}}),
    [](const testing::TestParamInfo<PointerCase> &info) { return std::string(info.param.name); });

} // namespace
