/*
 * Opens the app's pop-up panels, hints and controls in a real QML engine and window, then checks
 * their geometry, text, state and answers to touches. A shared fixture builds one window per test
 * with a `stage` item in it, and a test hands a controller object to the `PopUpManager` singleton,
 * finds the view made for it and reads that view's QML properties. Layout and state are mostly
 * checked first, because a run on the offscreen platform skips from the first step that needs
 * drawing or touches. Screenshots go to a folder under the build directory. Item positions are in
 * stage units while mouse events are in window pixels, so points are mapped to the scene before a
 * click.
 */
#include "AppText.h"
#include "Pelorin.h"
#include "core/Cache.h"
#include "core/Database.h"
#include "core/DisplayMetrics.h"
#include "core/SettingKeys.h"
#include "elements/Tutor.h"
#include "elements/dialogs/ChartPanel.h"
#include "elements/dialogs/ItemPanel.h"
#include "elements/dialogs/MessagePanel.h"
#include "elements/dialogs/NoInternetPanel.h"
#include "elements/dialogs/SettingsPanel.h"
#include "elements/dialogs/TimerPanel.h"
#include "elements/home/HomePage.h"
#include "elements/home/ItemTile.h"
#include "engine/assets/AssetManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/ui/Callout.h"
#include "engine/ui/LineBalance.h"
#include "engine/ui/PopUpManager.h"
#include "engine/ui/Toast.h"
#include "platform/FileStorage.h"
#include "support/EventLog.h"
#include "support/TestServices.h"
#include "support/TestStorage.h"
#include "support/ViewTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// A 1080 × 1920 phone of 480 dpi: a 360 × 640 stage drawn with the 3x textures, scaled three
// times.
constexpr QSize Phone(1080, 1920);

// What lies below the pop-ups: a plain screen with a touch counter, and a control in the
// bottom-left corner, where the player has its timer button.
const char BelowPopUps[] = R"(
        Rectangle {
            objectName: "screen"
            property int touches: 0
            anchors.fill: parent
            color: Display.insideColor
            MouseArea {
                anchors.fill: parent
                onClicked: parent.touches++
            }
        }
        Rectangle {
            objectName: "control"
            color: Display.mainColor
            radius: 24
            x: 16 / 3
            y: parent.height - 16 / 3 - 48
            width: 48
            height: 48
        }
)";

// The fixture beneath the suites here. Its static members are shared by the derived fixtures too,
// while services, engine and window are made anew for each test. Members are destroyed in reverse
// order of declaration, so the window goes before the engine and both go before the services; keep
// that order when adding a member.
class PanelViewTest : public testing::Test {
protected:
    // Runs once for each suite that derives from this fixture, not once per program. The textures
    // are therefore loaded again for every suite, while the function's static storage is built on
    // the first call only.
    static void SetUpTestSuite() {
        // The storage folder lasts as long as the program.
        static TestStorage storage;
        ASSERT_TRUE(AppText::loadFont());
        // The smart pointer gives up ownership because `assets` is a plain static pointer shared
        // by the suite's tests; `TearDownTestSuite` deletes it.
        assets = loadStageTextures(metrics.scaleFactor).release();
        ASSERT_NE(assets, nullptr);
        ASSERT_TRUE(assets->atlasNames().contains(u"asset"));
        AudioEngine::instance()->setNullOutput(true);
    }
    static void TearDownTestSuite() {
        delete assets;
        // The next suite reuses this same static, so it must not keep pointing at the deleted
        // textures if loading fails there.
        assets = nullptr;
    }

    // Builds the engine before the window, since the window's content is created by that engine. A
    // failed assertion here keeps the test body from running, so tests use `window` and `stage`
    // without checking them again.
    void SetUp() override {
        engine = makeViewEngine(assets, warnings, metrics);
        QString error;
        window = makeStageWindow(*engine, BelowPopUps, &error);
        ASSERT_NE(window, nullptr) << error.toStdString();
        stage = findItem(window->contentItem(), QStringLiteral("stage"));
        ASSERT_NE(stage, nullptr);
    }

    void TearDown() override {
        // Pop-ups have to go while the window and engine still exist, because `PopUpManager` is a
        // singleton and would otherwise carry them into the next test.
        PopUpManager::instance()->removeAllPopUps();
        closeStageWindow(window, engine, warnings);
    }

    // The view the layer made for `controller`.
    QQuickItem *viewOf(QObject *controller) const {
        // An item without a `controller` property yields a null pointer here, so `controller`
        // itself must not be null or an unrelated item would match. Items that have a `modal`
        // property are passed over even when they hold the same controller, which leaves the
        // panel's own view. The result is null when no view was made.
        for (QQuickItem *item : visualDescendants(stage)) {
            const QVariant shown = item->property("controller");
            if (shown.value<QObject *>() == controller && item->property("modal").isNull())
                return item;
        }
        return nullptr;
    }

    // Relies on the view existing as soon as `addPopUp` returns, as no events are processed in
    // between. The caller keeps ownership of `controller` and must check the result for null.
    QQuickItem *open(QObject *controller, const QUrl &view) {
        PopUpManager::instance()->addPopUp(controller, view);
        return viewOf(controller);
    }

    // Rendering needs a real scene graph: the xcb platform under Xvfb.
    bool canRender() const { return QGuiApplication::platformName() != u"offscreen"; }

    // Shows the window as a side effect, so tests that take a shot first can send touches
    // afterwards without showing it themselves. Failures are reported with EXPECT because ASSERT
    // needs a function returning void. Two shots with the same name overwrite each other, so
    // parameterised tests add their case name.
    QImage shoot(const QString &name) {
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QImage image = window->grabWindow();
        const QString folder = QStringLiteral(PELORIN_BINARY_DIR "/screenshots");
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
        return image;
    }

    // Gives an item's full rectangle in another item's coordinates. The target need not be the
    // stage: several tests pass the panel's view to measure inside the panel.
    static QRectF inStage(QQuickItem *item, QQuickItem *stageItem) {
        return item->mapRectToItem(stageItem, QRectF(0, 0, item->width(), item->height()));
    }

    // The screen size and density are fixed, so expected positions don't depend on the machine
    // running the tests. It comes before `services`, whose initialiser takes it.
    static inline const DisplayMetrics metrics = DisplayMetrics::compute(Phone, 480);
    static inline AssetManager *assets = nullptr;
    TestApplication services{metrics};
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    // Not owned: it points into the window's item tree and is valid only while the window lives.
    QQuickItem *stage = nullptr;
    // Handed to the engine in `SetUp` and to `closeStageWindow` in `TearDown`, so it has to
    // outlast the test body.
    QList<QQmlError> warnings;
};

