/*
 * Replays scripted touches on tap, double-tap, long-press and swipe recognisers under a
 * hand-driven clock and compares what they report with timed log lines. A case first attaches
 * recognisers to two nested displays, then runs its steps, with the clock moved forward before the
 * touch is handed to the gesture manager. Recognisers that fire append to one shared log, whose
 * content, order and times must match exactly. Single taps have to be attached before the double
 * tap they wait for. Two further tests dispose a recogniser or a display partway through and check
 * that it reports nothing more.
 */
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Quad.h"
#include "engine/gestures/GestureManager.h"
#include "engine/gestures/LongPressGesture.h"
#include "engine/gestures/ManualGestureClock.h"
#include "engine/gestures/SwipeGesture.h"
#include "engine/gestures/TapGesture.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// At 480 dots per inch the tolerance below comes to 500 × 0.48 = 240 pixels. That is more than the
// inner display's width of 100, so a press can wander off the display it began on and still count.
constexpr qreal Dpi = 480;
// Half an inch, as the scene sets it.
constexpr qreal Tolerance = 500 * (Dpi / 1000);

// Inner lies within Root, so a touch on the inner display can concern recognisers on both.
enum class On { Inner, Root };
// Hold is a LongPressGesture with a longer duration, and it logs under the same "long_press" name
// as LongPress.
enum class Kind { Tap, DoubleTap, LongPress, Hold, Swipe };

struct Attach {
    On on;
    Kind kind;
};

enum class Action { Down, Move, Up, Cancel, Wait };

// Times are relative, so they add up along the list: steps of 0, 80, 290 and 80 happen at 0, 80,
// 370 and 450 ms, and the log shows these sums.
struct Step {
    // Milliseconds after the previous step.
    int after;
    Action action;
    // Tells fingers apart, so a down and its later move, up or cancel must carry the same id.
    // Cases with one finger leave it at 0.
    int id = 0;
    qreal x = 0;
    qreal y = 0;
};

// An empty list of expected lines is a real check: it demands that no recogniser reports anything.
struct GestureCase {
    const char *name;
    std::vector<Attach> gestures;
    std::vector<Step> steps;
    // "time display:gesture", in order.
    std::vector<std::string> expected;
};

Step down(int after, qreal x, qreal y, int id = 0) {
    return {after, Action::Down, id, x, y};
}
Step move(int after, qreal x, qreal y, int id = 0) {
    return {after, Action::Move, id, x, y};
}
Step up(int after, qreal x, qreal y, int id = 0) {
    return {after, Action::Up, id, x, y};
}
// Lets time pass without a touch. Splitting a wait into 299 and 1 stops the clock just short of a
// deadline, so a recogniser firing too early is logged with a smaller time than the case expects.
Step wait(int after) {
    return {after, Action::Wait};
}
Step cancel(int after, int id = 0) {
    return {after, Action::Cancel, id};
}

// The scene's tree: a root of 400 × 400 pixels and, inside it, an inner display covering
// 100…200 on both axes. Gestures are attached the way the scene attaches them.
class GestureFixture {
public:
    // The clock is replaced before any recogniser exists, so no gesture starts out on another one.
    // The inner display is added after the root's quad, which also covers its area; the cases rely
    // on a touch at (150, 150) finding the inner display rather than that quad.
    GestureFixture() {
        m_clock = new ManualGestureClock;
        m_manager.setClock(m_clock);
        m_manager.setDpi(Dpi);
        m_root.addChild(new Quad(400, 400, Qt::white));
        m_inner = new DisplayObjectContainer;
        m_inner->setPosition(100, 100);
        m_inner->addChild(new Quad(100, 100, Qt::red));
        m_root.addChild(m_inner);
    }

