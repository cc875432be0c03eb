/*
 * Exercises the pop-up stack, the toasts and callouts shown on it, the back key acting on its top,
 * and the direction marks put before text. Plain QObjects stand in as controllers, and the stack
 * is read back through its list, its model roles and its signals. Time moves when a test advances
 * the manual clock, and disposed objects die when a test delivers the deferred deletes, so a check
 * that such an object is gone comes after that delivery. The back key and the callout defaults are
 * shared by the whole process, so tests that change them also put them back.
 */
#include "engine/time/Timer.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/Callout.h"
#include "engine/ui/PopUpManager.h"
#include "engine/ui/Toast.h"
#include "engine/ui/UiTheme.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

const QUrl SomeView(QStringLiteral("qrc:/nowhere/View.qml"));

// No event loop runs inside a test body, so an object given to deleteLater() would stay alive. The
// null receiver delivers the pending deletions of all objects in this thread.
void runDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(PopUpManager, StacksInOrderOfAdditionAndTopmostIsTheLast) {
    PopUpManager popUps{nullptr};
    // Locals die in reverse order, so these controllers are destroyed while the manager still
    // exists, and it has to cope with that.
    QObject first, second, third;
    QSignalSpy topmostChanged(&popUps, &PopUpManager::topmostChanged);

    popUps.addPopUp(&first, SomeView);
    popUps.addPopUp(&second, SomeView, false, false);
    popUps.addPopUp(&third, SomeView);
    popUps.addPopUp(&second, SomeView); // already shown: stays where it is

    EXPECT_EQ(popUps.popUps(), (QList<QObject *>{&first, &second, &third}));
    EXPECT_EQ(popUps.topmost(), &third);
    EXPECT_EQ(popUps.count(), 3);
    // One signal for each of the three adds that put a new controller on top; the repeated add of
    // `second` emits none.
    EXPECT_EQ(topmostChanged.count(), 3);
    EXPECT_EQ(popUps.rowCount(), 3);
    // The repeated add passed the default flags, so a false here also shows that adding a shown
    // controller again leaves its roles alone.
    EXPECT_FALSE(popUps.data(popUps.index(1), PopUpManager::ModalRole).toBool());
    EXPECT_FALSE(popUps.data(popUps.index(1), PopUpManager::CentredRole).toBool());
    EXPECT_TRUE(popUps.data(popUps.index(2), PopUpManager::ModalRole).toBool());

    popUps.removePopUp(&second);
    EXPECT_EQ(popUps.popUps(), (QList<QObject *>{&first, &third}));
    EXPECT_EQ(topmostChanged.count(), 3); // the top did not change
    popUps.removePopUp(&third);
    EXPECT_EQ(popUps.topmost(), &first);
    EXPECT_FALSE(popUps.contains(&third));
    popUps.removePopUp(&third); // not shown: nothing happens
    EXPECT_EQ(popUps.count(), 1);
}

TEST(PopUpManager, RemovingDisposesTheControllerOnlyWhenAsked) {
    PopUpManager popUps{nullptr};
    // A QPointer becomes null when its object is destroyed, which lets the test ask about an
    // object that may be gone.
    QPointer<QObject> kept = new QObject;
    QPointer<QObject> disposed = new QObject;
    popUps.addPopUp(kept, SomeView);
    popUps.addPopUp(disposed, SomeView);

    // Passing true hands the controller over for disposal; without it, the object stays alive and
    // remains the caller's to delete.
    popUps.removePopUp(disposed, true);
    popUps.removePopUp(kept);
    runDeferredDeletes();

    EXPECT_TRUE(disposed.isNull());
    ASSERT_FALSE(kept.isNull());
    delete kept.data();
}

TEST(PopUpManager, ControllerDeletedElsewhereLeavesTheStack) {
    PopUpManager popUps{nullptr};
    QObject below;
    auto *gone = new QObject;
    popUps.addPopUp(&below, SomeView);
    popUps.addPopUp(gone, SomeView);

    // No removePopUp() call comes first: the manager must notice the destruction itself, or the
    // list and the row count would still include a dangling pointer.
    delete gone;

    EXPECT_EQ(popUps.popUps(), QList<QObject *>{&below});
    EXPECT_EQ(popUps.rowCount(), 1);
}