// The first two flags are inputs to the panel; the three strings after them are the skin and icon
// names the view must then report. `name` ends up in both the test's name and its screenshot's
// file name.
struct MessageViewCase {
    const char *name;
    bool hasButton;
    bool helpStyle;
    const char *skin;
    const char *closeIcon;
    const char *closeDownSkin;
};

class MessagePanelViewTest : public PanelViewTest,
                             public testing::WithParamInterface<MessageViewCase> {};

// The layout checks come before the skip, so a run without a scene graph still verifies sizes,
// order, colours and skins and loses only the picture.
TEST_P(MessagePanelViewTest, LaysOutTitleBodyCloseAndAnswersRightToLeft) {
    const MessageViewCase &c = GetParam();
    MessagePanel panel(
        QStringLiteral("راهنما"),
        QStringLiteral(
            "اشیایی که چشمک می\u200cزنند را انتخاب کنید تا واکنش جذاب آن\u200cها را ببینید!"),
        c.hasButton, c.helpStyle);
    QQuickItem *view = open(&panel, MessagePanel::view());
    ASSERT_NE(view, nullptr);

    // The width is rounded to a whole stage unit, hence the exact comparison here, while the
    // centre below is allowed one unit of slack for that rounding.
    EXPECT_DOUBLE_EQ(view->width(), std::round(810 * metrics.positionRatioX));
    // Centred on the stage.
    const QRectF frame = inStage(view, stage);
    EXPECT_NEAR(frame.center().x(), metrics.stageWidth / 2.0, 1);
    EXPECT_NEAR(frame.center().y(), metrics.stageHeight / 2.0, 1);

    EXPECT_EQ(view->property("backgroundSkin").toString(), QLatin1String(c.skin));
    auto *close = findItem(view, QStringLiteral("closeButton"));
    ASSERT_NE(close, nullptr);
    EXPECT_NEAR(inStage(close, view).right(), view->width(), 0.5);
    EXPECT_EQ(close->property("iconName").toString(), QLatin1String(c.closeIcon));
    EXPECT_EQ(close->property("downSkin").toString(), QLatin1String(c.closeDownSkin));

    auto *body = findItem(view, QStringLiteral("body"));
    ASSERT_NE(body, nullptr);
    // The effective alignment is the one left after QML's mirroring. Reading plain
    // `horizontalAlignment` could miss a view whose text ends up on the wrong side.
    EXPECT_EQ(body->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignRight));
    // Title and body share one colour, chosen by the style: the help style uses the inside colour
    // and the question style the text colour.
    const QColor textColour = QColor::fromRgb(c.helpStyle ? Cache::insideColor : Cache::textColor);
    EXPECT_EQ(body->property("color").value<QColor>(), textColour);
    auto *title = findItem(view, QStringLiteral("dialogTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("color").value<QColor>(), textColour);

    auto *answers = findItem(view, QStringLiteral("answers"));
    ASSERT_NE(answers, nullptr);
    // The answers row exists in both cases and is merely hidden without buttons, so it must be
    // found first and then judged by its visibility.
    EXPECT_EQ(answers->isVisible(), c.hasButton);
    if (c.hasButton) {
        auto *no = findItem(answers, QStringLiteral("negativeButton"));
        auto *yes = findItem(answers, QStringLiteral("affirmativeButton"));
        ASSERT_TRUE(no && yes);
        // Right to left puts the affirmative answer on the right, with its edge 10 units in from
        // the panel's edge, and the negative one to its left.
        EXPECT_LT(inStage(no, view).left(), inStage(yes, view).left());
        EXPECT_NEAR(inStage(yes, view).right(), view->width() - 10, 0.5);
    }

    if (!canRender())
        GTEST_SKIP() << "no scene graph to draw with";
    const QImage shot = shoot(QStringLiteral("message_panel_") + QLatin1String(c.name));
    // The overlay dims the screen below; the panel's body is its own skin.
    const QColor corner = shot.pixelColor(5, 5);
    // The pixel lies near the window's top-left corner, outside the centred panel, so it shows the
    // screen through the overlay. Any lightness below pure white passes.
    EXPECT_LT(corner.lightness(), QColor(Qt::white).lightness());
}

// The two cases cross both flags: a question with buttons in the normal style, and a hint without
// buttons in the help style. The generator turns `name` into the test's suffix, so names must be
// unique and limited to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Styles, MessagePanelViewTest,
    testing::Values(MessageViewCase{"question", true, false, "bgskin", "close", "downskin"},
                    MessageViewCase{"hint", false, true, "helpskin", "closew", "downskinw"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PanelViewTest, MessagePanelButtonsSendTheirEvents) {
    if (!canRender())
        GTEST_SKIP() << "touches need a shown window";
    MessagePanel panel(QStringLiteral("عنوان"), QStringLiteral("متن"));
    // The log has to be attached before the clicks, as it records only what is sent from then on.
    // It merely records: nothing in this test removes the pop-up on a close event, so the same
    // view takes the next click.
    const EventLog events(panel, {Event(&Panel::close), Event(&MessagePanel::yesDoit)});
    QQuickItem *view = open(&panel, MessagePanel::view());
    ASSERT_NE(view, nullptr);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    for (const char *button : {"affirmativeButton", "negativeButton", "closeButton"}) {
        auto *item = findItem(view, QString::fromLatin1(button));
        ASSERT_NE(item, nullptr);
        // `mapToScene` includes the stage's scaling, so the result is already in window pixels,
        // which `mouseClick` expects.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    }
    // The order follows the loop above: the affirmative button sends `yesDoit`, while the negative
    // button and the header's close button both send `close`.
    EXPECT_EQ(events.types(),
              (QList{Event(&MessagePanel::yesDoit), Event(&Panel::close), Event(&Panel::close)}));
}

TEST_F(PanelViewTest, TheModalOverlayTakesTouchesMeantForTheScreenBelow) {
    if (!canRender())
        GTEST_SKIP() << "touches need a shown window";
    auto *screen = findItem(stage, QStringLiteral("screen"));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // A first click with no pop-up open proves that this point does reach the screen. Without it,
    // an unchanged count later could just mean that the click missed.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_EQ(screen->property("touches").toInt(), 1);

    MessagePanel panel(QStringLiteral("عنوان"), QStringLiteral("متن"));
    ASSERT_NE(open(&panel, MessagePanel::view()), nullptr);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(screen->property("touches").toInt(), 1);
    EXPECT_EQ(PopUpManager::instance()->topmost(), &panel); // a touch outside closes nothing
}

TEST_F(PanelViewTest, SettingsPanelOpensOnTheFlagsChangesNothingAndStoresAMove) {
    // Turning sound off makes the two flags differ, so a view that ignored them and showed both
    // switches alike would fail on one row.
    services.settings.setSound(false);
    // The stored values are read after the change above and before the panel opens, so any write
    // made by the switches while they take their initial state shows up as a difference below.
    const auto storedSound = services.db.settingValue(QLatin1String(SettingKey::Sound));
    const auto storedRepeat = services.db.settingValue(QLatin1String(SettingKey::Repeat));
    SettingsPanel panel(services.settings, services.utility.getVersionLabel());
    QQuickItem *view = open(&panel, SettingsPanel::view());
    ASSERT_NE(view, nullptr);

    auto *soundRow = findItem(view, QStringLiteral("soundRow"));
    auto *repeatRow = findItem(view, QStringLiteral("repeatRow"));
    ASSERT_TRUE(soundRow && repeatRow);
    EXPECT_FALSE(soundRow->property("checked").toBool());
    EXPECT_TRUE(repeatRow->property("checked").toBool());
    // A switch that announced its default state while loading would flip these flags, so both the
    // live settings and the stored values are compared after opening.
    EXPECT_FALSE(services.settings.sound());
    EXPECT_TRUE(services.settings.repeat());
    EXPECT_EQ(services.db.settingValue(QLatin1String(SettingKey::Sound)), storedSound);
    EXPECT_EQ(services.db.settingValue(QLatin1String(SettingKey::Repeat)), storedRepeat);

    auto *version = findItem(view, QStringLiteral("versionRow"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignRight));

    if (!canRender())
        GTEST_SKIP() << "no scene graph to draw with";
    // This also shows the window, which the click on the switch below depends on.
    shoot(QStringLiteral("settings_panel"));

    // The user turns sound on by touching its switch.
    QQuickItem *toggle = nullptr;
    // The switch has no object name of its own to search for, so it is recognised among the row's
    // direct children by its `checkable` property.
    for (QQuickItem *item : soundRow->childItems()) {
        if (item->property("checkable").toBool())
            toggle = item;
    }
    ASSERT_NE(toggle, nullptr);
    const QPointF centre = toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    // One touch has to reach three places: the live flag, the stored text and the audio engine's
    // volume.
    EXPECT_TRUE(services.settings.sound());
    EXPECT_EQ(services.db.settingValue(QLatin1String(SettingKey::Sound)), u"true");
    EXPECT_EQ(AudioEngine::instance()->volume(), 1.0);
}

// The switches follow a change made elsewhere (the player's settings dialog, say) at once.
TEST_F(PanelViewTest, SettingsPanelSwitchesFollowAChangeTheyDidNotMake) {
    SettingsPanel panel(services.settings, services.utility.getVersionLabel());
    QQuickItem *view = open(&panel, SettingsPanel::view());
    ASSERT_NE(view, nullptr);
    auto *soundRow = findItem(view, QStringLiteral("soundRow"));
    auto *repeatRow = findItem(view, QStringLiteral("repeatRow"));
    ASSERT_TRUE(soundRow && repeatRow);
    // Both flags must start on, otherwise turning them off below would change nothing and the test
    // would prove nothing.
    ASSERT_TRUE(soundRow->property("checked").toBool());
    ASSERT_TRUE(repeatRow->property("checked").toBool());

    // This second panel never gets a view. Its change can reach the first panel's switches only
    // through the settings object the two share.
    SettingsPanel other(services.settings, services.utility.getVersionLabel());
    other.setSound(false);
    EXPECT_FALSE(soundRow->property("checked").toBool());
    // Here the change skips panels altogether and goes straight to the settings. Sound is then
    // turned back on to cover the other direction.
    services.settings.setRepeat(false);
    EXPECT_FALSE(repeatRow->property("checked").toBool());
    services.settings.setSound(true);
    EXPECT_TRUE(soundRow->property("checked").toBool());
}

TEST_F(PanelViewTest, TimerPanelOpensAtZeroAndConfirmsTheIndexes) {
    TimerPanel panel;
    // Only the hour is set; the minute is expected to be zero by itself.
    panel.setHourIndex(0);
    const EventLog answers(panel, {Event(&TimerPanel::yesDoit)});
    QQuickItem *view = open(&panel, TimerPanel::view());
    ASSERT_NE(view, nullptr);
    auto *hours = findItem(view, QStringLiteral("hourColumn"));
    auto *minutes = findItem(view, QStringLiteral("minuteColumn"));
    ASSERT_TRUE(hours && minutes);
    // Hours on the left, minutes on the right.
    EXPECT_LT(inStage(hours, view).left(), inStage(minutes, view).left());
    EXPECT_EQ(panel.hourIndex(), 0);
    EXPECT_EQ(panel.minuteIndex(), 0);

    if (!canRender())
        GTEST_SKIP() << "no scene graph to draw with";
    shoot(QStringLiteral("timer_panel"));
    QQuickItem *confirm = nullptr;
    // The confirm button sits among the minute column's direct children and is recognised by its
    // icon name.
    for (QQuickItem *item : minutes->childItems()) {
        if (item->property("iconName").toString() == u"yes")
            confirm = item;
    }
    ASSERT_NE(confirm, nullptr);
    const QPointF centre =
        confirm->mapToScene(QPointF(confirm->width() / 2, confirm->height() / 2));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    // Asserting the count first matters, because `front()` on an empty log would be undefined. The
    // arguments are the hour index and then the minute index.
    ASSERT_EQ(answers.events().size(), 1u);
    EXPECT_EQ(answers.events().front().args, (QVariantList{0, 0}));
}

// One tap on one spinner. `column` is the object name to look for; `hour` and `minute` are the
// indexes the panel must report afterwards.
struct SpinnerTapCase {
    const char *name;
    const char *column;
    // Rows from the selection's: 1 below it, -1 above it.
    int rows;
    int hour;
    int minute;
};

class TimerTapTest : public PanelViewTest, public testing::WithParamInterface<SpinnerTapCase> {};

// A tap on a neighbouring value selects it, as a drag onto the selection does; the lists wrap,
// so the value above 00 is the last one.
TEST_P(TimerTapTest, ATapOnANeighbouringValueSelectsIt) {
    if (!canRender())
        GTEST_SKIP() << "touches need a shown window";
    TimerPanel panel;
    QQuickItem *view = open(&panel, TimerPanel::view());
    ASSERT_NE(view, nullptr);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QQuickItem *column = findItem(view, QString::fromLatin1(GetParam().column));
    ASSERT_NE(column, nullptr);
    QQuickItem *list = nullptr;
    // The spinner is the child that has a `visibleItemCount` property, whatever its value, which
    // tells it apart from the column's other children.
    for (QQuickItem *item : column->childItems()) {
        if (item->property("visibleItemCount").isValid())
            list = item;
    }
    ASSERT_NE(list, nullptr);
    // The list shows a fixed number of rows over its height, so one row is the height divided by
    // that number.
    const double rowHeight = list->height() / list->property("visibleItemCount").toInt();
    // The selection's row is in the middle. For `HourAbove`, rows is -1, so the tap lands one row
    // above it, where the list has wrapped from 0 to 23.
    const QPointF centre = list->mapToScene(
        QPointF(list->width() / 2, list->height() / 2 + GetParam().rows * rowHeight));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    // The selection may change only once the list has moved, so the indexes are polled. Both are
    // compared, which also proves that the untouched column stayed at 0.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return panel.hourIndex() == GetParam().hour && panel.minuteIndex() == GetParam().minute;
    }));
    // It comes to rest in the selection's row, and a tap there keeps it.
    const int selected = list->property("currentIndex").toInt();
    // The index can change before the movement ends. Waiting until the selected row's centre is
    // within half a unit of the list's centre keeps the next tap from hitting a row still on its
    // way.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QQuickItem *row : visualDescendants(list)) {
            // Requiring `modelData` singles out the delegates. An item with no `index` property
            // would read as index 0 and could be mistaken for the first row.
            if (row->property("modelData").isValid() && row->property("index").toInt() == selected)
                return std::abs(row->mapToItem(list, QPointF(0, row->height() / 2)).y() -
                                list->height() / 2) < 0.5;
        }
        return false;
    }));
    QTest::mouseClick(window.get(), Qt::LeftButton, {},
                      list->mapToScene(QPointF(list->width() / 2, list->height() / 2)).toPoint());
    EXPECT_EQ(panel.hourIndex(), GetParam().hour);
    EXPECT_EQ(panel.minuteIndex(), GetParam().minute);
    shoot(QStringLiteral("timer_tap_") + QLatin1String(GetParam().name));

    // Dragging still turns the list: a row up selects the next value.
    const QPointF start = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
    const QPointF rowUp =
        list->mapToScene(QPointF(list->width() / 2, list->height() / 2 - rowHeight));
    QTest::mousePress(window.get(), Qt::LeftButton, {}, start.toPoint());
    // The way is split into ten moves, 16 ms apart, so that the list sees a finger travelling and
    // not a single jump.
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(window.get(), (start + (rowUp - start) * step / 10).toPoint(), 16);
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, rowUp.toPoint(), 16);
    const int count = list->property("count").toInt();
    // The modulo covers the wrap: after `HourAbove` the selection is 23, and with 24 values the
    // next one is (23 + 1) % 24 = 0.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return list->property("currentIndex").toInt() == (selected + 1) % count; }));
}

