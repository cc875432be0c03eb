/*
 * Plays a small scene built from JSON in memory and checks what comes out: the order of its
 * signals, its slots' displays and colours, and when its armatures go away. The fixture parses the
 * skeleton and atlas, builds the scene with its nested bird, and writes the signals of both into
 * one text log. A test then starts an animation, steps time with advance() or through a
 * WorldClock, and compares the log or the display tree. Tests that dispose of or delete the scene
 * first release it from the fixture, which otherwise owns it.
 */
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Image.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Armature.h"
#include "engine/skeleton/SkeletonFactory.h"
#include "engine/skeleton/Slot.h"
#include "engine/skeleton/WorldClock.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A scene of three slots over a 4 × 4 atlas of named colours, with a nested "bird" whose
// default action makes it fly. At 10 frames per second every animation below lasts 1 s.
const char *const SceneSkeleton = R"json({"name":"demo","version":"5.5","frameRate":10,"armature":[
 {"name":"scene","defaultActions":[{"gotoAndPlay":"idle"}],
  "bone":[{"name":"root"},{"name":"perch","parent":"root","transform":{"x":30}}],
  "slot":[{"name":"back","parent":"root"},{"name":"lamp","parent":"root"},{"name":"bird","parent":"perch"}],
  "skin":[{"name":"","slot":[
    {"name":"back","display":[{"name":"red"}]},
    {"name":"lamp","display":[{"name":"green"},{"name":"blue"}]},
    {"name":"bird","display":[{"type":"armature","name":"bird"}]}]}],
  "animation":[
   {"name":"idle","duration":10,"playTimes":0},
   {"name":"events","duration":10,"playTimes":2,
    "frame":[{"duration":5,"events":[{"name":"begin"}]},{"duration":5,"events":[{"name":"show(rain)"}],"sound":"s/a.mp3"},
             {"duration":0,"actions":[{"type":10,"name":"end","bone":"root"}]}]},
   {"name":"swap","duration":10,"zOrder":{"frame":[{"duration":5,"zOrder":[]},{"duration":5,"zOrder":[0,2]}]}},
   {"name":"blink","duration":10,"slot":[{"name":"lamp","displayFrame":[{"duration":4},{"duration":4,"value":1},{"duration":2,"value":-1}]}]},
   {"name":"fade","duration":10,"slot":[{"name":"back","colorFrame":[{"duration":10,"tweenEasing":0,"value":{}},
                                                               {"duration":0,"value":{"aM":0,"rM":50}}]}]},
   {"name":"flap","duration":10},
   {"name":"command","duration":10,"frame":[{"duration":5},{"duration":5,"actions":[{"type":0,"name":"flap","slot":"bird"}]}]}]},
 {"name":"bird","defaultActions":[{"gotoAndPlay":"fly"}],
  "bone":[{"name":"body"}],"slot":[{"name":"wing","parent":"body"}],
  "skin":[{"slot":[{"name":"wing","display":[{"name":"blue"}]}]}],
  "animation":[{"name":"fly","duration":5,"playTimes":0,"frame":[{"duration":5,"event":"chirp"}]},
               {"name":"flap","duration":2,"playTimes":1}]}]})json";

// The names tie these regions to the skin's displays, so a region renamed here must be renamed in
// the skeleton too. Each is 2 × 2, which the pivot test relies on for its offset of one unit.
const char *const SceneAtlas = R"({"name":"demo","SubTexture":[
 {"name":"red","x":0,"y":0,"width":2,"height":2},{"name":"green","x":2,"y":0,"width":2,"height":2},
 {"name":"blue","x":0,"y":2,"width":2,"height":2}]})";

