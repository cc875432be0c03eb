/*
 * Builds a Content scene from a sample package and checks what it shows, which animations touches
 * and frame commands start, and how its transport behaves. The fixture parses the package into a
 * SkeletonFactory; build() then hands the factory, clocks, container and audio engine to a new
 * Content and attaches an EventLog that counts its signals. Time moves separately in four places:
 * frames() for animations and juggler, the gesture clock for touches, the Timer's manual clock for
 * progress signals, and the audio output for the track. Changes to the item, the settings or the
 * recogniser flag have to come before build().
 */
#include "content_SampleItem.h"

#include "core/Content.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Juggler.h"
#include "engine/display/Quad.h"
#include "engine/gestures/GestureManager.h"
#include "engine/gestures/ManualGestureClock.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Armature.h"
#include "engine/skeleton/SkeletonFactory.h"
#include "engine/skeleton/WorldClock.h"
#include "engine/time/Timer.h"
#include "engine/tween/Tweener.h"
#include "support/EventLog.h"
#include "support/TestServices.h"
#include "support/TestStorage.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString DataName = QStringLiteral("content");

// The scene of a real sample package, with the clocks, frames and audio output in the test's
// hands. Decoding runs on worker threads, so only the load itself is waited for.
class ContentTest : public testing::Test {
protected:
    // GoogleTest calls this once for each suite, and the derived parameterised fixtures are suites
    // of their own. The static storage is therefore constructed once for the process, while each
    // suite starts with a new gesture clock.
    static void SetUpTestSuite() {
        static TestStorage storage;
        Timer::setManualClock(true);
        clock = new ManualGestureClock;
        GestureManager::instance()->setClock(clock);
        GestureManager::instance()->setDpi(160);
    }

    // A failed ASSERT_ here skips the test body, but TearDown() still runs, so it has to cope with
    // a scene that was not built.
    void SetUp() override {
        ASSERT_TRUE(item.isValid());
        // The engine takes ownership through the unique_ptr; the raw pointer is kept so that tests
        // can advance playback, and must not be used once audio is reset.
        output = new NullAudioOutput;
        audio = std::make_unique<AudioEngine>(std::unique_ptr<AudioOutput>(output));
        QString error;
        ASSERT_NE(factory.parseDragonBonesData(item.read(QStringLiteral("3")), DataName, &error),
                  nullptr)
            << error.toStdString();
        ASSERT_NE(factory.parseTextureAtlasData(item.read(QStringLiteral("4")),
                                                QImage(item.file(QStringLiteral("5"))), DataName,
                                                &error),
                  nullptr)
            << error.toStdString();
        // Two children stand for what the host already shows. The scene has to go between them, at
        // index 1, and the count has to be back at 2 after unload().
        container.addChild(new Quad(360, 640, Qt::white));
        container.addChild(new Quad(10, 10, Qt::black));
    }

    // The order matters: Content holds a plain pointer to the audio engine, so it is unloaded and
    // destroyed first. Objects released with deleteLater() would wait for an event loop, so their
    // deletion is carried out here, while the clocks and the container still exist.
    void TearDown() override {
        if (content)
            content->unload();
        content.reset();
        audio.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Content &build() {
        ContentHost host;
        host.factory = &factory;
        host.dataName = DataName;
        host.worldClock = &worldClock;
        host.container = &container;
        host.juggler = &juggler;
        host.itemFolder = item.path();
        host.recognisers = recognisers;
        host.metrics = services.metrics;
        host.settings = &services.settings;
        content = std::make_unique<Content>(QStringLiteral("101"), host, audio.get());
        // The log is attached after the constructor has returned, so signals emitted during
        // construction are not counted. contentLoaded is seen later, while waitForLoad() processes
        // events.
        events = std::make_unique<EventLog>(
            *content, QList{Event(&Content::contentLoaded), Event(&Content::contentProgress),
                            Event(&Content::contentPaused), Event(&Content::contentResumed),
                            Event(&Content::contentStopped)});
        return *content;
    }

    // Polls the event loop for up to 10 s until contentLoaded is counted. The result comes from
    // the total time and not from the signal, so a track reported as loaded but without a length
    // also counts as a failure.
    bool waitForLoad() {
        QDeadlineTimer deadline(10000);
        while (count(Event(&Content::contentLoaded)) == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return content->getTotalTime() > 0;
    }

    int count(Event type) const { return events ? events->count(type) : 0; }

    // Advances about a sixtieth of a second per step: frames(60) is 60 * 0.01667 = 1.0002 s. The
    // gesture clock, the Timer and the audio output stand still meanwhile.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            worldClock.advanceTime(0.01667);
            juggler.advanceTime(0.01667);
        }
    }