// Each column is tapped once below and once above its selection. The taps above start from 0 and
// so test the wrap, to 23 for hours and 59 for minutes.
INSTANTIATE_TEST_SUITE_P(Rows, TimerTapTest,
                         testing::Values(SpinnerTapCase{"HourBelow", "hourColumn", 1, 1, 0},
                                         SpinnerTapCase{"HourAbove", "hourColumn", -1, 23, 0},
                                         SpinnerTapCase{"MinuteBelow", "minuteColumn", 1, 0, 1},
                                         SpinnerTapCase{"MinuteAbove", "minuteColumn", -1, 0, 59}),
                         [](const auto &info) { return std::string(info.param.name); });

// The blocking notice's retry, touched, dims its button and says it tries; the notice shown
// after a failed retry says so, with the button back. The message keeps two even lines.
TEST_F(PanelViewTest, TheBlockingNoticeShowsItsRetryTryingAndFailed) {
    NoInternetPanel trying(false, services.db, services.api);
    QQuickItem *view = open(&trying, NoInternetPanel::view());
    ASSERT_NE(view, nullptr);
    auto *button = findItem(view, QStringLiteral("retryButton"));
    auto *status = findItem(view, QStringLiteral("retryStatus"));
    auto *message = findItem(view, QStringLiteral("message"));
    ASSERT_TRUE(button && status && message);
    EXPECT_FALSE(status->isVisible());
    EXPECT_TRUE(button->isEnabled());
    // Two lines of about the same length, not a full one and a stray word.
    EXPECT_EQ(message->property("lineCount").toInt(), 2);
    const QString text = message->property("text").toString();
    const QFont font = message->property("font").value<QFont>();
    // The same text and font are measured again outside the view, to tie the view's line count to
    // the helper used in the next check.
    EXPECT_EQ(LineBalance::lineCount(text, font, message->width()), 2);
    // Narrowing by a tenth must force a third line, which happens only if both lines are nearly
    // full. Lines of 95 and 90 in a width of 100 need 185, more than the 180 that two lines of 90
    // offer; a full line plus a stray word of 10 would still fit in two.
    EXPECT_EQ(LineBalance::lineCount(text, font, message->width() * 0.9), 3);
    if (!canRender())
        GTEST_SKIP() << "touches need a shown window";
    shoot(QStringLiteral("nointernet_offered"));
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    // The state is read right after the click, without waiting, so the panel has to enter `Trying`
    // while it handles the touch.
    EXPECT_EQ(trying.retry(), NoInternetPanel::Retry::Trying);
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->property("label").toString(), trying.retryStatus());
    EXPECT_FALSE(button->isEnabled());
    shoot(QStringLiteral("nointernet_trying"));
    // The first notice is taken down before the second goes up. The item pointers found in its
    // view must not be used after this, which is why they are looked up again below.
    PopUpManager::instance()->removePopUp(&trying);

    NoInternetPanel failed(false, services.db, services.api);
    // Called before the view exists, so the view must pick up the failed state when it is created
    // and not rely on a later change signal.
    failed.showRetryFailed();
    view = open(&failed, NoInternetPanel::view());
    ASSERT_NE(view, nullptr);
    status = findItem(view, QStringLiteral("retryStatus"));
    button = findItem(view, QStringLiteral("retryButton"));
    ASSERT_TRUE(status && button);
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->property("label").toString(), failed.retryStatus());
    EXPECT_TRUE(button->isEnabled());
    shoot(QStringLiteral("nointernet_failed"));
}

