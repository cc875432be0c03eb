/*
 * Sets countdowns through the player's timer dialog and steps them on the manual clock, so a
 * minute passes without waiting. Tests choose an hour and a minute, let seconds go by and then
 * read the result from the player's text and blinking as well as from the sleep timer. They cover
 * a countdown that is replaced, cancelled, left alone or run out, with the effect on playback and
 * on keeping the device awake, and its fate when the player closes or the audio loads.
 */
#include "player_Fixture.h"

#include "elements/dialogs/TimerPanel.h"
#include "elements/player/ChildLock.h"
#include "elements/player/SleepTimer.h"
#include "platform/AndroidUtilities.h"

namespace {

// The sleep timer as the user sets it: the timer button, the dialog's lists and its answer.
class SleepTimerTest : public PlayerTest {
protected:
    // The list indexes are the hours and minutes themselves, so index 30 means 30 minutes. The
    // dialog opens at 0 and 0 each time, even while a countdown runs, and confirming those zeros
    // cancels it.
    void choose(Player &p, int hour, int minute) {
        p.timerClicked();
        auto *panel = qobject_cast<TimerPanel *>(p.openDialog());
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->hourIndex(), 0);
        EXPECT_EQ(panel->minuteIndex(), 0);
        panel->setHourIndex(hour);
        panel->setMinuteIndex(minute);
        panel->confirm();
        EXPECT_EQ(p.openDialog(), nullptr);
    }

    // One tick takes one second off the countdown. The count is widened to 64 bits before the
    // multiplication, so a long span cannot overflow an int.
    void seconds(int count) { Timer::advanceManualClock(qint64(count) * SleepTimer::TickMs); }
};

// remaining is in seconds, hour * 3600 + minute * 60: for 1 and 30 that is 3600 + 1800 = 5400. The
// second label checks the borrow, as in 23:59:00 going to 23:58:59.
struct ChoiceCase {
    int hour, minute;
    int remaining;
    const char *label;
    const char *labelAfterOneSecond;
};

class SleepTimerChoiceTest : public SleepTimerTest,
                             public testing::WithParamInterface<ChoiceCase> {};

TEST_P(SleepTimerChoiceTest, TheCountdownShowsAtOnceAndCountsDown) {
    const ChoiceCase &c = GetParam();
    Player &p = playing();
    choose(p, c.hour, c.minute);
    EXPECT_EQ(p.sleepTimer()->remainingTime(), c.remaining);
    EXPECT_TRUE(p.countdownVisible());
    EXPECT_FALSE(p.countdownBlinking());
    EXPECT_EQ(p.countdownText(), QString::fromLatin1(c.label));
    seconds(1);
    EXPECT_EQ(p.countdownText(), QString::fromLatin1(c.labelAfterOneSecond));
}

INSTANTIATE_TEST_SUITE_P(Table, SleepTimerChoiceTest,
                         testing::Values(ChoiceCase{1, 30, 5400, "01:30:00", "01:29:59"},
                                         ChoiceCase{23, 59, 86340, "23:59:00", "23:58:59"},
                                         ChoiceCase{0, 1, 60, "00:01:00", "00:00:59"}));

TEST_F(SleepTimerTest, ZeroWithoutCountdownChangesNothing) {
    Player &p = playing();
    choose(p, 0, 0);
    EXPECT_FALSE(p.countdownVisible());
    EXPECT_FALSE(p.sleepTimer()->hasTimer());
}

TEST_F(SleepTimerTest, ZeroCancelsARunningCountdown) {
    Player &p = playing();
    choose(p, 0, 5);
    seconds(3);
    choose(p, 0, 0);
    EXPECT_FALSE(p.countdownVisible());
    EXPECT_EQ(p.sleepTimer()->remainingTime(), 0);
    // The cancelled countdown had 297 seconds left, so 400 more would have paused playback had it
    // still been running.
    seconds(400);
    EXPECT_TRUE(p.playState());
}