    void touch(Armature *target, QPointF at, const QList<std::pair<int, QPointF>> &moves = {}) {
        touch(target->display(), at, moves);
    }

    // Plays one complete touch with a new id. Each move first lets its milliseconds pass and then
    // takes the finger to an absolute point, not by an offset: from (100, 100), {40, (160, 100)}
    // goes 60 to the right after 40 ms. Without moves the touch begins and ends at the same
    // instant, which makes a tap.
    void touch(DisplayObject *target, QPointF at, const QList<std::pair<int, QPointF>> &moves) {
        GestureManager *gestures = GestureManager::instance();
        gestures->touchBegan(++touchId, at, target);
        for (const auto &[ms, to] : moves) {
            clock->advance(ms);
            gestures->touchMoved(touchId, to);
            at = to;
        }
        gestures->touchEnded(touchId, at);
    }

    static QString playing(const Armature *armature) {
        return armature->animation()->lastAnimationName();
    }

    static inline ManualGestureClock *clock = nullptr;
    SampleItem item;
    TestServices services;
    NullAudioOutput *output = nullptr;
    std::unique_ptr<AudioEngine> audio;
    SkeletonFactory factory;
    WorldClock worldClock;
    Juggler juggler;
    DisplayObjectContainer container;
    std::unique_ptr<Content> content;
    bool recognisers = true;
    std::unique_ptr<EventLog> events;
    int touchId = 0;
};

TEST_F(ContentTest, BuildsTheSceneAboveTheBackgroundAndStartsItsDefaultAnimation) {
    Content &scene = build();
    ASSERT_TRUE(scene.isBuilt());
    QStringList names = scene.armatures().keys();
    names.sort();
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("bird"), QStringLiteral("cloud"), QStringLiteral("hero"),
                           QStringLiteral("scene"), QStringLiteral("sun")}));
    Armature *root = scene.armature(QStringLiteral("scene"));
    EXPECT_EQ(container.childIndex(root->display()), 1);
    const DisplayMetrics &metrics = services.metrics;
    // The root's origin is its centre, so it is placed at the middle of the stage. The 360 x 640
    // design is stretched on each axis by itself: a stage of 720 x 1600 would give scales of 2 and
    // 2.5.
    EXPECT_DOUBLE_EQ(root->display()->x(), metrics.stageWidth / 2.0);
    EXPECT_DOUBLE_EQ(root->display()->y(), metrics.stageHeight / 2.0);
    EXPECT_DOUBLE_EQ(root->display()->scaleX(), metrics.stageWidth / 360.0);
    EXPECT_DOUBLE_EQ(root->display()->scaleY(), metrics.stageHeight / 640.0);
    EXPECT_TRUE(worldClock.contains(root));
    EXPECT_EQ(playing(root), QStringLiteral("intro"));
    EXPECT_TRUE(scene.isProgressRunning());
}

struct RecogniserCase {
    const char *armature;
    int recognisers;
    bool blinks;
};

class ContentRecogniserTest : public ContentTest,
                              public testing::WithParamInterface<RecogniserCase> {};

TEST_P(ContentRecogniserTest, EveryDepthGetsTheRecognisersOfItsGestureAnimations) {
    const RecogniserCase &c = GetParam();
    Content &scene = build();
    Armature *armature = scene.armature(QString::fromUtf8(c.armature));
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(scene.gesturesOf(armature).size(), c.recognisers);
    EXPECT_EQ(Tweener::instance()->containsTweens(armature->display()), c.blinks);
}

// The number counts recognisers, not animations: the root answers swipes in four directions in
// ContentRootSwipeTest and still has just 1.
INSTANTIATE_TEST_SUITE_P(Sample, ContentRecogniserTest,
                         testing::Values(RecogniserCase{"scene", 1, false},
                                         RecogniserCase{"hero", 4, true},
                                         RecogniserCase{"bird", 1, true},
                                         RecogniserCase{"sun", 2, true},
                                         RecogniserCase{"cloud", 3, true}));