// The close buttons of a dialog's header and of the chart panel, at the stage's corner, answer
// a finger up to the edges of a 9 mm square around their drawing on the stage, and not beyond.
TEST_F(PanelViewTest, CloseButtonsAnswerAFingerUpToTheEdgesOfTheirTouchAreas) {
    if (!canRender())
        GTEST_SKIP() << "touches need a shown window";
    // The chart panel is built from this database record, so the chart has to be added before its
    // panel is constructed.
    ASSERT_TRUE(services.db.addChart(QStringLiteral("c"), QStringLiteral("قصه‌ها"), {}));
    MessagePanel message(QStringLiteral("عنوان"), QStringLiteral("متن"));
    ChartPanel chart(QStringLiteral("c"), services.db, services.analytics, services.config,
                     metrics.scaleFactor);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // In window pixels, as are the rectangles mapped to the scene below, so they can be compared
    // directly.
    const QRectF windowRect(QPointF(0, 0), window->size());
    // At 25.4 mm to the inch and 480 dots per inch this is about 170.08 pixels. The size checks
    // below allow 0.01 less for floating-point error.
    const double nineMillimetres = 9 / 25.4 * 480;
    for (const std::pair<QObject *, QUrl> &dialog :
         {std::pair<QObject *, QUrl>{&message, MessagePanel::view()},
          {&chart, ChartPanel::view()}}) {
        QQuickItem *view = open(dialog.first, dialog.second);
        ASSERT_NE(view, nullptr);
        QQuickItem *close = findItem(view, QStringLiteral("closeButton"));
        ASSERT_NE(close, nullptr);
        const QRectF drawing = close->mapRectToScene(close->boundingRect());
        // The `touchArea` property is in the button's own coordinates and may be larger than its
        // drawing, so both rectangles are mapped to the scene separately.
        const QRectF area = close->mapRectToScene(close->property("touchArea").toRectF());
        SCOPED_TRACE(dialog.second.toString().toStdString());
        EXPECT_TRUE(area.contains(drawing));
        // Part of a touch area lying off the window could not be reached by a finger, which
        // matters for a button at the stage's corner.
        EXPECT_TRUE(windowRect.contains(area));
        EXPECT_GE(area.width(), nineMillimetres - 0.01);
        EXPECT_GE(area.height(), nineMillimetres - 0.01);
        // Each pair holds one point just within an edge of the area and its partner just past it,
        // so an area that is too small or too large fails on one of the two.
        for (const auto &[inside, outside] : edgePoints(area, 1)) {
            for (const auto &[point, pressed] : {std::pair{inside, true}, {outside, false}}) {
                // Where the area touches the window's edge, the partner point falls off the window
                // and no touch can be made there.
                if (!windowRect.contains(point))
                    continue;
                QTest::mousePress(window.get(), Qt::LeftButton, {}, point.toPoint());
                // Read while the mouse button is still down, because `pressed` falls back once the
                // touch ends.
                EXPECT_EQ(close->property("pressed").toBool(), pressed)
                    << point.x() << "," << point.y();
                // Let go elsewhere: nothing closes.
                QTest::mouseMove(window.get(), drawing.center().toPoint() + QPoint(0, 400));
                QTest::mouseRelease(window.get(), Qt::LeftButton, {},
                                    drawing.center().toPoint() + QPoint(0, 400));
            }
        }
        // The message panel has to go before the chart panel is tried, so each dialog is tested
        // with no other pop-up open.
        PopUpManager::instance()->removePopUp(dialog.first);
    }
}

