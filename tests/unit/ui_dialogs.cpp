/*
 * Drives the dialogs, the tutorial hints and the back key without drawing them: tests call the
 * handlers a control would call, then look at the signals sent, the settings stored and the
 * pop-ups left open. Settings are read back from the database as well as from the shared settings
 * object. PopUpManager, BackKey and AudioEngine are single instances for the whole process, so the
 * fixtures must clear pop-ups and handlers after each test. Removed pop-ups are deleted later,
 * which is why tests run the deferred deletes before they check that an object is gone.
 */
#include "core/Database.h"
#include "core/SettingKeys.h"
#include "elements/Tutor.h"
#include "elements/dialogs/MessagePanel.h"
#include "elements/dialogs/SettingsPanel.h"
#include "elements/dialogs/TimerPanel.h"
#include "engine/audio/AudioEngine.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/Callout.h"
#include "engine/ui/PopUpManager.h"
#include "engine/ui/Toast.h"
#include "support/EventLog.h"
#include "support/TestServices.h"
#include "support/TestStorage.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Delivers the pending deleteLater() calls of all objects at once. A test body runs no event loop
// that would do it, and plain event processing can leave deferred deletes waiting.
void runDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The answers a dialog sends, in order: close() or its own yesDoit().
struct Answers : EventLog {
    // The dialog's type is deduced so that yesDoit is taken from the concrete class: it is not a
    // signal of Panel, and TimerPanel's carries two numbers.
    template <typename Dialog>
    explicit Answers(Dialog &dialog)
        : EventLog(dialog, {&Panel::close, &Dialog::yesDoit}) {}
};

// A dialog that has no affirmative answer sends only close().
struct Closes : EventLog {
    explicit Closes(QObject &dialog)
        : EventLog(dialog, {Event(&Panel::close)}) {}
};

// The storage folder is a temporary one that lasts as long as the program; each test has
// services of its own.
void useTestStorage() {
    // Made by the first call and kept until the program ends; later calls do nothing.
    static TestStorage storage;
}

class DialogTest : public testing::Test {
protected:
    // Runs before the first fixture of the suite is constructed, so the storage is there when the
    // services member is built.
    static void SetUpTestSuite() { useTestStorage(); }
    // Runs while the services member is still alive, so dialogs that refer to the settings are
    // deleted before them. Pop-ups left in the shared manager would also upset the counts of the
    // next test.
    void TearDown() override {
        PopUpManager::instance()->removeAllPopUps();
        runDeferredDeletes();
    }
    // Asks the database directly, so that a test sees what was saved and not only what the
    // settings object remembers.
    std::optional<QString> stored(const char *key) {
        return services.db.settingValue(QLatin1String(key));
    }

    TestServices services;
};

struct AnswerCase {
    const char *name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*act)(MessagePanel &);
    Event event;
};

class MessagePanelAnswerTest : public testing::TestWithParam<AnswerCase> {};

TEST_P(MessagePanelAnswerTest, EachControlSendsExactlyOneEvent) {
    MessagePanel panel(QStringLiteral("عنوان"), QStringLiteral("متن"));
    Answers log(panel);
    GetParam().act(panel);
    // The whole list is compared, so a second event fails the test just as a wrong or missing one
    // does.
    EXPECT_EQ(log.types(), QList{GetParam().event});
}