TEST(PopUpManager, RemoveAllDisposesEveryPopUp) {
    PopUpManager popUps{nullptr};
    QPointer<QObject> a = new QObject, b = new QObject;
    popUps.addPopUp(a, SomeView);
    popUps.addPopUp(b, SomeView);
    // Unlike removePopUp(), this disposes without being asked, so neither object is deleted by
    // hand here.
    popUps.removeAllPopUps();
    runDeferredDeletes();
    EXPECT_EQ(popUps.count(), 0);
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(b.isNull());
}

// Timers of the kit run on the engine's clock, which the tests move by hand.
class ManualClockTest : public testing::Test {
protected:
    // The switch is static and affects all timers, so it has to be undone after each test.
    void SetUp() override { Timer::setManualClock(true); }
    void TearDown() override {
        // Pending objects are destroyed while the manual clock is still in force, and only then do
        // timers return to the real one.
        runDeferredDeletes();
        Timer::setManualClock(false);
    }
};

using ToastTest = ManualClockTest;

TEST_F(ToastTest, ClosesItselfAfterThreeSecondsAndIsDisposed) {
    PopUpManager popUps{nullptr};
    QPointer<Toast> toast = new Toast(QStringLiteral("از ثبت نظر شما سپاسگزاریم"));
    QSignalSpy closed(toast.data(), &Toast::closed);
    toast->show(popUps);
    EXPECT_EQ(popUps.topmost(), toast.data());
    EXPECT_FALSE(popUps.data(popUps.index(0), PopUpManager::ModalRole).toBool());

    // Stops one millisecond short of the full duration; together with the single step below, this
    // pins the closing to the exact millisecond.
    Timer::advanceManualClock(Toast::DurationMs - 1);
    EXPECT_TRUE(popUps.contains(toast));
    EXPECT_EQ(closed.count(), 0);

    Timer::advanceManualClock(1);
    // Closing and leaving the stack happen within the clock step itself, whereas the toast object
    // survives until the deferred deletes run.
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(popUps.count(), 0);
    runDeferredDeletes();
    EXPECT_TRUE(toast.isNull());
}

// One run of the message test: the toast starts with a fixed text, and `second` replaces it after
// `elapsedBeforeChange` milliseconds.
struct MessageChangeCase {
    const char *name;
    const char *second;
    int elapsedBeforeChange;
    // Time after the change at which the toast closes.
    int closesAfter;
};

class ToastMessageTest : public ManualClockTest,
                         public testing::WithParamInterface<MessageChangeCase> {};

TEST_P(ToastMessageTest, ANewMessageStartsItsTimeAgainTheSameOneDoesNotExtendIt) {
    const MessageChangeCase &c = GetParam();
    QPointer<Toast> toast = new Toast(QStringLiteral("قفل کودک فعال است."));
    QSignalSpy closed(toast.data(), &Toast::closed);
    QSignalSpy messageChanged(toast.data(), &Toast::messageChanged);
    // The toast is never added to a manager here, so its timing is tested apart from the stack.
    toast->start();
    Timer::advanceManualClock(c.elapsedBeforeChange);
    toast->setMessage(QString::fromUtf8(c.second));

    // With the same text, 2000 ms before the change and 1000 after it make the original 3000. With
    // a different text the count restarts, so it closes 3000 ms after the change, 5000 after the
    // start.
    Timer::advanceManualClock(c.closesAfter - 1);
    EXPECT_EQ(closed.count(), 0);
    Timer::advanceManualClock(1);
    EXPECT_EQ(closed.count(), 1);
    // Setting an equal text counts as no change and emits no signal.
    EXPECT_EQ(messageChanged.count(), QString::fromUtf8(c.second) == u"قفل کودک فعال است." ? 0 : 1);
}

// The generator turns the `name` field into the test's suffix, so names must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Messages, ToastMessageTest,
    testing::Values(MessageChangeCase{"Same", "قفل کودک فعال است.", 2000, 1000},
                    MessageChangeCase{"Different", "قفل کودک را 3 ثانیه نگه دارید تا باز شود...",
                                      2000, 3000}),
    [](const auto &info) { return std::string(info.param.name); });

// A rule for controllers of one kind; other kinds fall to the default removal.
TEST(BackKey, PressRunsTheInstalledHandlerOnly) {
    BackKey &backKey = *BackKey::instance();
    // The instance outlives each test, so a handler left by earlier code is dropped before
    // checking that press() reports false with none installed.
    backKey.uninstall();
    EXPECT_FALSE(backKey.press());

    int first = 0, second = 0;
    backKey.install([&] { ++first; });
    // A second install() replaces the first handler instead of adding to it.
    backKey.install([&] { ++second; });
    EXPECT_TRUE(backKey.press());
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // The handler refers to the local counters, so it must be gone before they go out of scope.
    backKey.uninstall();
}