TEST_F(PanelViewTest, AHintCalloutPointsAtItsControlFromTheSideWithRoom) {
    QQuickItem *controlItem = findItem(stage, QStringLiteral("control"));
    ASSERT_NE(controlItem, nullptr);
    // With a 640-unit stage the control spans about 586.67 to 634.67 from top to bottom and 5.33
    // to 53.33 from left to right. Only 5.33 units remain under it, so the callout has to go
    // above.
    const QRectF control = inStage(controlItem, stage);
    QPointer<Callout> callout = services.tutor.showOnce(
        QStringLiteral("timer"), QStringLiteral("راهنما"),
        QStringLiteral(
            "با تایمر می\u200cتوانید به صورت خودکار بعد از مدت مشخصی پخش را متوقف کنید!"),
        controlItem);
    ASSERT_FALSE(callout.isNull());
    QQuickItem *view = viewOf(callout);
    ASSERT_NE(view, nullptr);
    // Gives queued events a turn before the callout's side and position are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(callout->side(), Callout::Side::Above);
    const QRectF box = inStage(view, stage);
    // The box ends one arrow's length above the control, so the arrow fills the gap and its tip
    // touches the control's top edge.
    EXPECT_NEAR(box.bottom() + callout->arrowSize(), control.top(), 0.5);
    EXPECT_GE(box.left(), 0);
    EXPECT_DOUBLE_EQ(box.width(), std::round(810 * metrics.positionRatioX));
    // The arrow's offset is counted from the box's left edge. The box is far wider than the
    // control and is kept on the stage, so the arrow has to slide along it to stay over the
    // control.
    const double arrowTip = box.left() + callout->arrowOffset();
    EXPECT_GE(arrowTip, control.left());
    EXPECT_LE(arrowTip, control.right());

    // The hint's own frame is the box: no skin behind it, the arrow in its purple, a darker
    // overlay than a dialog's.
    const QList<QQuickItem *> parts = view->childItems();
    // The skin is recognised by its `skin` property among the view's direct children. It must
    // exist and yet be hidden, so a missing item fails differently from a visible one.
    const auto skin = std::find_if(parts.begin(), parts.end(), [](QQuickItem *part) {
        return part->property("skin").isValid();
    });
    ASSERT_NE(skin, parts.end());
    EXPECT_FALSE((*skin)->isVisible());
    QQuickItem *arrow = findItem(view, QStringLiteral("calloutArrow"));
    ASSERT_NE(arrow, nullptr);
    ASSERT_EQ(arrow->childItems().size(), 1);
    EXPECT_EQ(arrow->childItems().front()->property("color").value<QColor>(),
              QColor::fromRgb(Cache::mainColor));
    PopUpManager *popUps = PopUpManager::instance();
    // The manager is also the list model behind the pop-up layer, and its last row is the pop-up
    // added most recently. The expected overlay is black at an alpha of 128 out of 255, about half
    // opaque.
    EXPECT_EQ(
        popUps->data(popUps->index(popUps->count() - 1), PopUpManager::OverlayRole).value<QColor>(),
        QColor(0, 0, 0, 128));

    if (!canRender())
        GTEST_SKIP() << "no scene graph to draw with";
    shoot(QStringLiteral("hint_callout"));
}

TEST_F(PanelViewTest, AToastIsCentredOnTheStage) {
    auto *toast = new Toast(QStringLiteral("از ثبت نظر شما سپاسگزاریم"));
    // The toast is not opened through `open`: it is given the manager and adds itself, so its view
    // is looked up separately.
    toast->show(*PopUpManager::instance());
    QQuickItem *view = viewOf(toast);
    ASSERT_NE(view, nullptr);
    const QRectF box = inStage(view, stage);
    // Only the horizontal centre is checked, so the toast's height on the stage is free to change.
    EXPECT_NEAR(box.center().x(), metrics.stageWidth / 2.0, 1);
    EXPECT_NEAR(box.height(), 72 * metrics.positionRatioX, 0.01);
    if (!canRender())
        GTEST_SKIP() << "no scene graph to draw with";
    shoot(QStringLiteral("toast"));
}

