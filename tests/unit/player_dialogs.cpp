/*
 * Checks the pop-ups a player puts over its scene: the settings and timer dialogs, the tutor's
 * hints and the child lock's toast. The fixture owns the PopUpManager, so counts and topmost
 * checks see just what the test itself has opened. PlayerDialogs and PlayerHint work on that
 * stack, while LockNotice is built without it and holds its own toast. Closed pop-ups go through
 * deferred deletion, so tests send those events before they expect a QPointer to be null.
 */
#include "core/AppSettings.h"
#include "elements/Tutor.h"
#include "elements/dialogs/MessagePanel.h"
#include "elements/dialogs/SettingsPanel.h"
#include "elements/dialogs/TimerPanel.h"
#include "elements/player/ChildLock.h"
#include "elements/player/LockNotice.h"
#include "elements/player/PlayerDialogs.h"
#include "elements/player/PlayerHint.h"
#include "elements/player/PlayerLayout.h"
#include "engine/time/Timer.h"
#include "engine/ui/Callout.h"
#include "engine/ui/PopUpManager.h"
#include "engine/ui/Toast.h"
#include "support/TestServices.h"
#include "support/TestStorage.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>

namespace {

// What the player opens over its scene, on a pop-up stack of the test's own.
class PlayerPopUpTest : public testing::Test {
protected:
    // GoogleTest calls this once for each suite derived from the fixture. The static storage is
    // built by the first call and kept until the program ends, so the suites share it. The manual
    // clock makes timers fire only when a test advances it.
    static void SetUpTestSuite() {
        static TestStorage storage;
        Timer::setManualClock(true);
    }