TEST_F(SleepTimerTest, TheLastNineSecondsBlinkAndANewChoiceStopsIt) {
    Player &p = playing();
    choose(p, 0, 1);
    // 60 - 50 leaves 10 seconds, the last value that does not blink; one more tick reaches 9.
    seconds(50);
    EXPECT_FALSE(p.countdownBlinking());
    seconds(1);
    EXPECT_EQ(p.sleepTimer()->remainingTime(), 9);
    EXPECT_TRUE(p.countdownBlinking());
    choose(p, 0, 2);
    EXPECT_FALSE(p.countdownBlinking());
    EXPECT_EQ(p.countdownText(), QStringLiteral("00:02:00"));
}

struct RunOutCase {
    const char *name;
    bool pausedBefore;
    bool locked;
};

class SleepTimerRunOutTest : public SleepTimerTest,
                             public testing::WithParamInterface<RunOutCase> {};

TEST_P(SleepTimerRunOutTest, AtZeroPlaybackPausesAndTheDeviceMaySleep) {
    const RunOutCase &c = GetParam();
    Player &p = playing();
    choose(p, 0, 1);
    if (c.pausedBefore)
        p.pauseClicked();
    if (c.locked)
        p.childLock()->childlockButtonTap();
    // Counting starts after the optional pause above, so paused holds just what the countdown
    // causes. A player that was already paused must not announce a second pause.
    int paused = 0;
    QObject::connect(p.content(), &Content::contentPaused, [&paused] { ++paused; });
    seconds(60);
    EXPECT_FALSE(p.playState());
    EXPECT_EQ(paused, c.pausedBefore ? 0 : 1);
    EXPECT_FALSE(p.countdownVisible());
    EXPECT_FALSE(services.settings.keepWake());
    EXPECT_FALSE(AndroidUtilities::instance().keepAwake());
    // Ticks after the end must not take the remaining time below zero.
    seconds(5);
    EXPECT_EQ(p.sleepTimer()->remainingTime(), 0);

    // Unloading the player restores both the setting and the device's wake state that the
    // countdown had switched off.
    p.unload();
    EXPECT_TRUE(services.settings.keepWake());
    EXPECT_TRUE(AndroidUtilities::instance().keepAwake());
}

INSTANTIATE_TEST_SUITE_P(States, SleepTimerRunOutTest,
                         testing::Values(RunOutCase{"playing", false, false},
                                         RunOutCase{"paused", true, false},
                                         RunOutCase{"locked", false, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SleepTimerTest, CloseAndNegativeButtonsLeaveTheCountdown) {
    Player &p = playing();
    choose(p, 0, 3);
    p.timerClicked();
    // The lists stand at zero here, so leaving the dialog must not act like confirming it, which
    // would cancel the countdown.
    qobject_cast<TimerPanel *>(p.openDialog())->cancel();
    EXPECT_EQ(p.openDialog(), nullptr);
    p.timerClicked();
    qobject_cast<TimerPanel *>(p.openDialog())->backButtonClicked();
    EXPECT_EQ(p.openDialog(), nullptr);
    EXPECT_EQ(p.countdownText(), QStringLiteral("00:03:00"));
    seconds(1);
    EXPECT_EQ(p.countdownText(), QStringLiteral("00:02:59"));
}

TEST_F(SleepTimerTest, ClosingThePlayerCancelsTheCountdown) {
    Player &p = playing();
    choose(p, 0, 1);
    p.unload();
    // Twice the chosen minute. A countdown still alive would have run out by now and switched
    // keepWake off.
    seconds(120);
    EXPECT_FALSE(p.countdownVisible());
    EXPECT_TRUE(services.settings.keepWake());
    // The old player is destroyed before the next one is built, and the new one must start without
    // any trace of its countdown.
    player.reset();
    Player &next = makePlayer();
    EXPECT_FALSE(next.countdownVisible());
    EXPECT_EQ(next.sleepTimer()->remainingTime(), 0);
}

TEST_F(SleepTimerTest, TheCountdownRunsOnAcrossTheAudioLoad) {
    Player &p = open();
    choose(p, 0, 1);
    deliverAll();
    ASSERT_TRUE(waitForAudio());
    // Waiting for the audio takes real time, which the manual clock does not see, so exactly one
    // second has gone from the countdown.
    seconds(1);
    EXPECT_TRUE(p.countdownVisible());
    EXPECT_EQ(p.countdownText(), QStringLiteral("00:00:59"));
}

} // namespace