// A description of `length` characters: Persian words, or Persian mixed with Latin words and
// digits, with a paragraph break every few sentences.
QString descriptionOf(int length, bool mixed) {
    const QStringList persian{QStringLiteral("قصه\u200cی"), QStringLiteral("خرگوش"),
                              QStringLiteral("کوچولو"),     QStringLiteral("در"),
                              QStringLiteral("جنگل"),       QStringLiteral("سبز،"),
                              QStringLiteral("با"),         QStringLiteral("دوستانش.")};
    const QStringList latin{QStringLiteral("Pelorin"), QStringLiteral("MP3"),
                            QStringLiteral("2027"), QStringLiteral("v1.2.3")};
    QString text;
    // Runs until the text is long enough, so a length of 0 skips the loop and gives an empty
    // string. Length counts UTF-16 units, including the zero-width non-joiners inside words.
    for (int word = 0; text.size() < length; ++word) {
        // No separator goes before the first word. A line break replaces the space before words
        // 40, 80 and so on, which is after five rounds of the eight Persian words.
        if (!text.isEmpty())
            text += word % 40 == 0 ? QStringLiteral("\n") : QStringLiteral(" ");
        // In mixed text every third word is Latin, starting with word 1. Words 1, 4, 7 and 10 take
        // entries 0 to 3 of the Latin list, and word 13 starts again at 0.
        text += mixed && word % 3 == 1 ? latin[word / 3 % latin.size()]
                                       : persian[word % persian.size()];
    }
    // The loop may overshoot, so the text is cut to the exact length, possibly in the middle of a
    // word.
    return text.left(length);
}

// `length` and `mixed` are passed to `descriptionOf`, both to store the text and later to rebuild
// it for comparison, so that function has to give the same text each time.
struct DescriptionCase {
    const char *name;
    int length;
    bool mixed;
    // Longer than the panel has room for: it scrolls.
    bool scrolls;
};

// Stores one item with the case's description and a picture before the panel is built, because the
// panel reads the item by its id from the same database.
class ItemPanelViewTest : public PanelViewTest,
                          public testing::WithParamInterface<DescriptionCase> {
protected:
    void SetUp() override {
        PanelViewTest::SetUp();
        // No hint over the panel to take the touches.
        services.settings.disableTutor(QStringLiteral("play"));
        // The item and its details are two records joined by the id "7"; the panel in the test is
        // opened with that id.
        ASSERT_TRUE(services.db.addItem(QStringLiteral("7"), QStringLiteral("خرگوش کوچولو"), 0,
                                        QStringLiteral("story"), QStringLiteral("free"), 0, 0,
                                        QStringLiteral("download"), 0));
        ASSERT_TRUE(services.db.addItemInfo(
            QStringLiteral("7"), descriptionOf(GetParam().length, GetParam().mixed),
            QStringLiteral("استودیو پلورین"), 0, 1, 0, {}, QStringLiteral("a|b"), 0));
        // The item's thumbnail, stored as a seen picture is.
        QImage picture(288, 512, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixelColor(x, y, QColor::fromHsv(y * 300 / picture.height(), 120, 230));
        }
        // The path depends on the scale factor, so it has to be built with the same one the panel
        // is given, or the panel would look for another file.
        const QString path = FileStorage::storagePath(
            ItemTile::thumbnailPath(QStringLiteral("7"), metrics.scaleFactor));
        // Saving an image doesn't create missing folders, so the thumbnail's folder is made first.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        // The format is named outright, so it doesn't depend on the file name's ending.
        ASSERT_TRUE(picture.save(path, "JPG"));
    }
};

// Whatever the description's length, the frame stays within the panel's greatest height and
// the play button within the frame and the stage; a description too long for its room scrolls
// to its end under a finger.
TEST_P(ItemPanelViewTest, KeepsThePlayButtonInTheFrameAndScrollsALongDescription) {
    ItemPanel panel(QStringLiteral("7"), services.db, services.api, services.tutor,
                    services.analytics, services.config, metrics.scaleFactor);
    // Attached before any touch, so the count at the end covers the scrolling strokes as well as
    // the final click.
    QSignalSpy played(&panel, &ItemPanel::itemPlay);
    QQuickItem *view = open(&panel, ItemPanel::view());
    ASSERT_NE(view, nullptr);
    auto *play = findItem(view, QStringLiteral("playButton"));
    auto *scroller = findItem(view, QStringLiteral("descriptionView"));
    auto *description = findItem(view, QStringLiteral("description"));
    auto *bar = findItem(view, QStringLiteral("descriptionScrollBar"));
    ASSERT_TRUE(play && scroller && description && bar);

    const QRectF frame = inStage(view, stage);
    EXPECT_LE(frame.height(), std::round(1440 * metrics.positionRatioY));
    EXPECT_GE(frame.top(), 0);
    EXPECT_LE(frame.bottom(), metrics.stageHeight);
    // Compares with the frame as measured when the panel opened, not with its current one. After
    // the switch to download mode, the items must therefore still fit the original frame. Half a
    // unit of slack absorbs rounding, and an item of zero height counts as not shown.
    const auto withinFrame = [&](QQuickItem *item) {
        const QRectF box = inStage(item, stage);
        return item->isVisible() && box.height() > 0 && box.top() >= frame.top() - 0.5 &&
               box.bottom() <= frame.bottom() + 0.5 && box.left() >= frame.left() - 0.5 &&
               box.right() <= frame.right() + 0.5;
    };
    EXPECT_TRUE(withinFrame(play));
    EXPECT_LT(inStage(scroller, stage).bottom(), inStage(play, stage).top());
    // Every line is there to be read: the scrolled content is the whole text.
    EXPECT_EQ(description->property("text").toString().remove(QChar(0x200F)),
              descriptionOf(GetParam().length, GetParam().mixed));
    EXPECT_DOUBLE_EQ(scroller->property("contentHeight").toDouble(),
                     description->property("implicitHeight").toDouble());
    EXPECT_EQ(scroller->property("interactive").toBool(), GetParam().scrolls);
    EXPECT_EQ(bar->isVisible(), GetParam().scrolls);
    // A text that fits gets a view exactly as tall as itself, with neither cut lines nor empty
    // space under it.
    if (!GetParam().scrolls) {
        EXPECT_DOUBLE_EQ(scroller->height(), description->property("implicitHeight").toDouble());
    }

    // Download mode shows a progress bar and a hint, which must fit the panel's limits too. It is
    // left again before the touches, because the play button is clicked at the end.
    panel.gotoDownloadMode();
    auto *progress = findItem(view, QStringLiteral("progressBar"));
    auto *waiting = findItem(view, QStringLiteral("downloadHint"));
    ASSERT_TRUE(progress && waiting);
    EXPECT_TRUE(withinFrame(progress));
    EXPECT_TRUE(withinFrame(waiting));
    EXPECT_LE(inStage(view, stage).height(), std::round(1440 * metrics.positionRatioY));
    panel.exitDownloadMode();

    if (!canRender())
        GTEST_SKIP() << "no scene graph to draw with";
    shoot(QStringLiteral("item_panel_") + QLatin1String(GetParam().name));
    if (GetParam().scrolls) {
        const QRectF box = inStage(scroller, stage);
        // Window pixels per stage unit, here 1080 / 360 = 3. The helper below takes a height in
        // stage units and keeps to the middle of the text's width.
        const double scale = window->width() / double(metrics.stageWidth);
        const auto at = [&](double y) {
            return QPointF(box.center().x() * scale, y * scale).toPoint();
        };

        // The furthest the text can scroll: its full height less the part that is visible.
        const double maxY = scroller->property("contentHeight").toDouble() - scroller->height();
        // Each stroke pulls the text up by nearly the height of its view. The limit of 40 strokes
        // ends the loop if the text doesn't move, and the check after it then reports the failure.
        for (int stroke = 0; stroke < 40 && scroller->property("contentY").toDouble() < maxY - 1;
             ++stroke) {
            QTest::mousePress(window.get(), Qt::LeftButton, {}, at(box.bottom() - 5));
            // Moves of 10 units at 16 ms each imitate a finger's steady drag, starting and ending
            // 5 units inside the view so that the touch stays on the text.
            for (double y = box.bottom() - 15; y > box.top() + 5; y -= 10)
                QTest::mouseMove(window.get(), at(y), 16);
            QTest::mouseRelease(window.get(), Qt::LeftButton, {}, at(box.top() + 5), 16);
        }
        EXPECT_NEAR(scroller->property("contentY").toDouble(), maxY, 1);
        EXPECT_TRUE(withinFrame(play));
        shoot(QStringLiteral("item_panel_") + QLatin1String(GetParam().name) +
              QStringLiteral("_end"));
    }
    const QPointF centre = play->mapToScene(QPointF(play->width() / 2, play->height() / 2));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    // Exactly one signal: the click has to play the item, and the strokes before it must not have
    // done so.
    EXPECT_EQ(played.count(), 1);
}