    // Clears the stack and deletes its pop-ups while services and tutor still exist, as members
    // are destroyed only after TearDown.
    void TearDown() override {
        popUps.removeAllPopUps();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Declaration order matters: tutor is built from services and popUps, and layout from
    // services.metrics, so all of those have to come first.
    TestServices services;
    PopUpManager popUps{nullptr};
    Tutor tutor{services.settings, popUps};
    const PlayerLayout layout = PlayerLayout::compute(services.metrics);
};

struct OpenCase {
    const char *name;
    // "s" settings, "t" timer, in the order opened.
    const char *opened;
    // Compared with the name in the object's meta-object, so renaming a panel class means changing
    // the cases as well.
    const char *topmostClass;
};

class PlayerDialogsOpenTest : public PlayerPopUpTest,
                              public testing::WithParamInterface<OpenCase> {};

// Opens one dialog per letter and keeps a QPointer to each. For "tt" the first timer panel must be
// deleted and the second be alone on the stack, so even the same kind of dialog is replaced, not
// reused.
TEST_P(PlayerDialogsOpenTest, OpeningADialogDisposesTheOneBefore) {
    PlayerDialogs dialogs(popUps, services.settings, QStringLiteral("1.0"));
    QList<QPointer<QObject>> opened;
    for (const char *c = GetParam().opened; *c; ++c) {
        if (*c == 's')
            dialogs.openSettings();
        else
            dialogs.openTimer();
        opened << dialogs.openDialog();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(popUps.count(), 1);
    ASSERT_EQ(popUps.topmost(), dialogs.openDialog());
    EXPECT_STREQ(popUps.topmost()->metaObject()->className(), GetParam().topmostClass);
    // Stops short of the last entry, which is the dialog still open; with a single letter there is
    // nothing to check.
    for (qsizetype i = 0; i + 1 < opened.size(); ++i)
        EXPECT_TRUE(opened[i].isNull()) << i;
}

INSTANTIATE_TEST_SUITE_P(Orders, PlayerDialogsOpenTest,
                         testing::Values(OpenCase{"Settings", "s", "SettingsPanel"},
                                         OpenCase{"SettingsThenTimer", "st", "TimerPanel"},
                                         OpenCase{"TimerThenSettings", "ts", "SettingsPanel"},
                                         OpenCase{"TimerTwice", "tt", "TimerPanel"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PlayerPopUpTest, TheTimersChoiceIsAnnouncedOnceItsDialogHasGone) {
    PlayerDialogs dialogs(popUps, services.settings, QString());
    dialogs.openTimer();
    auto *panel = qobject_cast<TimerPanel *>(dialogs.openDialog());
    ASSERT_NE(panel, nullptr);
    QList<std::pair<int, int>> chosen;
    // Runs inside confirm, so its checks see the state at the moment of the signal: the panel is
    // already off the stack and a receiver can open something else.
    QObject::connect(&dialogs, &PlayerDialogs::timerChosen, [&](int hour, int minute) {
        EXPECT_EQ(popUps.count(), 0);
        EXPECT_EQ(dialogs.openDialog(), nullptr);
        chosen.append({hour, minute});
    });
    panel->setHourIndex(1);
    panel->setMinuteIndex(5);
    panel->confirm();
    // Comparing the whole list also proves that the handler ran exactly once; had it not run, its
    // checks would have passed unnoticed.
    EXPECT_EQ(chosen, (QList<std::pair<int, int>>{{1, 5}}));
}

// Uses the panel's own back button instead of a call on PlayerDialogs, so PlayerDialogs has to
// learn from the panel that it has closed.
TEST_F(PlayerPopUpTest, ADialogsCloseButtonClosesIt) {
    PlayerDialogs dialogs(popUps, services.settings, QString());
    dialogs.openSettings();
    QPointer<QObject> panel = dialogs.openDialog();
    qobject_cast<Panel *>(panel.data())->backButtonClicked();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(popUps.count(), 0);
    EXPECT_EQ(dialogs.openDialog(), nullptr);
    EXPECT_TRUE(panel.isNull());
}

struct HintCase {
    const char *name;
    // Sections still due before the hint, separated by semicolons.
    const char *due;
    // "" none, "tap" the dialog, else the button the callout points at.
    const char *shown;
    const char *dueAfter;
};

class PlayerHintTest : public PlayerPopUpTest, public testing::WithParamInterface<HintCase> {};

// The choice follows a fixed order of tap, childlock, settings, timer and not the order in the
// settings: "timer;settings" shows the settings callout and leaves just "timer" due. A hint counts
// as done as soon as it is shown, before it is closed.
TEST_P(PlayerHintTest, ShowsTheFirstDueHintAndMarksItDone) {
    const HintCase &c = GetParam();
    services.settings.setTutorSections(QLatin1String(c.due));
    PlayerHint hint(services.settings, tutor, popUps, layout);
    hint.show();
    const QString shown = QLatin1String(c.shown);
    QObject *open = hint.openHint();
    if (shown.isEmpty()) {
        EXPECT_EQ(open, nullptr);
        EXPECT_EQ(popUps.count(), 0);
    } else if (shown == u"tap") {
        EXPECT_NE(qobject_cast<MessagePanel *>(open), nullptr);
        EXPECT_EQ(popUps.topmost(), open);
    } else {
        auto *callout = qobject_cast<Callout *>(open);
        ASSERT_NE(callout, nullptr);
        const QRectF button = shown == u"childlock"  ? layout.childlockButton
                              : shown == u"settings" ? layout.settingsButton
                                                     : layout.timerButton;
        EXPECT_EQ(callout->anchorRect(), button);
    }
    // Checks all four sections, so marking one done must not clear another that is still waiting
    // for a later play.
    for (const char *section : {"tap", "childlock", "settings", "timer"})
        EXPECT_EQ(services.settings.needTutor(QLatin1String(section)),
                  QString::fromLatin1(c.dueAfter).split(u';').contains(QLatin1String(section)))
            << section;
    // Also runs in the case where no hint was opened, so close has to cope with having nothing to
    // remove.
    hint.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(popUps.count(), 0);
    EXPECT_EQ(hint.openHint(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sections, PlayerHintTest,
                         testing::Values(HintCase{"AllDue", "tap;childlock;settings;timer", "tap",
                                                  "childlock;settings;timer"},
                                         HintCase{"TimerAndTap", "timer;tap", "tap", "timer"},
                                         HintCase{"SettingsBeforeTimer", "timer;settings",
                                                  "settings", "timer"},
                                         HintCase{"ChildLock", "childlock", "childlock", ""},
                                         HintCase{"TimerOnly", "timer", "timer", ""},
                                         HintCase{"OthersOnly", "showall;play", "", ""}),
                         [](const auto &info) { return std::string(info.param.name); });

// A second message reuses the toast on show and restarts its time, so toastChanged does not fire
// again until that toast goes.
TEST_F(PlayerPopUpTest, TheLockNoticeKeepsOneToastWithTheLatestMessage) {
    LockNotice notice;
    QSignalSpy changed(&notice, &LockNotice::toastChanged);
    notice.show();
    QPointer<Toast> toast = notice.toast();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->message(), ChildLock::refusedNotice());
    EXPECT_EQ(toast->objectName(), QStringLiteral("toast"));
    // Stops one millisecond before the toast would end. After the new message the clock moves on
    // by the same amount, so without a restart the toast would have gone long before isShowing is
    // checked.
    Timer::advanceManualClock(Toast::DurationMs - 1);
    notice.show(QStringLiteral("دیگر"));
    EXPECT_EQ(notice.toast(), toast.data());
    EXPECT_EQ(toast->message(), QStringLiteral("دیگر"));
    EXPECT_EQ(changed.count(), 1);
    // The new message has its own three seconds.
    Timer::advanceManualClock(Toast::DurationMs - 1);
    EXPECT_TRUE(toast->isShowing());
    Timer::advanceManualClock(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(notice.toast(), nullptr);
    EXPECT_GE(changed.count(), 2);
    // Once the old toast has expired, show has to create a new one, and close then removes it
    // without waiting for its time.
    notice.show();
    ASSERT_NE(notice.toast(), nullptr);
    notice.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(notice.toast(), nullptr);
}

} // namespace