    // Builds the recognisers in list order and connects each to the log. Order matters for taps: a
    // double tap looks only at single taps already on the same display, so a Tap listed after a
    // DoubleTap would not wait for it.
    void attach(const std::vector<Attach> &gestures) {
        for (const Attach &a : gestures) {
            DisplayObject *display = a.on == On::Inner ? m_inner.data() : &m_root;
            const std::string prefix = a.on == On::Inner ? "inner:" : "root:";
            switch (a.kind) {
            case Kind::Tap:
                record(new TapGesture(display, &m_manager), prefix + "tap");
                break;
            case Kind::DoubleTap: {
                auto *tap = new TapGesture(display, &m_manager);
                // The count is set before the loop below, which picks out taps that need one tap;
                // otherwise this recogniser could match itself and wait for its own failure.
                tap->setNumTapsRequired(2);
                tap->setMaxTapDelay(300);
                // Makes each single tap on this display hold back until the double tap has failed,
                // 300 ms after the lift: a tap lifted at 100 is logged at 400. Taps on the other
                // display are not linked, so an inner tap reports at once even when the root has a
                // double tap.
                for (Gesture *other : m_manager.gesturesOf(display)) {
                    auto *single = qobject_cast<TapGesture *>(other);
                    if (single && single->numTapsRequired() == 1)
                        single->requireGestureToFail(tap);
                }
                record(tap, prefix + "double_tap");
                break;
            }
            case Kind::LongPress:
            case Kind::Hold: {
                auto *press = new LongPressGesture(display, &m_manager);
                press->setMinPressDuration(a.kind == Kind::Hold ? 2500 : 300);
                // A press begun at y 150 may drift to 389, one pixel inside the tolerance, while
                // one dragged to x 391 fails.
                press->setAllowableMovement(Tolerance);
                record(press, prefix + "long_press");
                // A long press reports twice: record() logs its recognition while the finger is
                // still down, and this connection logs the lift. Other state changes are left out
                // of the log.
                QObject::connect(press, &Gesture::stateChanged, press,
                                 [this, prefix](GestureState state) {
                                     if (state == GestureState::Ended)
                                         log(prefix + "long_press:ended");
                                 });
                break;
            }
            case Kind::Swipe: {
                auto *swipe = new SwipeGesture(display, &m_manager);
                // The four tests are independent, so a stroke with both offsets beyond 10 would
                // log two directions. The swipeRight case ends 90 to the right and 35 down yet
                // expects one line, so it also requires the recogniser to keep the lesser offset
                // within 10.
                QObject::connect(swipe, &Gesture::recognized, swipe, [this, swipe, prefix] {
                    // The scene's reading of the offsets.
                    if (swipe->offsetX() > 10)
                        log(prefix + "swipe_right");
                    if (swipe->offsetX() < -10)
                        log(prefix + "swipe_left");
                    if (swipe->offsetY() > 10)
                        log(prefix + "swipe_down");
                    if (swipe->offsetY() < -10)
                        log(prefix + "swipe_up");
                });
                break;
            }
            }
        }
    }

    // Can be called repeatedly on one fixture: the clock, the log and any touch still down carry
    // over to the next call.
    void run(const std::vector<Step> &steps) {
        for (const Step &step : steps) {
            // Time moves before the touch is delivered, so a deadline falling inside the gap is
            // handled first. A press lifted 500 ms after its 300 ms mark has therefore already
            // become a long press when the lift arrives.
            if (step.after > 0)
                m_clock->advance(step.after);
            const QPointF at(step.x, step.y);
            switch (step.action) {
            case Action::Down:
                // Only a new touch is hit-tested. Moves and lifts are matched by id, which lets a
                // stroke end outside the display where it started.
                m_manager.touchBegan(step.id, at, m_root.hitTest(at));
                break;
            case Action::Move:
                m_manager.touchMoved(step.id, at);
                break;
            case Action::Up:
                m_manager.touchEnded(step.id, at);
                break;
            case Action::Cancel:
                m_manager.touchCancelled(step.id);
                break;
            case Action::Wait:
                break;
            }
        }
    }

    // The gesture is also the context object, so Qt drops the connection when the gesture is
    // destroyed.
    void record(Gesture *gesture, const std::string &name) {
        QObject::connect(gesture, &Gesture::recognized, gesture, [this, name] { log(name); });
    }
    // Stamps the entry with the clock's time at the moment of the report, not the time of the
    // touch that led to it.
    void log(const std::string &name) {
        m_log.push_back(std::to_string(m_clock->now()) + ' ' + name);
    }

    // Kept to advance time and to stamp log entries; the fixture itself does not delete it.
    ManualGestureClock *m_clock;
    GestureManager m_manager;
    DisplayObjectContainer m_root;
    // Becomes null by itself once the display is deleted, which matters because a test disposes it
    // while the fixture lives on.
    QPointer<DisplayObjectContainer> m_inner;
    std::vector<std::string> m_log;
};

class GestureSequenceTest : public testing::TestWithParam<GestureCase> {};

// Each case gets a new fixture, so its clock and log start afresh. The whole log is compared, and
// an extra or reordered line fails the case just as a missing one does.
TEST_P(GestureSequenceTest, RecognisesWhatTheTouchesMake) {
    GestureFixture fixture;
    fixture.attach(GetParam().gestures);
    fixture.run(GetParam().steps);
    EXPECT_EQ(fixture.m_log, GetParam().expected);
}

// Tap stands before DoubleTap so that attach() can make the single tap wait for it.
const std::vector<Attach> sceneArmature{{On::Inner, Kind::Tap},
                                        {On::Inner, Kind::DoubleTap},
                                        {On::Inner, Kind::LongPress},
                                        {On::Inner, Kind::Swipe}};