// Covers an empty text, one that fits and lengths that overflow, the long ones both in pure
// Persian and in mixed scripts, whose line breaks and heights can differ.
INSTANTIATE_TEST_SUITE_P(Descriptions, ItemPanelViewTest,
                         testing::Values(DescriptionCase{"Empty", 0, false, false},
                                         DescriptionCase{"OneLine", 30, false, false},
                                         DescriptionCase{"Persian300", 300, false, true},
                                         DescriptionCase{"Persian3000", 3000, false, true},
                                         DescriptionCase{"Mixed300", 300, true, true},
                                         DescriptionCase{"Mixed3000", 3000, true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// `elided` is the expected outcome for both labels, so a name has to be clearly short or clearly
// long in both places.
struct ChartNameCase {
    const char *name;
    const char *chartName;
    bool elided;
};

class ChartNameViewTest : public PanelViewTest,
                          public testing::WithParamInterface<ChartNameCase> {};

// The home page's title bar keeps a long chart name off "همه" and the chart panel's header off
// its close button; both end it in the same ellipsis, and a short name stays whole.
TEST_P(ChartNameViewTest, ALongChartNameEndsInTheSameEllipsisOnTheTitleBarAndThePanel) {
    const QString name = QString::fromUtf8(GetParam().chartName);
    ASSERT_TRUE(services.db.addChart(QStringLiteral("c"), name, QStringLiteral("1;2")));
    // Declared before the title bar's object, so it is destroyed after it; the bar holds this page
    // as its controller.
    HomePage page(services.db, services.installer, services.tutor, services.settings,
                  services.config, *assets, metrics.scaleFactor);
    // The title bar is loaded by itself, without the rest of the home page's view.
    QQmlComponent component(engine.get(), QUrl(QStringLiteral("qrc:/Pelorin/home/TitleBar.qml")));
    // The values are set while the object is being created, so its bindings see the controller and
    // the title from the start.
    std::unique_ptr<QObject> object(component.createWithInitialProperties(
        {{QStringLiteral("controller"), QVariant::fromValue(&page)},
         {QStringLiteral("chartid"), QStringLiteral("c")},
         {QStringLiteral("title"), name}}));
    auto *bar = qobject_cast<QQuickItem *>(object.get());
    // The cast gives null both when creation failed and when the root is not an item; the
    // component's error text then explains the failure.
    ASSERT_NE(bar, nullptr) << component.errorString().toStdString();
    // This makes the bar visible in the window but leaves ownership with the smart pointer, which
    // deletes it at the end of the test.
    bar->setParentItem(stage);
    bar->setX(15);
    bar->setY(100);
    auto *showAll = findItem(bar, QStringLiteral("showAllButton"));
    auto *title = findItem(bar, QStringLiteral("titleButton"));
    auto *barLabel = findItem(bar, QStringLiteral("titleLabel"));
    ASSERT_TRUE(showAll && title && barLabel);
    EXPECT_NEAR(inStage(title, stage).right(), inStage(bar, stage).right(), 0.5);
    EXPECT_GE(inStage(title, stage).left(), inStage(showAll, stage).right());
    // The drawn text must not be wider than its label, which would catch a name that spills out
    // instead of being shortened.
    EXPECT_LE(barLabel->property("contentWidth").toDouble(), barLabel->width() + 0.5);
    EXPECT_EQ(barLabel->property("truncated").toBool(), GetParam().elided);
    if (canRender())
        shoot(QStringLiteral("title_bar_") + QLatin1String(GetParam().name));

    ChartPanel panel(QStringLiteral("c"), services.db, services.analytics, services.config,
                     metrics.scaleFactor);
    QQuickItem *view = open(&panel, ChartPanel::view());
    ASSERT_NE(view, nullptr);
    auto *panelLabel = findItem(view, QStringLiteral("dialogTitle"));
    auto *close = findItem(view, QStringLiteral("closeButton"));
    ASSERT_TRUE(panelLabel && close);
    EXPECT_LE(inStage(panelLabel, stage).right(), inStage(close, stage).left() + 0.5);
    EXPECT_EQ(panelLabel->property("truncated").toBool(), GetParam().elided);
    // The two labels are compared with each other and not with fixed values, so a change of style
    // has to be made in both places to pass.
    for (const char *property : {"elide", "wrapMode", "font"})
        EXPECT_EQ(panelLabel->property(property), barLabel->property(property)) << property;
    if (!canRender())
        GTEST_SKIP() << "no scene graph to draw with";
    shoot(QStringLiteral("chart_panel_title_") + QLatin1String(GetParam().name));
}

// The long names include one with Latin words and digits inside Persian, where shortening has to
// cope with text running in both directions.
INSTANTIATE_TEST_SUITE_P(
    Names, ChartNameViewTest,
    testing::Values(
        ChartNameCase{"Short", "قصه‌ها", false},
        ChartNameCase{
            "Long",
            "قصه‌های شب برای کوچولوهایی که دیر می‌خوابند و "
            "صبح "
            "زود "
            "بیدار "
            "می‌شوند",
            true},
        ChartNameCase{
            "Mixed",
            "ترانه‌های MP3 سال 2027 برای بچه‌ها، Pelorin Kids Top 100 "
            "و بیشتر",
            true}),
    [](const auto &info) { return std::string(info.param.name); });

// `qml` is the body of a small document; the test puts the imports in front of it.
struct ControlCase {
    const char *name;
    const char *qml;
};

class ControlViewTest : public PanelViewTest, public testing::WithParamInterface<ControlCase> {};

// The body only checks that the control loads and has a size. Messages from the engine gather in
// the fixture's `warnings`, which `TearDown` passes on with the window.
TEST_P(ControlViewTest, LoadsWithoutQmlWarnings) {
    QQmlComponent component(engine.get());
    // The source comes from memory. The URL is not read; it names the document in error messages
    // and serves as the base for relative addresses.
    component.setData(QByteArray("import QtQuick\nimport Pelorin\nimport Pelorin.Engine\n") +
                          GetParam().qml,
                      QUrl(QStringLiteral("qrc:/tests/Control.qml")));
    std::unique_ptr<QObject> control(component.create());
    ASSERT_NE(control, nullptr) << component.errorString().toStdString();
    auto *item = qobject_cast<QQuickItem *>(control.get());
    ASSERT_NE(item, nullptr);
    item->setParentItem(stage);
    // Several snippets give no width or no height, so for those the size has to come from the
    // control itself.
    EXPECT_GT(item->width(), 0);
    EXPECT_GT(item->height(), 0);
}

// A new control is covered by adding a line here. A snippet needs only the properties that let its
// control show something.
INSTANTIATE_TEST_SUITE_P(
    Controls, ControlViewTest,
    testing::Values(
        ControlCase{"NineSlice", "NineSlice { width: 100; height: 30; skin: \"bgskinp\"; centre: "
                                 "Qt.rect(16, 4, 8, 2) }"},
        ControlCase{"UiLabel", "UiLabel { width: 200; label: \"MP3 \u0641\u0627\u06CC\u0644\" }"},
        ControlCase{"QuietButton", "QuietButton { text: \"\u0628\u0644\u0647\"; iconName: \"yes\"; "
                                   "downSkin: \"downskin\" }"},
        ControlCase{"ToggleSwitch", "ToggleSwitch { checkedText: \"\u0648\u0635\u0644\"; "
                                    "uncheckedText: \"\u0642\u0637\u0639\" }"},
        ControlCase{"SpinnerList", "SpinnerList { width: 60; model: [\"00\", \"01\", \"02\"]; "
                                   "selectionSkin: \"downskin\" }"},
        ControlCase{"CountdownLabel",
                    "CountdownLabel { width: 48; height: 12; text: \"00:00:09\"; blinking: true }"},
        ControlCase{"TwoButtonRow", "TwoButtonRow { width: 250 }"}),
    [](const auto &info) { return std::string(info.param.name); });

// Right to left: on shows the thumb at the left end, and the thumb follows a finger dragging it.
TEST_F(PanelViewTest, ToggleSwitchShowsOnAtTheLeftAndFollowsADrag) {
    QQmlComponent component(engine.get());
    component.setData("import Pelorin.Engine\nToggleSwitch { width: 120; checkedText: \"on\"; "
                      "uncheckedText: \"off\" }",
                      QUrl(QStringLiteral("qrc:/tests/Switch.qml")));
    std::unique_ptr<QObject> object(component.create());
    auto *toggle = qobject_cast<QQuickItem *>(object.get());
    ASSERT_NE(toggle, nullptr) << component.errorString().toStdString();
    toggle->setParentItem(stage);
    auto *track = toggle->property("indicator").value<QQuickItem *>();
    // The thumb is taken to be the track's first child, so reordering the track's children breaks
    // this test.
    ASSERT_TRUE(track && !track->childItems().isEmpty());
    QQuickItem *thumb = track->childItems().first();
    // A function and not a value, because the position has to be measured again after each change.
    const auto thumbCentre = [&] {
        return thumb->mapToItem(toggle, QPointF(thumb->width() / 2, thumb->height() / 2)).x();
    };
    EXPECT_GT(thumbCentre(), toggle->width() / 2);
    // The position is read directly after the property is set, so the thumb must jump to its new
    // side when changed from code, without an animation.
    toggle->setProperty("checked", true);
    EXPECT_LT(thumbCentre(), toggle->width() / 2);
    // Turned off again so that the drag below starts with the thumb at the right end.
    toggle->setProperty("checked", false);

    // Created after the changes made from code, so it counts only what the drag causes. The signal
    // is named by string because the switch is known here only as a `QQuickItem`, which doesn't
    // declare it.
    QSignalSpy toggled(toggle, SIGNAL(toggled()));
    if (!canRender())
        GTEST_SKIP() << "touches need a shown window";
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const auto inWindow = [&](double x) {
        return toggle->mapToScene(QPointF(x, toggle->height() / 2)).toPoint();
    };
    // With a width of 120 the finger goes down at 110 on the thumb's side, moves left in steps of
    // 10 and is let go at 10.
    QTest::mousePress(window.get(), Qt::LeftButton, {}, inWindow(toggle->width() - 10));
    for (double x = toggle->width() - 20; x >= 10; x -= 10)
        QTest::mouseMove(window.get(), inWindow(x));
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, inWindow(10));
    EXPECT_TRUE(toggle->property("checked").toBool());
    // The whole drag has to count as one change, however many moves it is made of.
    EXPECT_EQ(toggled.count(), 1);
    EXPECT_LT(thumbCentre(), toggle->width() / 2);
}

TEST_F(PanelViewTest, ACountdownThatStopsBlinkingIsFullyOpaque) {
    QQmlComponent component(engine.get());
    component.setData("import Pelorin\nCountdownLabel { width: 48; height: 12; text: \"00:00:09\"; "
                      "blinking: true }",
                      QUrl(QStringLiteral("qrc:/tests/Countdown.qml")));
    std::unique_ptr<QObject> label(component.create());
    ASSERT_NE(label, nullptr) << component.errorString().toStdString();
    // Set by hand to stand for a moment within a blink, so the test needn't wait for the
    // animation. Stopping must then restore full opacity and not leave the label faded.
    label->setProperty("opacity", 0.4); // somewhere in a blink
    label->setProperty("blinking", false);
    EXPECT_DOUBLE_EQ(label->property("opacity").toDouble(), 1.0);
}

} // namespace