// Members are destroyed in reverse order, so a scene still held by m_scene goes before the factory
// that built it.
class SkeletonPlayback : public testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so tests can use m_scene and m_bird
    // without checking them again.
    void SetUp() override {
        QImage page(4, 4, QImage::Format_ARGB32_Premultiplied);
        page.fill(Qt::white);
        QString error;
        ASSERT_TRUE(m_factory.parseDragonBonesData(QByteArray(SceneSkeleton), u"demo"_s, &error))
            << error.toStdString();
        ASSERT_TRUE(
            m_factory.parseTextureAtlasData(QByteArray(SceneAtlas), page, u"demo"_s, &error))
            << error.toStdString();
        m_scene.reset(m_factory.buildArmature(u"scene"_s, u"demo"_s));
        ASSERT_TRUE(m_scene);
        m_bird = m_scene->getSlot(u"bird"_s)->childArmature();
        ASSERT_TRUE(m_bird);
        // Listening begins only after the build, which has already set the bird's "fly" going. Its
        // start still reaches the log, because tests expect it to be announced by the first step
        // and not by the call that plays it.
        for (Armature *armature : {m_scene.get(), m_bird})
            listen(armature);
    }

    // Log lines begin with the armature's name, which lets sceneLog() separate the two. The
    // connections have no context object and capture the fixture, so they last as long as the
    // armature that sends.
    void listen(Armature *armature) {
        QObject::connect(armature, &Armature::frameEvent,
                         [this](const QString &name, Armature *from, const QString &bone,
                                const QString &, const QString &animation) {
                             // The bone is added only when the event names one:
                             // "scene:events:event:end@root" against "scene:events:event:begin".
                             m_log << from->name() + u':' + animation + u":event:" + name +
                                          (bone.isEmpty() ? QString() : u'@' + bone);
                         });
        QObject::connect(armature, &Armature::soundEvent,
                         [this](const QString &name, Armature *from) {
                             m_log << from->name() + u":sound:" + name;
                         });
        QObject::connect(armature, &Armature::animationStart,
                         [this](const QString &name, Armature *from) {
                             m_log << from->name() + u':' + name + u":start"_s;
                         });
        QObject::connect(armature, &Armature::animationLoopComplete,
                         [this](const QString &name, Armature *from) {
                             m_log << from->name() + u':' + name + u":loopComplete"_s;
                         });
        QObject::connect(armature, &Armature::animationComplete,
                         [this](const QString &name, Armature *from) {
                             m_log << from->name() + u':' + name + u":complete"_s;
                         });
    }

    // Makes whole steps until `seconds` is covered and never shortens the last one, so it can
    // overshoot: 2.5 s in steps of 0.35 makes 8 steps, 2.8 s. The small tolerance absorbs
    // rounding: ten additions of 0.1 come to just under 1.0 and would otherwise cause an eleventh
    // step.
    void advance(double seconds, double step) {
        for (double done = 0.0; done < seconds - 1e-9; done += step)
            m_scene->advanceTime(step);
    }

    // The bird's lines fall between the scene's and depend on the step size, so tests of the
    // scene's own order leave them out.
    QStringList sceneLog() const {
        QStringList own;
        for (const QString &line : m_log) {
            if (line.startsWith(u"scene:"))
                own << line;
        }
        return own;
    }

    // Reads the names from the display container and not from the slots, so it shows the actual
    // child order, and a slot with nothing to show is missing from the list.
    QStringList drawnSlots() const {
        QStringList names;
        for (const DisplayObject *child : m_scene->display()->children())
            names << child->name();
        return names;
    }

    SkeletonFactory m_factory;
    std::unique_ptr<Armature> m_scene;
    // Not owned: the bird belongs to the scene and goes with it, so this pointer must not be used
    // once the scene is deleted.
    Armature *m_bird = nullptr;
    QStringList m_log;
};

// The same kind of default action is treated in two ways: the root only reports "idle" as its
// default and waits to be told, while the nested bird is already flying before any step.
TEST_F(SkeletonPlayback, RootStartsNothingAndNestedRunsItsDefaultAction) {
    EXPECT_EQ(m_scene->defaultAnimationName(), u"idle"_s);
    EXPECT_TRUE(m_scene->animation()->lastAnimationName().isEmpty());
    EXPECT_FALSE(m_scene->animation()->isPlaying());
    EXPECT_EQ(m_bird->animation()->lastAnimationName(), u"fly"_s);
    EXPECT_TRUE(m_bird->animation()->isPlaying());
    EXPECT_EQ(m_bird->parentSlot(), m_scene->getSlot(u"bird"_s));
    EXPECT_EQ(m_bird->display()->parent(), m_scene->display());
    EXPECT_EQ(drawnSlots(), (QStringList{u"back"_s, u"lamp"_s, u"bird"_s}));
}

class EventSteps : public SkeletonPlayback, public testing::WithParamInterface<double> {};