// Several cases sit close to either side of a limit. A second touch 290 ms after the first lift
// makes a double tap; one 301 ms after it gives two single taps, each logged 300 ms after its own
// lift (80 + 300 = 380 and 461 + 300 = 761). Where recognisers compete, the losers must stay
// silent. The function at the end turns the case name into the test's suffix, and GoogleTest
// requires these to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Sequences, GestureSequenceTest,
    testing::Values(
        GestureCase{"singleTapWaitsForTheDoubleTapToFail",
                    sceneArmature,
                    {down(0, 150, 150), up(100, 152, 151), wait(299), wait(1)},
                    {"400 inner:tap"}},
        GestureCase{"twoQuickTapsAreADoubleTap",
                    sceneArmature,
                    {down(0, 150, 150), up(80, 150, 150), down(290, 155, 150), up(80, 155, 150),
                     wait(1000)},
                    {"450 inner:double_tap"}},
        GestureCase{"secondTapTooLateIsTwoSingleTaps",
                    sceneArmature,
                    {down(0, 150, 150), up(80, 150, 150), wait(300), down(1, 150, 150),
                     up(80, 150, 150), wait(300)},
                    {"380 inner:tap", "761 inner:tap"}},
        GestureCase{"tapHeldTooLongIsNoTap",
                    {{On::Inner, Kind::Tap}},
                    {down(0, 150, 150), up(1600, 150, 150)},
                    {}},
        GestureCase{"pressHeldIsALongPressAndNoTap",
                    sceneArmature,
                    {down(0, 150, 150), wait(299), wait(1), up(500, 150, 150), wait(1000)},
                    {"300 inner:long_press", "800 inner:long_press:ended"}},
        GestureCase{
            "pressMovedWithinTheToleranceStillCounts",
            {{On::Inner, Kind::Tap}, {On::Inner, Kind::DoubleTap}, {On::Inner, Kind::LongPress}},
            {down(0, 150, 150), move(100, 150, 150 + Tolerance - 1), wait(200),
             up(100, 150, 150 + Tolerance - 1)},
            {"300 inner:long_press", "400 inner:long_press:ended"}},
        GestureCase{
            "pressMovedBeyondTheToleranceFails",
            {{On::Inner, Kind::Tap}, {On::Inner, Kind::LongPress}},
            {down(0, 150, 150), move(100, 150 + Tolerance + 1, 150), wait(400), up(100, 150, 150)},
            {}},
        GestureCase{"holdOf2500",
                    {{On::Inner, Kind::Tap}, {On::Inner, Kind::Hold}},
                    {down(0, 150, 150), wait(2499), wait(1), up(10, 150, 150)},
                    {"2500 inner:long_press", "2510 inner:long_press:ended"}},
        GestureCase{"holdReleasedEarlyIsNothing",
                    {{On::Inner, Kind::Tap}, {On::Inner, Kind::Hold}},
                    {down(0, 150, 150), up(2000, 150, 150), wait(1000)},
                    {}},
        GestureCase{"holdMovedBeyondTheToleranceFails",
                    {{On::Inner, Kind::Hold}},
                    {down(0, 150, 150), move(1000, 150 - Tolerance - 1, 150), wait(2000)},
                    {}},
        GestureCase{"shortPressOnTapAndHoldIsATap",
                    {{On::Inner, Kind::Tap}, {On::Inner, Kind::Hold}},
                    {down(0, 150, 150), up(120, 150, 150)},
                    {"120 inner:tap"}},
        GestureCase{"swipeRight",
                    sceneArmature,
                    {down(0, 150, 150), move(40, 190, 165), move(40, 240, 185), up(20, 260, 190)},
                    {"80 inner:swipe_right"}},
        GestureCase{"swipeLeft",
                    sceneArmature,
                    {down(0, 150, 150), move(60, 60, 140), up(20, 40, 140)},
                    {"60 inner:swipe_left"}},
        GestureCase{"swipeUp",
                    sceneArmature,
                    {down(0, 150, 150), move(60, 130, 60)},
                    {"60 inner:swipe_up"}},
        GestureCase{"swipeDownReportedAtTheLift",
                    sceneArmature,
                    {down(0, 150, 150), up(100, 150, 260)},
                    {"100 inner:swipe_down"}},
        GestureCase{"strokeTooShortIsNoSwipe",
                    {{On::Inner, Kind::Swipe}},
                    {down(0, 150, 150), move(50, 200, 150), up(50, 210, 150)},
                    {}},
        GestureCase{"strokeTooSlowIsNoSwipe",
                    {{On::Inner, Kind::Swipe}},
                    {down(0, 150, 150), move(300, 180, 150), move(300, 300, 150)},
                    {}},
        GestureCase{"innerTapWinsOverTheEnclosingTap",
                    {{On::Root, Kind::Tap}, {On::Inner, Kind::Tap}},
                    {down(0, 150, 150), up(50, 150, 150), down(100, 300, 300), up(50, 300, 300)},
                    {"50 inner:tap", "200 root:tap"}},
        GestureCase{"enclosingLongPressFailsTheInnerTap",
                    {{On::Root, Kind::LongPress}, {On::Inner, Kind::Tap}},
                    {down(0, 150, 150), wait(300), up(100, 150, 150)},
                    {"300 root:long_press", "400 root:long_press:ended"}},
        GestureCase{"enclosingSwipeFromTheInnerDisplay",
                    {{On::Root, Kind::Swipe}, {On::Inner, Kind::Tap}},
                    {down(0, 150, 150), move(50, 260, 150), up(10, 270, 150)},
                    {"50 root:swipe_right"}},
        GestureCase{"singleTapLeavesTheEnclosingDoubleTap",
                    {{On::Root, Kind::DoubleTap}, {On::Inner, Kind::Tap}},
                    {down(0, 150, 150), up(80, 150, 150), down(100, 150, 150), up(80, 150, 150)},
                    {"80 inner:tap", "260 inner:tap", "260 root:double_tap"}},
        GestureCase{"secondFingerFailsASingleFingerTap",
                    {{On::Inner, Kind::Tap}},
                    {down(0, 150, 150, 1), down(20, 160, 160, 2), up(20, 150, 150, 1),
                     up(10, 160, 160, 2), down(100, 150, 150, 3), up(50, 150, 150, 3)},
                    {"200 inner:tap"}},
        GestureCase{"cancelledTouchIsNothing",
                    sceneArmature,
                    {down(0, 150, 150), cancel(50), wait(1000), down(0, 150, 150), up(50, 150, 150),
                     wait(300)},
                    {"1400 inner:tap"}},
        GestureCase{"touchBegunTwiceRestarts",
                    {{On::Inner, Kind::Tap}},
                    {down(0, 150, 150), down(2000, 150, 150), up(50, 150, 150)},
                    {"2050 inner:tap"}},
        GestureCase{"endWithoutBeginIsIgnored",
                    {{On::Inner, Kind::Tap}},
                    {up(0, 150, 150), move(10, 150, 150), down(10, 150, 150), up(10, 150, 150)},
                    {"30 inner:tap"}}),
    [](const testing::TestParamInfo<GestureCase> &info) { return std::string(info.param.name); });