TEST_F(ContentTest, AWindowsClientGetsNoRecognisersAndNoBlink) {
    recognisers = false;
    Content &scene = build();
    for (Armature *armature : scene.armatures()) {
        EXPECT_TRUE(scene.gesturesOf(armature).isEmpty());
        EXPECT_FALSE(Tweener::instance()->containsTweens(armature->display()));
    }
}

// One gesture and the animation expected after it. With taps at 0 the finger is put down and held
// for waitMs, and moves is ignored; otherwise the whole touch is played taps times and waitMs
// passes after the last one.
struct GestureCase {
    const char *name;
    QList<std::pair<int, QPointF>> moves;
    int taps;
    int waitMs;
    const char *animation;
};

class ContentGestureTest : public ContentTest, public testing::WithParamInterface<GestureCase> {};

TEST_P(ContentGestureTest, RecognisedGesturesStartTheirAnimations) {
    const GestureCase &c = GetParam();
    Content &scene = build();
    Armature *hero = scene.armature(QStringLiteral("hero"));
    const QPointF at(100, 100);
    if (c.taps == 0) {
        GestureManager::instance()->touchBegan(++touchId, at, hero->display());
        clock->advance(c.waitMs);
    } else {
        for (int i = 0; i < c.taps; ++i) {
            if (i > 0)
                clock->advance(100);
            touch(hero, at, c.moves);
        }
        clock->advance(c.waitMs);
    }
    EXPECT_EQ(playing(hero), QString::fromUtf8(c.animation));
    // Released after the check. The gesture manager is shared by the whole process, so a touch
    // left down would reach into the next test.
    if (c.taps == 0)
        GestureManager::instance()->touchEnded(touchId, at);
}

// A single tap is held back until a double tap can no longer follow: after 200 ms the hero is
// still idle, after 301 ms tap has started. A double tap and the swipes need no wait, and the long
// press starts while the finger is still down.
INSTANTIATE_TEST_SUITE_P(
    Hero, ContentGestureTest,
    testing::Values(GestureCase{"tap", {}, 1, 301, "tap"},
                    GestureCase{"tapBeforeDoubleTapFails", {}, 1, 200, "idle"},
                    GestureCase{"doubleTap", {}, 2, 0, "double_tap"},
                    GestureCase{"longPress", {}, 0, 310, "long_press"},
                    GestureCase{"swipeRight", {{40, QPointF(160, 100)}}, 1, 0, "swipe_right"},
                    GestureCase{"swipeLeft", {{40, QPointF(40, 100)}}, 1, 0, "swipe_left"},
                    GestureCase{"swipeUp", {{40, QPointF(100, 40)}}, 1, 0, "swipe_up"},
                    GestureCase{"swipeDown", {{40, QPointF(100, 160)}}, 1, 0, "swipe_down"}),
    [](const auto &info) { return std::string(info.param.name); });

// Where nothing is drawn, a touch still lands on the root armature: its clear backdrop covers
// the design area, so a swipe anywhere starts the root's animation of that direction.
class ContentRootSwipeTest : public ContentTest, public testing::WithParamInterface<GestureCase> {};

// Finds the target by a hit test, as a real touch would. The hit must be a direct child of the
// root's display, since a hit inside a nested armature would not test the root's own recogniser.
TEST_P(ContentRootSwipeTest, ASwipeOnTheEmptySkyStartsTheRootAnimation) {
    const GestureCase &c = GetParam();
    Content &scene = build();
    Armature *root = scene.armature(QStringLiteral("scene"));
    // Above the cloud, right of the sun, in the root's scene units (origin at the centre).
    const QPointF sky(150, -260);
    DisplayObject *hit = root->display()->hitTest(sky);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->parent(), root->display());
    frames(80);
    touch(hit, sky, c.moves);
    EXPECT_EQ(playing(root), QString::fromUtf8(c.animation));
}

INSTANTIATE_TEST_SUITE_P(
    Root, ContentRootSwipeTest,
    testing::Values(GestureCase{"swipeRight", {{40, QPointF(210, -260)}}, 1, 0, "swipe_right"},
                    GestureCase{"swipeLeft", {{40, QPointF(90, -260)}}, 1, 0, "swipe_left"},
                    GestureCase{"swipeUp", {{40, QPointF(150, -320)}}, 1, 0, "swipe_up"},
                    GestureCase{"swipeDown", {{40, QPointF(150, -200)}}, 1, 0, "swipe_down"}),
    [](const auto &info) { return std::string(info.param.name); });