// The log must be the same for every step size. The count of -1 leaves the two plays set in the
// data, so 2.5 s covers both one-second loops. The closing key at frame 10 fires before
// loopComplete, and the next loop's "begin" after it.
TEST_P(EventSteps, FireOncePerLoopInTimelineOrder) {
    ASSERT_TRUE(m_scene->animation()->gotoAndPlayByFrame(u"events"_s, 0, -1));
    advance(2.5, GetParam());
    EXPECT_EQ(sceneLog(),
              (QStringList{u"scene:events:start"_s, u"scene:events:event:begin"_s,
                           u"scene:events:event:show(rain)"_s, u"scene:sound:s/a.mp3"_s,
                           u"scene:events:event:end@root"_s, u"scene:events:loopComplete"_s,
                           u"scene:events:event:begin"_s, u"scene:events:event:show(rain)"_s,
                           u"scene:sound:s/a.mp3"_s, u"scene:events:event:end@root"_s,
                           u"scene:events:loopComplete"_s, u"scene:events:complete"_s}));
    EXPECT_TRUE(m_scene->animation()->isCompleted());
}

// 0.1 is exactly one frame. 0.35 lands between keys: its third step, from 0.70 to 1.05 s, crosses
// the end of the first loop and the start of the second. 3.0 passes both loops in a single step.
INSTANTIATE_TEST_SUITE_P(StepSizes, EventSteps, testing::Values(0.01667, 0.1, 0.35, 3.0));

TEST_F(SkeletonPlayback, NestedEventsComeFromTheNestedArmature) {
    advance(1.0, 0.01667);
    EXPECT_TRUE(sceneLog().isEmpty());
    // "fly" lasts 0.5 s and loops: its start key fires at 0, 0.5 and 1.0 s.
    EXPECT_EQ(m_log.count(u"bird:fly:event:chirp"_s), 3);
    EXPECT_EQ(m_log.first(), u"bird:fly:start"_s);
}

// A playTimes of 0 repeats without end. `loops` counts the final loop as well, so three plays give
// three loopComplete signals and one complete.
struct CountCase {
    int playTimes;
    double seconds;
    bool completed;
    int loops;
};

class PlayCount : public SkeletonPlayback, public testing::WithParamInterface<CountCase> {};

TEST_P(PlayCount, CompletesAfterItsLoops) {
    const CountCase &c = GetParam();
    // "idle" is endless in the data, so the cases with 1 or 3 plays also show that the argument
    // overrides the data's count.
    ASSERT_TRUE(m_scene->animation()->play(u"idle"_s, c.playTimes));
    advance(c.seconds, 0.05);
    EXPECT_EQ(m_scene->animation()->isCompleted(), c.completed);
    EXPECT_EQ(m_scene->animation()->isPlaying(), !c.completed);
    EXPECT_EQ(sceneLog().count(u"scene:idle:loopComplete"_s), c.loops);
    EXPECT_EQ(sceneLog().count(u"scene:idle:complete"_s), c.completed ? 1 : 0);
}

// The 1.0 s and 3.0 s cases stop right at the end of the last loop, which must already count as
// completed. The 5.0 s case checks that time after the end adds no further signals.
INSTANTIATE_TEST_SUITE_P(Loops, PlayCount,
                         testing::Values(CountCase{1, 0.9, false, 0}, CountCase{1, 1.0, true, 1},
                                         CountCase{1, 5.0, true, 1}, CountCase{3, 2.5, false, 2},
                                         CountCase{3, 3.0, true, 3},
                                         CountCase{0, 10.0, false, 10}));

// Completion must be cleared by the call itself, before any step. The first step then has to fire
// the key at frame 0 again, although the same animation has just run past it.
TEST_F(SkeletonPlayback, ReplayAfterCompletionStartsAfresh) {
    m_scene->animation()->gotoAndPlayByFrame(u"events"_s, 0, 1);
    advance(1.5, 0.1);
    ASSERT_TRUE(m_scene->animation()->isCompleted());
    m_log.clear();
    m_scene->animation()->gotoAndPlayByFrame(u"events"_s, 0, 1);
    EXPECT_FALSE(m_scene->animation()->isCompleted());
    advance(0.1, 0.1);
    EXPECT_EQ(sceneLog(), (QStringList{u"scene:events:start"_s, u"scene:events:event:begin"_s}));
}