class BackKeyRulesTest : public ManualClockTest {
protected:
    void TearDown() override {
        // Rules live in the shared instance and may capture locals of a test by reference, so none
        // may survive into the next test.
        BackKey::instance()->clearRules();
        // The override hides the base version, which must still run to deliver the deletions and
        // restore the clock.
        ManualClockTest::TearDown();
    }
    // As a fixture member it outlives the test body and TearDown(), so controllers deleted there
    // can still leave the stack.
    PopUpManager popUps{nullptr};
};

TEST_F(BackKeyRulesTest, AToastOrCalloutOnTopIsRemovedBeforeWhatLiesBelow) {
    QPointer<QObject> dialog = new QObject;
    popUps.addPopUp(dialog, SomeView);
    QPointer<Callout> callout = new Callout(new QObject, SomeView);
    callout->show(popUps);
    QPointer<Toast> toast = new Toast(QStringLiteral("پیام"));
    toast->show(popUps);

    const BackKey &backKey = *BackKey::instance();
    // With no rules set, each call removes and disposes the top: first the toast, then the
    // callout, then the dialog. On the empty stack it returns false, telling the caller that
    // nothing was done.
    ASSERT_TRUE(backKey.actOnTopmost(popUps));
    EXPECT_EQ(popUps.topmost(), callout.data());
    ASSERT_TRUE(backKey.actOnTopmost(popUps));
    EXPECT_EQ(popUps.topmost(), dialog.data());
    ASSERT_TRUE(backKey.actOnTopmost(popUps));
    EXPECT_EQ(popUps.count(), 0);
    EXPECT_FALSE(backKey.actOnTopmost(popUps));

    runDeferredDeletes();
    EXPECT_TRUE(toast.isNull());
    EXPECT_TRUE(callout.isNull());
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(BackKeyRulesTest, TheRuleOfTheTopmostKindActsInsteadOfTheRemoval) {
    BackKey &backKey = *BackKey::instance();
    QList<QObject *> ruled;
    // Rules are looked up by meta-object. Returning true means the press is dealt with, so the
    // toast stays on the stack although actOnTopmost() succeeded.
    backKey.setRule(Toast::staticMetaObject, [&](QObject *popUp) {
        ruled << popUp;
        return true;
    });
    // A rule that declines leaves its pop-up to the default removal.
    backKey.setRule(Callout::staticMetaObject, [](QObject *) { return false; });

    auto *toast = new Toast(QStringLiteral("پیام"));
    toast->show(popUps);
    ASSERT_TRUE(backKey.actOnTopmost(popUps));
    EXPECT_EQ(ruled, QList<QObject *>{toast});
    EXPECT_EQ(popUps.topmost(), toast);

    auto *callout = new Callout(new QObject, SomeView);
    callout->show(popUps);
    // The callout's rule returns false, yet the call still returns true because the default
    // removal took place.
    ASSERT_TRUE(backKey.actOnTopmost(popUps));
    EXPECT_EQ(popUps.topmost(), toast);
    // The toast's rule never removed it, so the test deletes it, and the stack drops it on
    // destruction.
    delete toast;
}

// Geometry in stage units: the control pointed at, the size of the content, and the side, box and
// arrow position expected for them.
struct PlacementCase {
    const char *name;
    QRectF anchor;
    QSizeF content;
    Callout::Side side;
    QRectF box;
    double arrowOffset;
};

class CalloutPlacementTest : public testing::TestWithParam<PlacementCase> {};

// A 360 × 640 stage, no padding and a 10-unit arrow, as the hints have.
TEST_P(CalloutPlacementTest, StandsOnTheFirstSideWithRoomInsideTheStage) {
    const PlacementCase &c = GetParam();
    Callout::Defaults defaults;
    defaults.padding = 0;
    defaults.arrowSize = 10;
    // The defaults are static, so the old ones are restored as soon as the callout is built. The
    // geometry is set after that, so the test relies on the callout keeping the values it was
    // constructed with.
    const Callout::Defaults previous = Callout::defaults();
    Callout::setDefaults(defaults);
    // Content may be null here because placement works from the size given by setContentSize().
    Callout callout(nullptr, SomeView);
    Callout::setDefaults(previous);

    callout.setStageSize(QSizeF(360, 640));
    callout.setAnchorRect(c.anchor);
    callout.setContentSize(c.content);

    EXPECT_EQ(callout.side(), c.side);
    EXPECT_EQ(callout.box(), c.box);
    // The offset runs along the box edge facing the anchor, from the box's left for Above and
    // Below and from its top for Right, to the anchor's centre.
    EXPECT_DOUBLE_EQ(callout.arrowOffset(), c.arrowOffset);
}

// RightEdgeAboveShiftedIn: 80 units lie below the anchor, too few for 120 plus the arrow's 10, so
// the box goes above at 512 - 10 - 120 = 382. Centring on x = 320 would give 185, but the box is
// moved to 86 to end 4 units inside the stage, and the arrow sits at 320 - 86 = 234.
// NoRoomAnywhereTakesTheRoomiestSide: 500 units above beat 220 on the right, and the box may then
// overflow to y = 500 - 10 - 600 = -110.
INSTANTIATE_TEST_SUITE_P(Anchors, CalloutPlacementTest,
                         testing::Values(PlacementCase{"TopLeftCornerBelow",
                                                       {16, 16, 48, 48},
                                                       {270, 120},
                                                       Callout::Side::Below,
                                                       {4, 74, 270, 120},
                                                       36},
                                         PlacementCase{"BottomLeftCornerAbove",
                                                       {16, 576, 48, 48},
                                                       {270, 120},
                                                       Callout::Side::Above,
                                                       {4, 446, 270, 120},
                                                       36},
                                         PlacementCase{"RightEdgeAboveShiftedIn",
                                                       {296, 512, 48, 48},
                                                       {270, 120},
                                                       Callout::Side::Above,
                                                       {86, 382, 270, 120},
                                                       234},
                                         PlacementCase{"CentredUnderAMiddleControl",
                                                       {150, 200, 60, 30},
                                                       {200, 100},
                                                       Callout::Side::Below,
                                                       {80, 240, 200, 100},
                                                       100},
                                         PlacementCase{"TallAnchorBeside",
                                                       {0, 100, 40, 440},
                                                       {270, 120},
                                                       Callout::Side::Right,
                                                       {50, 260, 270, 120},
                                                       60},
                                         PlacementCase{"NoRoomAnywhereTakesTheRoomiestSide",
                                                       {100, 500, 40, 40},
                                                       {300, 600},
                                                       Callout::Side::Above,
                                                       {4, -110, 300, 600},
                                                       116}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Callout, OwnsItsContentAndLeavesThePopUpsWhenClosed) {
    PopUpManager popUps{nullptr};
    QPointer<QObject> content = new QObject;
    QPointer<Callout> callout = new Callout(content, SomeView);
    QSignalSpy closed(callout.data(), &Callout::closed);
    callout->show(popUps);
    EXPECT_FALSE(popUps.data(popUps.index(0), PopUpManager::CentredRole).toBool());
    EXPECT_EQ(popUps.data(popUps.index(0), PopUpManager::OverlayRole).value<QColor>(),
              UiTheme::instance()->calloutOverlayColor());

    // The callout takes itself off the stack, and its content is destroyed along with it; neither
    // needs a separate delete.
    callout->close();
    runDeferredDeletes();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(popUps.count(), 0);
    EXPECT_TRUE(callout.isNull());
    EXPECT_TRUE(content.isNull());
}

struct DirectionCase {
    const char *name;
    const char16_t *text;
    const char16_t *shown;
};

class RightToLeftTest : public testing::TestWithParam<DirectionCase> {};

// Every paragraph opens with U+200F, so that one starting with digits or Latin is still laid
// out right to left.
TEST_P(RightToLeftTest, EveryParagraphOpensWithARightToLeftMark) {
    EXPECT_EQ(UiTheme::rightToLeft(QString::fromUtf16(GetParam().text)),
              QString::fromUtf16(GetParam().shown));
}

// In TwoParagraphs a mark goes at the start and another right after the line feed. Empty text
// still counts as one paragraph and becomes a lone mark.
INSTANTIATE_TEST_SUITE_P(Texts, RightToLeftTest,
                         testing::Values(DirectionCase{"Empty", u"", u"\u200F"},
                                         DirectionCase{"Persian", u"\u0635\u062F\u0627",
                                                       u"\u200F\u0635\u062F\u0627"},
                                         DirectionCase{"LatinFirst", u"MP3 \u0635\u062F\u0627",
                                                       u"\u200FMP3 \u0635\u062F\u0627"},
                                         DirectionCase{"TwoParagraphs", u"12\n\u0635\u062F\u0627",
                                                       u"\u200F12\n\u200F\u0635\u062F\u0627"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