// Here dispose() runs while the manager is still delivering the lift that completed the tap, so
// the object has to survive until that call returns.
TEST(GestureDisposalTest, RecogniserDisposedFromItsOwnCallback) {
    GestureFixture fixture;
    auto *tap = new TapGesture(fixture.m_inner, &fixture.m_manager);
    QPointer<TapGesture> guard(tap);
    int recognised = 0;
    QObject::connect(tap, &Gesture::recognized, tap, [&] {
        ++recognised;
        tap->dispose();
    });
    // The second tap, lifted at 200 ms, would raise the count to 2 if the disposed recogniser
    // still received touches.
    fixture.run({down(0, 150, 150), up(50, 150, 150), down(100, 150, 150), up(50, 150, 150)});
    EXPECT_EQ(recognised, 1);
    EXPECT_TRUE(fixture.m_manager.gesturesOf(fixture.m_inner).isEmpty());
    // No event loop runs here, so deferred deletions are delivered by hand. The guard turning null
    // then shows that the recogniser was really destroyed, not just detached.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

// The touch starts on the inner display, yet the root's tap has to outlive that display and still
// complete.
TEST(GestureDisposalTest, DisplayDisposedMidGestureTakesItsRecognisers) {
    GestureFixture fixture;
    fixture.attach({{On::Root, Kind::Tap}, {On::Inner, Kind::Tap}, {On::Inner, Kind::LongPress}});
    DisplayObject *inner = fixture.m_inner;
    fixture.run({down(0, 150, 150), wait(100)});
    inner->dispose();
    EXPECT_TRUE(fixture.m_manager.gesturesOf(inner).isEmpty());
    // The clock goes from 100 to 400, past the inner long press's 300 ms mark, which must now pass
    // unnoticed. The lift at 410 leaves the root's tap as the single entry.
    fixture.run({wait(300), up(10, 150, 150)});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fixture.m_log, std::vector<std::string>{"410 root:tap"});
}

} // namespace
