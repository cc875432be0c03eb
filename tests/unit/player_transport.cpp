/*
 * Checks the transport's time texts, its states under touches and pauses, and the place of its
 * knob. The follow helper connects a transport to a real scene before loading, so the built signal
 * hands it the content, and returns once the track is loaded. From there the tests touch the knob
 * or the line, pause or resume the content, or move the audio output and the manual clock, and
 * compare what the transport shows.
 */
#include "player_Fixture.h"

#include "elements/player/PlayerScene.h"
#include "elements/player/PlayerTransport.h"

#include <QSignalSpy>

#include <string>

namespace {

using State = PlayerTransport::State;

// Parts of a second are cut off, not rounded, so 59.999 gives 00:59. Minutes run on past 59: 3725
// = 62 * 60 + 5 gives 62:05, and 6000 needs three digits. Negative time shows as zero.
struct TimeCase {
    double seconds;
    const char *text;
};

class TransportTimeFormatTest : public testing::TestWithParam<TimeCase> {};

TEST_P(TransportTimeFormatTest, MinutesAreNotCarriedIntoHours) {
    EXPECT_EQ(PlayerTransport::formatTime(GetParam().seconds),
              QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Table, TransportTimeFormatTest,
                         testing::Values(TimeCase{0, "00:00"}, TimeCase{0.99, "00:00"},
                                         TimeCase{9.5, "00:09"}, TimeCase{59.999, "00:59"},
                                         TimeCase{60, "01:00"}, TimeCase{3725, "62:05"},
                                         TimeCase{6000, "100:00"}, TimeCase{-3, "00:00"}));

// The transport over the sample item's real scene and track, on the test's audio clock.
class TransportTest : public PlayerTest {
protected:
    // The transport goes first, which also removes its connection to the scene, so nothing that
    // happens while the scene closes can reach it.
    void TearDown() override {
        transport.reset();
        if (scene)
            scene->close();
        scene.reset();
        PlayerTest::TearDown();
    }

    // The order matters: the layout is needed to build the transport, and the connection must
    // stand before load(), or the built signal would be missed. The untouchable variant passes the
    // same flag to transport and scene.
    PlayerTransport &follow(bool touchable = true) {
        layout = PlayerLayout::compute(services.metrics);
        transport = std::make_unique<PlayerTransport>(layout, touchable);
        scene = std::make_unique<PlayerScene>(QStringLiteral("101"), item.path(), services.settings,
                                              services.metrics, touchable, controlledLoader());
        QObject::connect(scene.get(), &PlayerScene::built, transport.get(),
                         &PlayerTransport::follow);
        // Set by hand, as no player does it here; the state sequences below all start from
        // Playing.
        transport->setState(State::Playing);
        scene->load();
        deliverAll();
        QDeadlineTimer deadline(10000);
        while (scene->phase() != PlayerScene::Phase::AudioLoaded && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_EQ(scene->phase(), PlayerScene::Phase::AudioLoaded);
        return *transport;
    }

    // Valid only after follow() and while the scene is open, as the pointer is not checked.
    Content &content() const { return *scene->content(); }
    // Turns a fraction of the track line into an x position: 0 is the left end and 1 the right.
    // Fractions outside that range give points beyond the line, which the clamping check uses.
    qreal lineAt(double fraction) const {
        return layout.trackLine.left() + fraction * layout.trackLine.width();
    }

    PlayerLayout layout;
    std::unique_ptr<PlayerTransport> transport;
    std::unique_ptr<PlayerScene> scene;
};

// One touch of the knob or the line, or a word of the scene.
enum class Step { Press, Move, Release, Tap, ScenePauses, SceneResumes };

// steps and states run in parallel, so states[i] is what must hold right after steps[i].
struct StateCase {
    const char *name;
    bool touchable;
    QList<Step> steps;
    // The state after each step.
    QList<State> states;
};

class TransportStateTest : public TransportTest, public testing::WithParamInterface<StateCase> {};

TEST_P(TransportStateTest, TouchesAndTheScenesWordsMoveTheStateMachine) {
    const StateCase &c = GetParam();
    PlayerTransport &t = follow(c.touchable);
    // Checked before the loop, which uses one index for both lists.
    ASSERT_EQ(c.steps.size(), c.states.size());
    for (qsizetype i = 0; i < c.steps.size(); ++i) {
        switch (c.steps[i]) {
        case Step::Press:
            t.pressKnob();
            break;
        case Step::Move:
            t.moveKnob(lineAt(0.5));
            break;
        case Step::Release:
            t.releaseKnob();
            break;
        case Step::Tap:
            t.tapLine(lineAt(0.25));
            break;
        case Step::ScenePauses:
            // Pauses the content and not the transport, so the state can change only if the
            // transport listens to the scene.
            content().pause();
            break;
        case Step::SceneResumes:
            content().resume();
            break;
        }
        EXPECT_EQ(t.state(), c.states[i]) << "after step " << i;
    }
}

// A drag ends in the state that held before the press: Paused, Press, Release gives Paused again,
// and a pause by the scene in between does not change that. Moves and releases without a press do
// nothing. An untouchable transport ignores touches but still follows the scene's pauses and
// resumes.
INSTANTIATE_TEST_SUITE_P(
    Sequences, TransportStateTest,
    testing::Values(StateCase{"DragWhilePlayingPlaysAgain",
                              true,
                              {Step::Press, Step::Move, Step::Release},
                              {State::Seeking, State::Seeking, State::Playing}},
                    StateCase{"DragWhilePausedStaysPaused",
                              true,
                              {Step::ScenePauses, Step::Press, Step::Move, Step::Release},
                              {State::Paused, State::Seeking, State::Seeking, State::Paused}},
                    // The scene's own pause during a drag does not end it.
                    StateCase{"ScenePauseDuringADrag",
                              true,
                              {Step::Press, Step::ScenePauses, Step::Release},
                              {State::Seeking, State::Seeking, State::Playing}},
                    StateCase{"ReleaseWithoutPressChangesNothing",
                              true,
                              {Step::ScenePauses, Step::Release, Step::Move},
                              {State::Paused, State::Paused, State::Paused}},
                    StateCase{"TapKeepsPlaying", true, {Step::Tap}, {State::Playing}},
                    StateCase{"TapWhilePausedStaysPaused",
                              true,
                              {Step::ScenePauses, Step::Tap},
                              {State::Paused, State::Paused}},
                    StateCase{"UntouchableIgnoresTouches",
                              false,
                              {Step::Press, Step::Tap, Step::ScenePauses, Step::SceneResumes},
                              {State::Playing, State::Playing, State::Paused, State::Playing}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TransportTest, TheKnobFollowsTheTrackExceptWhileDraggedAndAfterRelease) {
    PlayerTransport &t = follow();
    EXPECT_DOUBLE_EQ(t.knob().center().x(), lineAt(0));
    EXPECT_EQ(t.elapsedText(), QStringLiteral("00:00"));
    // The audio output moves the track's position, and the manual clock then lets the transport
    // notice it. After 1.5 seconds the text is 00:01, since the fraction is cut off.
    audioOutput->advance(1500);
    Timer::advanceManualClock(100);
    EXPECT_NEAR(t.knob().center().x(), lineAt(content().getProgress()), 1e-6);
    EXPECT_EQ(t.elapsedText(), QStringLiteral("00:01"));

    t.pressKnob();
    // Half a line's width to the left of the start; the knob stops at the left end.
    t.moveKnob(lineAt(-0.5));
    EXPECT_DOUBLE_EQ(t.knob().center().x(), lineAt(0));
    t.moveKnob(lineAt(0.5));
    const QRectF dragged = t.knob();
    EXPECT_DOUBLE_EQ(dragged.center().x(), lineAt(0.5));
    // While dragging, the text shows the time under the knob, here half the total, and not the
    // time being played.
    EXPECT_EQ(t.elapsedText(), PlayerTransport::formatTime(0.5 * content().getTotalTime()));
    // Time passing during the drag must not pull the knob back to the track's position.
    Timer::advanceManualClock(300);
    EXPECT_EQ(t.knob(), dragged);

    // Not the same as releaseKnob(): after this the transport no longer follows the track. The
    // content is resumed and the audio runs on for a second, yet the knob stays where it was
    // dragged.
    t.release();
    content().resume();
    audioOutput->advance(1000);
    Timer::advanceManualClock(300);
    EXPECT_EQ(t.knob(), dragged);
}

TEST_F(TransportTest, TheTotalTimeShowsAsItIsGiven) {
    PlayerTransport &t = follow();
    // Created after follow(), so it counts only the change made by showTotal(). Loading the track
    // does not fill in the total by itself.
    QSignalSpy changed(&t, &PlayerTransport::totalTextChanged);
    EXPECT_TRUE(t.totalText().isEmpty());
    t.showTotal(content().getTotalTime());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(t.totalText(), PlayerTransport::formatTime(content().getTotalTime()));
    EXPECT_FALSE(t.totalText().isEmpty());
}

} // namespace