// The second key comes at frame 5, or 0.5 s, so the checks at 0.3 and 0.6 s lie on either side of
// it. Its pair 0, 2 moves slot 0 up by two places: back, lamp, bird becomes lamp, bird, back.
TEST_F(SkeletonPlayback, ZOrderTimelineMovesSlotsAndResets) {
    m_scene->animation()->play(u"swap"_s);
    advance(0.3, 0.1);
    EXPECT_EQ(drawnSlots(), (QStringList{u"back"_s, u"lamp"_s, u"bird"_s}));
    advance(0.3, 0.1);
    EXPECT_EQ(drawnSlots(), (QStringList{u"lamp"_s, u"bird"_s, u"back"_s}));
    // The armature's own slot list must be reordered too, not only the display's children.
    EXPECT_EQ(m_scene->getSlots().last()->name(), u"back"_s);
    // "idle" has no zOrder timeline, so the setup order has to come back and not the last order
    // "swap" left.
    m_scene->animation()->play(u"idle"_s);
    advance(0.1, 0.1);
    EXPECT_EQ(drawnSlots(), (QStringList{u"back"_s, u"lamp"_s, u"bird"_s}));
}

// The keys last 4, 4 and 2 frames, so "lamp" shows display 0 until 0.4 s, display 1 until 0.8 s
// and then none. The samples at 0.1, 0.5 and 0.9 s fall inside these stretches, away from their
// edges.
TEST_F(SkeletonPlayback, DisplayIndexStepsAndHides) {
    const Slot *lamp = m_scene->getSlot(u"lamp"_s);
    m_scene->animation()->play(u"blink"_s);
    const struct {
        double at;
        int index;
        const char *texture;
    } steps[] = {{0.1, 0, "green"}, {0.5, 1, "blue"}, {0.9, -1, nullptr}};
    const auto blue = m_factory.getTexture(u"blue"_s), green = m_factory.getTexture(u"green"_s);
    double now = 0.0;
    for (const auto &step : steps) {
        advance(step.at - now, 0.1);
        now = step.at;
        EXPECT_EQ(lamp->displayIndex(), step.index) << step.at;
        const auto *image = qobject_cast<const Image *>(lamp->display());
        if (!step.texture) {
            EXPECT_EQ(image, nullptr);
            EXPECT_FALSE(drawnSlots().contains(u"lamp"_s));
            continue;
        }
        ASSERT_TRUE(image) << step.at;
        // Wrapping the name in a QByteArray compares its text; two plain char pointers would be
        // compared by address.
        EXPECT_EQ(image->texture(), QByteArray(step.texture) == "blue" ? blue : green);
        EXPECT_EQ(image->parent(), m_scene->display());
    }
    m_scene->animation()->play(u"idle"_s);
    advance(0.1, 0.1);
    EXPECT_EQ(lamp->displayIndex(), 0)
        << "without a timeline the slot returns to its setup display";
}

// Halfway through the linear tween, alpha going from 1 to 0 is 0.5 and red going from 1 to 0.5 is
// 0.75. The slot's colour and its display's are both checked, since the value has to be passed on
// from one to the other.
TEST_F(SkeletonPlayback, SlotColourTweensAndReachesTheImage) {
    m_scene->animation()->play(u"fade"_s);
    advance(0.5, 0.05);
    const Slot *back = m_scene->getSlot(u"back"_s);
    EXPECT_NEAR(back->color().alphaMultiplier(), 0.5, 1e-6);
    EXPECT_NEAR(back->color().redMultiplier(), 0.75, 1e-6);
    EXPECT_NEAR(back->display()->colorTransform().alphaMultiplier, 0.5f, 1e-6f);
    EXPECT_NEAR(back->display()->colorTransform().redMultiplier, 0.75f, 1e-6f);
    // This brings the total to 1.5 s, past the end. Had the animation looped, alpha would be back
    // at 0.5.
    advance(1.0, 0.05);
    EXPECT_NEAR(back->display()->colorTransform().alphaMultiplier, 0.0f, 1e-6f)
        << "the last key holds";
}

// The action sits at 0.5 s, between the two checks. Scene and bird both have a "flap", so the last
// check shows that the action reached the bird alone.
TEST_F(SkeletonPlayback, PlayActionWithSlotTargetsTheNestedArmature) {
    m_scene->animation()->play(u"command"_s);
    advance(0.4, 0.1);
    EXPECT_EQ(m_bird->animation()->lastAnimationName(), u"fly"_s);
    advance(0.2, 0.1);
    EXPECT_EQ(m_bird->animation()->lastAnimationName(), u"flap"_s);
    EXPECT_EQ(m_scene->animation()->lastAnimationName(), u"command"_s);
}