struct WanderCase {
    const char *name;
    qreal move;
    bool longPress;
};

class ContentPressWanderTest : public ContentTest,
                               public testing::WithParamInterface<WanderCase> {};

// A finger held on the scene may wander half an inch (80 pixels at 160 dpi), far more than a
// long press allows by itself.
TEST_P(ContentPressWanderTest, ALongPressMayWanderHalfAnInch) {
    // The press lasts 100 + 210 = 310 ms in all, as in the longPress case of ContentGestureTest,
    // so the shift is what decides the outcome.
    const WanderCase &c = GetParam();
    Content &scene = build();
    Armature *hero = scene.armature(QStringLiteral("hero"));
    const QPointF at(100, 100);
    GestureManager::instance()->touchBegan(++touchId, at, hero->display());
    clock->advance(100);
    GestureManager::instance()->touchMoved(touchId, at + QPointF(0, c.move));
    clock->advance(210);
    EXPECT_EQ(playing(hero) == QStringLiteral("long_press"), c.longPress)
        << playing(hero).toStdString();
    GestureManager::instance()->touchCancelled(touchId);
}

INSTANTIATE_TEST_SUITE_P(Hero, ContentPressWanderTest,
                         testing::Values(WanderCase{"still", 0, true},
                                         WanderCase{"withinHalfAnInch", 20, true},
                                         WanderCase{"beyondHalfAnInch", 120, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ContentTest, ATapEndsTheBlinkAtFullOpacity) {
    Content &scene = build();
    Armature *sun = scene.armature(QStringLiteral("sun"));
    // Puts the display in the middle of a blink. Stopping the tween alone would leave it half
    // transparent, so the expected 1.0 proves that the opacity is restored as well.
    sun->display()->setAlpha(0.5);
    touch(sun, QPointF(10, 10));
    clock->advance(301);
    EXPECT_FALSE(Tweener::instance()->containsTweens(sun->display()));
    EXPECT_DOUBLE_EQ(sun->display()->alpha(), 1.0);
    EXPECT_EQ(playing(sun), QStringLiteral("tap"));
}

// The result of updateAnimation() tells whether it started the animation. While tap runs, tap is
// refused, also when spelt Tap, but a different name takes over at once. After completion the same
// name is accepted again and starts from frame 0.
TEST_F(ContentTest, StartRuleIgnoresARepeatWhileTheAnimationRuns) {
    Content &scene = build();
    Armature *hero = scene.armature(QStringLiteral("hero"));
    EXPECT_TRUE(Content::updateAnimation(hero, QStringLiteral("tap")));
    frames(10);
    EXPECT_FALSE(Content::updateAnimation(hero, QStringLiteral("tap")));
    EXPECT_FALSE(Content::updateAnimation(hero, QStringLiteral("Tap")));
    EXPECT_TRUE(Content::updateAnimation(hero, QStringLiteral("wave")));
    frames(100);
    EXPECT_TRUE(hero->animation()->isCompleted());
    EXPECT_TRUE(Content::updateAnimation(hero, QStringLiteral("wave")));
    EXPECT_DOUBLE_EQ(hero->animation()->lastAnimationState()->currentFrame(), 0.0);
}

TEST_F(ContentTest, TheIntroStartsItsEffectAndItsAnimationCommand) {
    Content &scene = build();
    Armature *root = scene.armature(QStringLiteral("scene"));
    frames(2);
    ParticleSystem *effect = nullptr;
    for (DisplayObject *child : root->display()->children())
        if (auto *system = qobject_cast<ParticleSystem *>(child))
            effect = system;
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(root->display()->children().last(), effect);
    // The emitter sits on the upper edge of the design area, 640 / 2 = 320 above the centre, and
    // its variances are the full design width and height.
    EXPECT_DOUBLE_EQ(effect->emitterY(), -320);
    EXPECT_DOUBLE_EQ(effect->emitterXVariance(), 360);
    EXPECT_DOUBLE_EQ(effect->emitterYVariance(), 640);
    EXPECT_TRUE(juggler.contains(effect));
    frames(60);
    EXPECT_EQ(playing(scene.armature(QStringLiteral("hero"))), QStringLiteral("wave"));
}

struct FrameEventCase {
    const char *event;
    bool effectAdded;
    const char *heroAnimation;
};

class ContentFrameEventTest : public ContentTest,
                              public testing::WithParamInterface<FrameEventCase> {};

// Sends the command straight through the signal, so no animation has to reach a certain frame.
// show adds an effect to the emitting armature, while play names the armature it acts on.
TEST_P(ContentFrameEventTest, OnlyWellFormedCommandsAct) {
    const FrameEventCase &c = GetParam();
    Content &scene = build();
    Armature *hero = scene.armature(QStringLiteral("hero"));
    const int before = int(hero->display()->numChildren());
    Q_EMIT hero->frameEvent(QString::fromUtf8(c.event), hero, {}, {}, QStringLiteral("idle"));
    EXPECT_EQ(hero->display()->numChildren() > before, c.effectAdded);
    EXPECT_EQ(playing(hero), QString::fromUtf8(c.heroAnimation));
}

// Spaces count: one before the duration is accepted, but one before the effect name or the
// animation name makes the command do nothing. The duration of show may be left out; the animation
// of play may not.
INSTANTIATE_TEST_SUITE_P(Commands, ContentFrameEventTest,
                         testing::Values(FrameEventCase{"show(star, 1)", true, "idle"},
                                         FrameEventCase{"show(star)", true, "idle"},
                                         FrameEventCase{"show( star,1)", false, "idle"},
                                         FrameEventCase{"show(nothing,1)", false, "idle"},
                                         FrameEventCase{"play(hero,wave)", false, "wave"},
                                         FrameEventCase{"play(hero, wave)", false, "idle"},
                                         FrameEventCase{"play(hero)", false, "idle"},
                                         FrameEventCase{"play(nobody,wave)", false, "idle"},
                                         FrameEventCase{"jump(hero,wave)", false, "idle"}));

TEST_F(ContentTest, AFinishedTimedEffectIsRemoved) {
    Content &scene = build();
    Armature *hero = scene.armature(QStringLiteral("hero"));
    Q_EMIT hero->frameEvent(QStringLiteral("show(star,0.2)"), hero, {}, {}, {});
    QPointer<DisplayObject> effect = hero->display()->children().last();
    ASSERT_TRUE(qobject_cast<ParticleSystem *>(effect.data()));
    // At most 600 * 0.05 = 30 s of juggler time pass, so an effect that does not end fails the
    // test instead of hanging it. A disposed effect may still exist until the deferred deletion
    // below.
    for (int i = 0; i < 600 && effect && !effect->isDisposed(); ++i)
        juggler.advanceTime(0.05);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(effect.isNull());
}

TEST_F(ContentTest, TransportPausesSeeksAndResumes) {
    Content &scene = build();
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(count(Event(&Content::contentLoaded)), 1);
    output->advance(500);
    EXPECT_NEAR(scene.getElapsedTime(), 0.5, 0.05);

    scene.pause();
    EXPECT_EQ(count(Event(&Content::contentPaused)), 1);
    EXPECT_FALSE(scene.isProgressRunning());
    output->advance(500);
    EXPECT_NEAR(scene.getElapsedTime(), 0.5, 0.05);

    // A seek during a pause leaves the pause in place, so the 300 ms that follow are not added to
    // 1.2. After resume() they are: 1.2 + 0.3 = 1.5.
    scene.trackTo(1.2, false);
    output->advance(300);
    EXPECT_NEAR(scene.getElapsedTime(), 1.2, 0.01);
    EXPECT_FALSE(scene.isProgressRunning());

    scene.resume();
    EXPECT_EQ(count(Event(&Content::contentResumed)), 1);
    EXPECT_TRUE(scene.isProgressRunning());
    output->advance(300);
    EXPECT_NEAR(scene.getElapsedTime(), 1.5, 0.05);

    scene.trackTo(-4, true);
    EXPECT_NEAR(scene.getElapsedTime(), 0, 0.01);
    scene.trackTo(scene.getTotalTime() + 60, false);
    EXPECT_LE(scene.getElapsedTime(), scene.getTotalTime());
    // The Timer's clock has not been advanced in this test until here, so the count comes from
    // this step alone: 300 ms give three signals, one for every 100 ms.
    Timer::advanceManualClock(300);
    EXPECT_EQ(count(Event(&Content::contentProgress)), 3);
}

struct EndCase {
    bool repeat;
    int stopped;
    bool progressRunning;
};

class ContentEndTest : public ContentTest, public testing::WithParamInterface<EndCase> {};

// A position 0.05 s before the end already counts as the end. With repeat the scene is back at 0
// and progress runs on; without it the scene stops where it is, and asking for the progress again
// must not signal contentStopped a second time.
TEST_P(ContentEndTest, TheEndRepeatsOrStopsOnce) {
    const EndCase &c = GetParam();
    services.settings.setRepeat(c.repeat);
    Content &scene = build();
    ASSERT_TRUE(waitForLoad());
    scene.trackTo(scene.getTotalTime() - 0.05, true);
    const double progress = scene.getProgress();
    scene.getProgress();
    EXPECT_EQ(count(Event(&Content::contentStopped)), c.stopped);
    EXPECT_EQ(scene.isProgressRunning(), c.progressRunning);
    if (c.repeat) {
        EXPECT_DOUBLE_EQ(progress, 0.0);
    } else {
        EXPECT_GT(progress, 0.9);
        // From the end, resume plays from the start.
        scene.resume();
        EXPECT_NEAR(scene.getElapsedTime(), 0, 0.01);
    }
}

INSTANTIATE_TEST_SUITE_P(Repeat, ContentEndTest,
                         testing::Values(EndCase{true, 0, true}, EndCase{false, 1, false}));

TEST_F(ContentTest, ResumeWithinTheLastTenthOfASecondStartsOver) {
    Content &scene = build();
    ASSERT_TRUE(waitForLoad());
    scene.pause();
    scene.trackTo(scene.getTotalTime() - 0.08, false);
    scene.resume();
    EXPECT_NEAR(scene.getElapsedTime(), 0, 0.01);
}

TEST_F(ContentTest, WithoutTrackTheSceneStillPlaysButNeverLoadsOrEnds) {
    item.remove(QStringLiteral("1"));
    Content &scene = build();
    EXPECT_TRUE(scene.isBuilt());
    // There is no signal to wait for, so events get 20 rounds of at most 10 ms in which an
    // unwanted contentLoaded would show up.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(count(Event(&Content::contentLoaded)), 0);
    EXPECT_EQ(scene.getTotalTime(), 0);
    EXPECT_EQ(scene.getProgress(), 0);
    EXPECT_EQ(count(Event(&Content::contentStopped)), 0);
}

TEST_F(ContentTest, WithoutRootArmatureNothingIsBuiltAndNothingTicks) {
    // SetUp() has already parsed the intact skeleton under this name, so it has to go before the
    // renamed one is parsed.
    factory.clear();
    QByteArray skeleton = item.read(QStringLiteral("3"));
    skeleton.replace("\"name\": \"scene\"", "\"name\": \"stage\"");
    skeleton.replace("\"name\":\"scene\"", "\"name\":\"stage\"");
    ASSERT_NE(factory.parseDragonBonesData(skeleton, DataName), nullptr);
    Content &scene = build();
    EXPECT_FALSE(scene.isBuilt());
    EXPECT_EQ(container.numChildren(), 2);
    Timer::advanceManualClock(500);
    EXPECT_EQ(count(Event(&Content::contentProgress)), 0);
}

// Keeps weak pointers from before unload(), so that the deletions can be seen afterwards.
// TearDown() calls unload() on this scene once more, so a second call has to be accepted.
TEST_F(ContentTest, UnloadReleasesEveryArmatureAndRecogniser) {
    Content &scene = build();
    QList<QPointer<Armature>> armatures;
    for (Armature *armature : scene.armatures())
        armatures << armature;
    QPointer<Gesture> gesture = scene.gesturesOf(scene.armature(QStringLiteral("hero"))).first();
    scene.stop();
    scene.unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<Armature> &armature : armatures)
        EXPECT_TRUE(armature.isNull());
    EXPECT_TRUE(gesture.isNull() || gesture->isDisposed());
    EXPECT_EQ(worldClock.count(), 0);
    EXPECT_EQ(container.numChildren(), 2);
    Timer::advanceManualClock(500);
    EXPECT_EQ(count(Event(&Content::contentProgress)), 0);
}

} // namespace
