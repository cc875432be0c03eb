#include "player_Fixture.h"

#include "elements/dialogs/SettingsPanel.h"
#include "elements/player/ChildLock.h"
#include "engine/tween/Tweener.h"
#include "engine/ui/Toast.h"

#include <QQuickItem>

namespace {

// The child-lock button's recognisers get touches as the player's view would feed them.
class ChildLockTest : public PlayerTest {
protected:
    Player &locked() {
        Player &p = playing();
        p.setChildLockButton(&button);
        press(0);
        EXPECT_TRUE(p.childLock()->isLocked());
        return p;
    }

    // A press on the child-lock button held for `holdMs`, moving `move` pixels meanwhile.
    void press(int holdMs, qreal move = 0) {
        GestureManager *gestures = GestureManager::instance();
        const QPointF at(20, 20);
        gestures->touchBegan(++touchId, at, &button);
        if (move > 0) {
            gestureClock->advance(100);
            gestures->touchMoved(touchId, at + QPointF(move, 0));
        }
        gestureClock->advance(holdMs);
        stateAtHold = player->childLock()->state();
        gestures->touchEnded(touchId, at);
        gestureClock->advance(50);
    }

    QString notice() const {
        auto *toast = qobject_cast<Toast *>(player->toast());
        return toast ? toast->message() : QString();
    }

    void finishDimming() { Tweener::instance()->completeTweens(player->childLock()); }

    QQuickItem button;
    int touchId = 0;
    ChildLock::State stateAtHold = ChildLock::State::Unlocked;
};

TEST_F(ChildLockTest, ATapLocksAndDims) {
    Player &p = playing();
    EXPECT_FALSE(services.settings.childLock());
    p.setChildLockButton(&button);
    press(0);
    EXPECT_TRUE(services.settings.childLock());
    EXPECT_EQ(notice(), ChildLock::lockedNotice());
    EXPECT_EQ(p.toast()->objectName(), QStringLiteral("toast"));
    finishDimming();
    EXPECT_DOUBLE_EQ(p.controlsOpacity(), ChildLock::DimmedOpacity);
}

TEST_F(ChildLockTest, ASecondTapOnlyShowsTheHoldInstruction) {
    locked();
    press(0);
    EXPECT_TRUE(services.settings.childLock());
    EXPECT_EQ(notice(), ChildLock::holdNotice());
}

TEST_F(ChildLockTest, AHoldUnlocksAsSoonAsItIsRecognised) {
    Player &p = locked();
    finishDimming();
    press(ChildLock::HoldMs);
    EXPECT_EQ(stateAtHold, ChildLock::State::Unlocked);
    EXPECT_FALSE(services.settings.childLock());
    EXPECT_EQ(notice(), ChildLock::unlockedNotice());
    finishDimming();
    EXPECT_DOUBLE_EQ(p.controlsOpacity(), 1.0);
}

struct HoldCase {
    const char *name;
    bool lockedBefore;
    int holdMs;
    qreal move;
    bool lockedAfter;
};

class ChildLockHoldTest : public ChildLockTest, public testing::WithParamInterface<HoldCase> {};

TEST_P(ChildLockHoldTest, OnlyAStillHoldOfTheFullTimeUnlocks) {
    const HoldCase &c = GetParam();
    Player &p = playing();
    p.setChildLockButton(&button);
    if (c.lockedBefore)
        p.childLock()->childlockButtonTap();
    press(c.holdMs, c.move);
    EXPECT_EQ(p.childLock()->isLocked(), c.lockedAfter);
    EXPECT_EQ(services.settings.childLock(), c.lockedAfter);
}

INSTANTIATE_TEST_SUITE_P(Table, ChildLockHoldTest,
                         testing::Values(HoldCase{"fullHold", true, 2500, 0, false},
                                         HoldCase{"shortHold", true, 2000, 0, true},
                                         // Half an inch at 160 dpi is 80 pixels.
                                         HoldCase{"movedBeyondTolerance", true, 2500, 120, true},
                                         HoldCase{"movedWithinTolerance", true, 2500, 40, false},
                                         HoldCase{"holdWhileUnlocked", false, 2500, 0, false}),
                         [](const auto &info) { return std::string(info.param.name); });

struct RefusalCase {
    const char *name;
    std::function<void(Player &)> action;
};

class ChildLockRefusalTest : public ChildLockTest,
                             public testing::WithParamInterface<RefusalCase> {};

TEST_P(ChildLockRefusalTest, RefusedActionsOnlyShowTheNotice) {
    Player &p = locked();
    const double elapsed = p.content()->getElapsedTime();
    const QRectF knob = p.trackButtonRect();
    GetParam().action(p);
    EXPECT_EQ(notice(), ChildLock::refusedNotice());
    EXPECT_TRUE(p.playState());
    EXPECT_FALSE(p.isTracking());
    EXPECT_EQ(p.openDialog(), nullptr);
    EXPECT_EQ(backs, 0);
    EXPECT_EQ(p.trackButtonRect(), knob);
    EXPECT_NEAR(p.content()->getElapsedTime(), elapsed, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, ChildLockRefusalTest,
    testing::Values(
        RefusalCase{"pause", [](Player &p) { p.pauseClicked(); }},
        RefusalCase{"play", [](Player &p) { p.playClicked(); }},
        RefusalCase{"settings", [](Player &p) { p.settingsClicked(); }},
        RefusalCase{"timer", [](Player &p) { p.timerClicked(); }},
        RefusalCase{"close", [](Player &p) { p.closeClicked(); }},
        RefusalCase{"drag",
                    [](Player &p) {
                        p.trackButtonPressed(p.trackButtonRect().center().x());
                        p.trackButtonMoved(p.layout().trackLine.right());
                        p.trackButtonReleased();
                    }},
        RefusalCase{"lineTap", [](Player &p) { p.trackLineTapped(p.layout().trackLine.right()); }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ChildLockTest, TheSameNoticeIsNotExtendedAndANewOneStartsAfresh) {
    Player &p = locked();
    p.closeClicked();
    Timer::advanceManualClock(2000);
    p.closeClicked();
    Timer::advanceManualClock(1001);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(p.toast(), nullptr);

    p.closeClicked();
    Timer::advanceManualClock(2000);
    press(0);
    EXPECT_EQ(notice(), ChildLock::holdNotice());
    Timer::advanceManualClock(2000);
    EXPECT_NE(p.toast(), nullptr);
    Timer::advanceManualClock(1001);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(p.toast(), nullptr);
}

TEST_F(ChildLockTest, TheNextPlayerStartsUnlocked) {
    locked();
    player->unload();
    player.reset();
    Player &next = makePlayer();
    EXPECT_FALSE(services.settings.childLock());
    EXPECT_FALSE(next.childLock()->isLocked());
}

} // namespace