// There is no step between the call and the checks: the bird must switch from "fly" at once.
TEST_F(SkeletonPlayback, NestedArmaturesFollowAnAnimationOfTheSameName) {
    m_scene->animation()->gotoAndPlayByFrame(u"flap"_s, 0, 1);
    EXPECT_EQ(m_bird->animation()->lastAnimationName(), u"flap"_s);
    EXPECT_TRUE(m_bird->animation()->isPlaying());
}

// A nested armature whose animation ended rests, and plays again when told to, by its parent's
// action or from outside, stepped by its parent as before.
TEST_F(SkeletonPlayback, ARestingNestedArmaturePlaysAgainWhenTold) {
    // The bird's "flap" takes 2 frames, 0.2 s, while the scene's takes 1 s, so the bird comes to
    // rest while its parent is still playing.
    m_scene->animation()->gotoAndPlayByFrame(u"flap"_s, 0, 1);
    advance(0.5, 0.1);
    EXPECT_EQ(m_log.count(u"bird:flap:complete"_s), 1);
    m_bird->animation()->gotoAndPlayByFrame(u"flap"_s, 0, 1);
    advance(0.5, 0.1);
    EXPECT_EQ(m_log.count(u"bird:flap:complete"_s), 2) << "played from outside";
    m_bird->animation()->gotoAndStopByFrame(u"flap"_s, 0);
    advance(0.2, 0.1);
    m_bird->animation()->play();
    // The scene's own "flap" ended at 1.0 s and these steps run from 1.2 to 1.7 s, so a parent
    // that has finished must still step a nested armature that is playing.
    advance(0.5, 0.1);
    EXPECT_EQ(m_log.count(u"bird:flap:complete"_s), 3) << "resumed";
    m_scene->animation()->play(u"command"_s);
    // The action fires at 0.5 s and the bird's "flap" needs 0.2 s more, so 0.7 s is just enough
    // for the fourth completion.
    advance(0.7, 0.1);
    EXPECT_EQ(m_log.count(u"bird:flap:complete"_s), 4) << "played by the parent's action";
}

// Nothing is stepped first, so the build itself must have put the setup pose on the displays.
TEST_F(SkeletonPlayback, ImagesSitAtTheirPivotOnTheBone) {
    const DisplayObject *wing = m_bird->getSlot(u"wing"_s)->display();
    ASSERT_TRUE(wing);
    // A 2 × 2 image centred on its bone; the bird itself hangs 30 units along the perch.
    EXPECT_EQ(wing->globalTransform().map(QPointF(0, 0)), QPointF(29, -1));
    EXPECT_EQ(m_bird->display()->transformationMatrix(), QTransform::fromTranslate(30, 0));
}

// The armature keeps its displays' matrices; a display that outlives it in a stage keeps the
// matrix it had and can still be moved.
TEST_F(SkeletonPlayback, DisplaysLeftInAStageKeepTheirMatrices) {
    DisplayObjectContainer stage;
    stage.addChild(m_scene->display());
    // These pointers turn null if a display is deleted, so the check after the reset proves that
    // both outlived the armature.
    QPointer<DisplayObject> wing(m_bird->getSlot(u"wing"_s)->display());
    QPointer<DisplayObject> bird(m_bird->display());
    ASSERT_TRUE(wing && bird);
    const QTransform wingMatrix = wing->transformationMatrix();
    m_scene.reset();
    ASSERT_TRUE(wing && bird);
    EXPECT_EQ(wing->transformationMatrix(), wingMatrix);
    EXPECT_EQ(wing->matrix(), Affine2D::fromTransform(wingMatrix));
    EXPECT_EQ(bird->globalTransform(), QTransform::fromTranslate(30, 0));
    wing->setX(5);
    EXPECT_EQ(wing->matrix().tx, 5.0f);
}