INSTANTIATE_TEST_SUITE_P(
    Controls, MessagePanelAnswerTest,
    testing::Values(AnswerCase{"CloseButton", [](MessagePanel &p) { p.backButtonClicked(); },
                               Event(&Panel::close)},
                    AnswerCase{"NoButton", [](MessagePanel &p) { p.noClicked(); },
                               Event(&Panel::close)},
                    AnswerCase{"YesButton", [](MessagePanel &p) { p.yesClicked(); },
                               Event(&MessagePanel::yesDoit)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MessagePanel, KeepsItsArguments) {
    const MessagePanel defaults(QStringLiteral("عنوان"), QStringLiteral("متن"));
    EXPECT_TRUE(defaults.hasButton());
    EXPECT_FALSE(defaults.helpStyle());
    const MessagePanel hint(QStringLiteral("راهنما"), QStringLiteral("متن"), false, true);
    EXPECT_EQ(hint.title(), u"راهنما");
    EXPECT_EQ(hint.body(), u"متن");
    EXPECT_FALSE(hint.hasButton());
    EXPECT_TRUE(hint.helpStyle());
}

struct SwitchCase {
    const char *name;
    QList<bool> moves;
    const char *stored;
};

// DialogTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second, ambiguous Test base.
class SettingsSwitchTest : public DialogTest, public testing::WithParamInterface<SwitchCase> {};

TEST_P(SettingsSwitchTest, SoundMovesSetTheVolumeTheFlagAndTheSettingAtOnce) {
    AudioEngine::instance()->setNullOutput(true);
    SettingsPanel panel(services.settings, services.utility.getVersionLabel());
    for (const bool on : GetParam().moves)
        panel.setSound(on);
    // Each move takes effect at once, so the last one decides: "OnThenOff" must end with volume
    // 0.0 and the stored text "false".
    const bool last = GetParam().moves.last();
    EXPECT_EQ(services.settings.sound(), last);
    EXPECT_EQ(panel.sound(), last);
    EXPECT_EQ(AudioEngine::instance()->volume(), last ? 1.0 : 0.0);
    EXPECT_EQ(stored(SettingKey::Sound), QLatin1String(GetParam().stored));
}

TEST_P(SettingsSwitchTest, RepeatMovesSetTheFlagAndTheSettingAtOnce) {
    SettingsPanel panel(services.settings, services.utility.getVersionLabel());
    for (const bool on : GetParam().moves)
        panel.setRepeat(on);
    EXPECT_EQ(services.settings.repeat(), GetParam().moves.last());
    EXPECT_EQ(panel.repeat(), GetParam().moves.last());
    EXPECT_EQ(stored(SettingKey::Repeat), QLatin1String(GetParam().stored));
}

INSTANTIATE_TEST_SUITE_P(Moves, SettingsSwitchTest,
                         testing::Values(SwitchCase{"Off", {false}, "false"},
                                         SwitchCase{"OnThenOff", {true, false}, "false"},
                                         SwitchCase{"OffThenOn", {false, true}, "true"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DialogTest, SettingsPanelShowsTheVersionLabelAndClosesWithoutStoring) {
    // Set before the panel is made, to show that a new panel takes its state from the settings and
    // not from a default.
    services.settings.setSound(false);
    SettingsPanel panel(services.settings, services.utility.getVersionLabel());
    Closes log(panel);
    EXPECT_EQ(panel.versionText(), u"نگارش " + services.utility.getVersionLabel());
    EXPECT_FALSE(panel.sound());
    panel.backButtonClicked();
    EXPECT_EQ(log.types(), QList{Event(&Panel::close)});
    EXPECT_FALSE(services.settings.sound());
    EXPECT_EQ(stored(SettingKey::Sound), u"false");
}

// The home screen's settings dialog and the player's share the flags: a move in one is heard
// by the other at once, and so is a change made without any dialog.
TEST_F(DialogTest, SettingsPanelFollowsAChangeItDidNotMake) {
    AudioEngine::instance()->setNullOutput(true);
    SettingsPanel home(services.settings, services.utility.getVersionLabel());
    SettingsPanel player(services.settings, services.utility.getVersionLabel());
    QSignalSpy homeSound(&home, &SettingsPanel::soundChanged);
    QSignalSpy homeRepeat(&home, &SettingsPanel::repeatChanged);
    QSignalSpy playerRepeat(&player, &SettingsPanel::repeatChanged);

    // The move goes from the player's panel through the shared settings to the home panel, which
    // signals once. Repeating the same value is no change, so the count stays at 1.
    player.setSound(false);
    EXPECT_EQ(homeSound.count(), 1);
    EXPECT_FALSE(home.sound());
    player.setSound(false);
    EXPECT_EQ(homeSound.count(), 1);

    // No panel makes this change, so both must hear it from the settings.
    services.settings.setRepeat(false);
    EXPECT_EQ(homeRepeat.count(), 1);
    EXPECT_EQ(playerRepeat.count(), 1);
    EXPECT_FALSE(home.repeat());
    EXPECT_FALSE(player.repeat());
}

TEST(TimerPanel, ListsAreTwoDigitLabelsAndOpenAtZero) {
    const TimerPanel panel;
    ASSERT_EQ(panel.hourList().size(), 24);
    ASSERT_EQ(panel.minuteList().size(), 60);
    EXPECT_EQ(panel.hourList().first(), u"00");
    // Index 9 must read "09": the labels are padded, and each label's index equals its number.
    EXPECT_EQ(panel.hourList().at(9), u"09");
    EXPECT_EQ(panel.hourList().last(), u"23");
    EXPECT_EQ(panel.minuteList().at(10), u"10");
    EXPECT_EQ(panel.minuteList().last(), u"59");
    EXPECT_EQ(panel.hourIndex(), 0);
    EXPECT_EQ(panel.minuteIndex(), 0);
}

struct TimerAnswerCase {
    const char *name;
    int hour, minute;
    int expectedHour, expectedMinute;
};

class TimerPanelAnswerTest : public testing::TestWithParam<TimerAnswerCase> {};

TEST_P(TimerPanelAnswerTest, ConfirmAnswersTheSelectedIndexes) {
    const TimerAnswerCase &c = GetParam();
    TimerPanel panel;
    Answers log(panel);
    panel.setHourIndex(c.hour);
    panel.setMinuteIndex(c.minute);
    panel.confirm();
    // Must stop the test when it fails, since front() on an empty list below is undefined.
    ASSERT_EQ(log.types(), QList{Event(&TimerPanel::yesDoit)});
    EXPECT_EQ(log.events().front().number(0), c.expectedHour);
    EXPECT_EQ(log.events().front().number(1), c.expectedMinute);
}

// Values outside the lists are clamped, not wrapped: hour 24 becomes 23 and minute -1 becomes 0.
INSTANTIATE_TEST_SUITE_P(Selections, TimerPanelAnswerTest,
                         testing::Values(TimerAnswerCase{"Zero", 0, 0, 0, 0},
                                         TimerAnswerCase{"HourAndHalf", 1, 30, 1, 30},
                                         TimerAnswerCase{"Last", 23, 59, 23, 59},
                                         TimerAnswerCase{"OutOfRangeBounded", 24, -1, 23, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TimerPanel, CloseAndNegativeButtonsSendClose) {
    TimerPanel panel;
    Answers log(panel);
    panel.backButtonClicked();
    panel.cancel();
    // Two closes from one panel: sending close() does not by itself stop the panel from answering
    // again.
    EXPECT_EQ(log.types(), (QList{Event(&Panel::close), Event(&Panel::close)}));
}

using TutorTest = DialogTest;

TEST_F(TutorTest, AHintIsShownAtMostOnceAndItsSectionIsStoredAsDone) {
    Tutor &tutor = services.tutor;
    const QRectF control(16, 576, 48, 48);
    // A QPointer turns null when the callout is deleted, so it never dangles if the manager
    // removes the pop-up.
    QPointer<Callout> first = tutor.showOnce(QStringLiteral("timer"), QStringLiteral("راهنما"),
                                             QStringLiteral("با تایمر"), control);
    ASSERT_FALSE(first.isNull());
    EXPECT_FALSE(services.settings.needTutor(QStringLiteral("timer")));
    // The stored text lists the sections still due, so "timer" is missing from it once its hint
    // was shown.
    EXPECT_EQ(stored(SettingKey::Tutor), u"showall;play;download;tap;settings;childlock");
    EXPECT_EQ(PopUpManager::instance()->topmost(), first.data());

    // A section already done gives a null callout and adds no pop-up; the count of 1 is the first
    // hint, still open.
    EXPECT_EQ(tutor.showOnce(QStringLiteral("timer"), QStringLiteral("راهنما"),
                             QStringLiteral("با تایمر"), control),
              nullptr);
    EXPECT_EQ(PopUpManager::instance()->count(), 1);
}

// A control that is gone, or was never put on a window, has no place to point at: the hint is
// not shown at (0, 0), and its section stays due for a later chance.
TEST_F(TutorTest, AHintForAControlOffTheStageIsKeptForLater) {
    Tutor &tutor = services.tutor;
    QQuickItem offStage;
    // Covers both ways of having no place: no item at all, and an item without a window. The cast
    // gives both entries the same type, which the list needs.
    for (QQuickItem *control : {static_cast<QQuickItem *>(nullptr), &offStage}) {
        EXPECT_EQ(tutor.showOnce(QStringLiteral("timer"), QStringLiteral("راهنما"),
                                 QStringLiteral("با تایمر"), control),
                  nullptr);
        // show() takes no section, yet it refuses such a control too.
        EXPECT_EQ(tutor.show(QStringLiteral("راهنما"), QStringLiteral("متن"), control), nullptr);
    }
    EXPECT_EQ(PopUpManager::instance()->count(), 0);
    EXPECT_TRUE(services.settings.needTutor(QStringLiteral("timer")));

    QQuickWindow window;
    // Being a child of the content item puts the control on the window. Declared after the window,
    // it is also destroyed first.
    QQuickItem onStage(window.contentItem());
    QPointer<Callout> callout = tutor.showOnce(QStringLiteral("timer"), QStringLiteral("راهنما"),
                                               QStringLiteral("با تایمر"), &onStage);
    EXPECT_FALSE(callout.isNull());
    EXPECT_FALSE(services.settings.needTutor(QStringLiteral("timer")));
    // Done here and not left to TearDown(), which runs only after the local window and control
    // have been destroyed.
    PopUpManager::instance()->removeAllPopUps();
    runDeferredDeletes();
}

TEST_F(TutorTest, TheHintIsAHelpStyleMessageWithoutButtonsAndItsCloseClosesTheCallout) {
    QPointer<Callout> callout = services.tutor.show(QStringLiteral("راهنما"), QStringLiteral("متن"),
                                                    QRectF(16, 16, 48, 48));
    ASSERT_FALSE(callout.isNull());
    auto *panel = qobject_cast<MessagePanel *>(callout->content());
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->hasButton());
    EXPECT_TRUE(panel->helpStyle());
    EXPECT_EQ(panel->title(), u"راهنما");
    EXPECT_EQ(callout->padding(), 0);

    // The close() of the content takes the callout off the manager at once; the callout object
    // itself is sure to be gone only after the deferred deletes.
    panel->backButtonClicked();
    EXPECT_EQ(PopUpManager::instance()->count(), 0);
    runDeferredDeletes();
    EXPECT_TRUE(callout.isNull());
}

// The home screen's back-key handler as the dialog frame describes it, with a stand-in for
// the player (a rule of its own) and for the exit dialog.
class BackKeyOverDialogsTest : public DialogTest {
protected:
    void SetUp() override {
        // The rule is keyed by the class's meta-object. Returning true reports the press as
        // handled, and since the rule removes nothing, the panel stays open.
        BackKey::instance()->setRule(TimerPanel::staticMetaObject, [this](QObject *) {
            ++playerBackActions;
            return true;
        });
        BackKey::instance()->install([this] {
            // False means that no open pop-up took the press; only then is the exit dialog opened.
            if (!BackKey::instance()->actOnTopmost(*PopUpManager::instance())) {
                auto *exit = new MessagePanel(QStringLiteral("خروج"),
                                              QStringLiteral("خارج می‌شوید؟"));
                PopUpManager::instance()->addPopUp(exit, MessagePanel::view());
            }
        });
    }
    void TearDown() override {
        // Both callbacks capture this fixture, while BackKey outlives it, so they must go before
        // the fixture does. The base version has to be called explicitly because this override
        // replaces it.
        BackKey::instance()->uninstall();
        BackKey::instance()->clearRules();
        DialogTest::TearDown();
    }
    int playerBackActions = 0;
};

// The stack from the bottom is player, settings, toast. The first press takes only the toast, the
// second the settings dialog, and the third reaches the player's rule, which counts it and leaves
// the player open.
TEST_F(BackKeyOverDialogsTest, ADialogOverThePlayerIsRemovedWithoutItsCloseAndThePlayerStays) {
    PopUpManager &popUps = *PopUpManager::instance();
    auto *player = new TimerPanel; // stands in for the player: a kind with a rule
    popUps.addPopUp(player, TimerPanel::view());
    QPointer<SettingsPanel> settings =
        new SettingsPanel(services.settings, services.utility.getVersionLabel());
    Closes log(*settings);
    popUps.addPopUp(settings, SettingsPanel::view());
    Toast *toast = new Toast(QStringLiteral("قفل کودک فعال است."));
    toast->show(popUps);

    BackKey::instance()->press();
    EXPECT_EQ(popUps.topmost(), settings.data());
    BackKey::instance()->press();
    EXPECT_EQ(popUps.topmost(), player);
    // Removal by the back key bypasses the dialog's own close(), so whoever listens for that
    // signal hears nothing.
    EXPECT_TRUE(log.events().empty());
    runDeferredDeletes();
    EXPECT_TRUE(settings.isNull());

    BackKey::instance()->press();
    EXPECT_EQ(playerBackActions, 1);
    EXPECT_EQ(popUps.topmost(), player);
}

TEST_F(BackKeyOverDialogsTest, WithNothingOpenTheExitDialogOpensAndASecondPressRemovesIt) {
    PopUpManager &popUps = *PopUpManager::instance();
    BackKey::instance()->press();
    ASSERT_EQ(popUps.count(), 1);
    EXPECT_NE(qobject_cast<MessagePanel *>(popUps.topmost()), nullptr);
    // The exit dialog has no rule, so this press removes it and counts as handled. Were it
    // reported as unhandled, the handler would open a new exit dialog and the count would be 1.
    BackKey::instance()->press();
    EXPECT_EQ(popUps.count(), 0);
}

} // namespace