TEST_F(SkeletonPlayback, WorldClockAdvancesRootsAndDisposeLeavesIt) {
    WorldClock clock;
    // The fixture must give up ownership, because dispose() leads to the armature's deletion and
    // m_scene would delete it a second time.
    Armature *scene = m_scene.release();
    QPointer<Armature> guard(scene), bird(m_bird);
    EXPECT_TRUE(clock.add(scene));
    EXPECT_FALSE(clock.add(m_bird)) << "nested armatures advance with their parent";
    EXPECT_TRUE(clock.contains(scene));
    scene->animation()->gotoAndPlayByFrame(u"events"_s, 0, 1);
    for (int frame = 0; frame < 30; ++frame)
        clock.advanceTime(0.01667);
    EXPECT_TRUE(m_log.contains(u"scene:events:event:begin"_s));
    EXPECT_TRUE(m_log.contains(u"bird:fly:event:chirp"_s));

    QPointer<DisplayObjectContainer> display(scene->display());
    scene->dispose();
    // The clock has to drop the armature within dispose() itself, before the deferred deletion
    // below; the step that follows must then add nothing to the log.
    EXPECT_FALSE(clock.contains(scene));
    EXPECT_EQ(clock.count(), 0);
    const qsizetype before = m_log.size();
    clock.advanceTime(1.0);
    EXPECT_EQ(m_log.size(), before);
    // No event loop runs in the test, so deletions put off until later have to be carried out by
    // hand. The scene, the bird and the display must all be gone afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(bird.isNull());
    EXPECT_TRUE(display.isNull());
}

// The clock is still once every animation of its armatures, nested ones included, has ended:
// a step would change nothing. Starting an animation anywhere in the tree ends the stillness.
TEST_F(SkeletonPlayback, TheClockIsStillOnceEveryAnimationHasEnded) {
    WorldClock clock;
    Armature *scene = m_scene.get();
    ASSERT_TRUE(clock.add(scene));
    EXPECT_FALSE(clock.isStill()) << "the looping idle and the bird's flight";
    // Played once here and, by the same name, once by the bird (2 frames).
    scene->animation()->gotoAndPlayByFrame(u"flap"_s, 0, 1);
    for (int frame = 0; frame < 5; ++frame)
        clock.advanceTime(0.1);
    // After 0.5 s the bird has finished but the scene's one-second "flap" has not, and one running
    // animation is enough. Seven more steps reach 1.2 s, past the end of both.
    EXPECT_FALSE(clock.isStill());
    for (int frame = 0; frame < 7; ++frame)
        clock.advanceTime(0.1);
    EXPECT_TRUE(scene->animation()->isCompleted());
    EXPECT_TRUE(m_bird->animation()->isCompleted());
    EXPECT_TRUE(clock.isStill());
    m_bird->animation()->play(u"fly"_s);
    EXPECT_FALSE(clock.isStill()) << "a nested armature woken";
    // The fixture still owns the scene, and the local clock is destroyed before it, so the two are
    // parted here.
    clock.remove(scene);
}

// Deleted outright, not disposed, by a listener of its nested armature in the middle of a
// step: both steps under way end there, and nothing later in them is delivered.
TEST_F(SkeletonPlayback, DeletingFromANestedListenerEndsTheStep) {
    WorldClock clock;
    Armature *scene = m_scene.release();
    QPointer<Armature> guard(scene);
    clock.add(scene);
    scene->animation()->gotoAndPlayByFrame(u"events"_s, 0, 1);
    // The fixture's listener was connected first and Qt calls listeners in order of connection, so
    // the chirp is logged before the scene is deleted, and the bird with it, while the bird is
    // still emitting.
    QObject::connect(m_bird, &Armature::frameEvent, [scene] { delete scene; });
    clock.advanceTime(0.01667);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(clock.count(), 0);
    // No line of the scene's appears, although "events" was started: the nested armature's signals
    // come first in a step, and the scene's never get their turn.
    EXPECT_EQ(m_log, (QStringList{u"bird:fly:start"_s, u"bird:fly:event:chirp"_s}));
    clock.advanceTime(0.01667);
}

TEST_F(SkeletonPlayback, DisposingFromAnEventListenerIsSafe) {
    WorldClock clock;
    Armature *scene = m_scene.release();
    clock.add(scene);
    // The first chirp, in the first step, disposes of the scene in the middle of that step; the
    // other nine run on an empty clock. With the scene as context, the connection ends when the
    // scene does.
    QObject::connect(m_bird, &Armature::frameEvent, scene, [scene] { scene->dispose(); });
    for (int frame = 0; frame < 10; ++frame)
        clock.advanceTime(0.1);
    EXPECT_EQ(clock.count(), 0);
    // The raw pointer can still be used here because deletion waits for the posted events sent on
    // the next line.
    QPointer<Armature> guard(scene);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

} // namespace
