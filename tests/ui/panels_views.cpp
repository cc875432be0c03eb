#include "AppText.h"
#include "Pelorin.h"
#include "core/Cache.h"
#include "core/Database.h"
#include "core/DisplayMetrics.h"
#include "core/SettingKeys.h"
#include "elements/Tutor.h"
#include "elements/panels/MessagePanel.h"
#include "elements/panels/SettingsPanel.h"
#include "elements/panels/TimerPanel.h"
#include "engine/assets/AssetManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/ui/Callout.h"
#include "engine/ui/PopUpManager.h"
#include "engine/ui/Toast.h"
#include "support/EventLog.h"
#include "support/TestServices.h"
#include "support/TestStorage.h"
#include "support/ViewTestSupport.h"

#include <QDir>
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

// A 1080 × 1920 phone: a 360 × 640 stage drawn with the 3x textures, scaled three times.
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

class PanelViewTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The storage folder lasts as long as the program.
        static TestStorage storage;
        ASSERT_TRUE(AppText::loadFont());
        assets = loadStageTextures(metrics.scaleFactor).release();
        ASSERT_NE(assets, nullptr);
        ASSERT_TRUE(assets->atlasNames().contains(u"asset"));
        AudioEngine::instance()->setNullOutput(true);
    }
    static void TearDownTestSuite() {
        delete assets;
        assets = nullptr;
    }

    void SetUp() override {
        engine = makeViewEngine(assets, warnings, metrics);
        QString error;
        window = makeStageWindow(*engine, BelowPopUps, &error);
        ASSERT_NE(window, nullptr) << error.toStdString();
        stage = findItem(window->contentItem(), QStringLiteral("stage"));
        ASSERT_NE(stage, nullptr);
    }

    void TearDown() override {
        PopUpManager::instance()->removeAllPopUps();
        closeStageWindow(window, engine, warnings);
    }

    // The view the layer made for `controller`.
    QQuickItem *viewOf(QObject *controller) const {
        for (QQuickItem *item : visualDescendants(stage)) {
            const QVariant shown = item->property("controller");
            if (shown.value<QObject *>() == controller && item->property("modal").isNull())
                return item;
        }
        return nullptr;
    }

    QQuickItem *open(QObject *controller, const QUrl &view) {
        PopUpManager::instance()->addPopUp(controller, view);
        return viewOf(controller);
    }

    // Rendering needs a real scene graph: the xcb platform under Xvfb.
    bool canRender() const { return QGuiApplication::platformName() != u"offscreen"; }

    QImage shoot(const QString &name) {
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QImage image = window->grabWindow();
        const QString folder = QStringLiteral(PELORIN_BINARY_DIR "/screenshots");
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
        return image;
    }

    static QRectF inStage(QQuickItem *item, QQuickItem *stageItem) {
        return item->mapRectToItem(stageItem, QRectF(0, 0, item->width(), item->height()));
    }

    static inline const DisplayMetrics metrics = DisplayMetrics::compute(Phone);
    static inline AssetManager *assets = nullptr;
    TestServices services{metrics};
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem *stage = nullptr;
    QList<QQmlError> warnings;
};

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

TEST_P(MessagePanelViewTest, LaysOutTitleBodyCloseAndAnswersRightToLeft) {
    const MessageViewCase &c = GetParam();
    MessagePanel panel(
        QStringLiteral("راهنما"),
        QStringLiteral(
            "اشیایی که چشمک می\u200cزنند را انتخاب کنید تا واکنش جذاب آن\u200cها را ببینید!"),
        c.hasButton, c.helpStyle);
    QQuickItem *view = open(&panel, MessagePanel::view());
    ASSERT_NE(view, nullptr);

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
    EXPECT_EQ(body->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignRight));
    const QColor textColour = QColor::fromRgb(c.helpStyle ? Cache::insideColor : Cache::textColor);
    EXPECT_EQ(body->property("color").value<QColor>(), textColour);
    auto *title = findItem(view, QStringLiteral("dialogTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("color").value<QColor>(), textColour);

    auto *answers = findItem(view, QStringLiteral("answers"));
    ASSERT_NE(answers, nullptr);
    EXPECT_EQ(answers->isVisible(), c.hasButton);
    if (c.hasButton) {
        auto *no = findItem(answers, QStringLiteral("negativeButton"));
        auto *yes = findItem(answers, QStringLiteral("affirmativeButton"));
        ASSERT_TRUE(no && yes);
        EXPECT_LT(inStage(no, view).left(), inStage(yes, view).left());
        EXPECT_NEAR(inStage(yes, view).right(), view->width() - 10, 0.5);
    }

    if (!canRender())
        GTEST_SKIP() << "no scene graph to draw with";
    const QImage shot = shoot(QStringLiteral("message_panel_") + QLatin1String(c.name));
    // The overlay dims the screen below; the panel's body is its own skin.
    const QColor corner = shot.pixelColor(5, 5);
    EXPECT_LT(corner.lightness(), QColor(Qt::white).lightness());
}

INSTANTIATE_TEST_SUITE_P(
    Styles, MessagePanelViewTest,
    testing::Values(MessageViewCase{"question", true, false, "bgskin", "close", "downskin"},
                    MessageViewCase{"hint", false, true, "helpskin", "closew", "downskinw"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PanelViewTest, MessagePanelButtonsSendTheirEvents) {
    if (!canRender())
        GTEST_SKIP() << "touches need a shown window";
    MessagePanel panel(QStringLiteral("عنوان"), QStringLiteral("متن"));
    const EventLog events(panel, {Event(&Panel::close), Event(&MessagePanel::yesDoit)});
    QQuickItem *view = open(&panel, MessagePanel::view());
    ASSERT_NE(view, nullptr);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    for (const char *button : {"affirmativeButton", "negativeButton", "closeButton"}) {
        auto *item = findItem(view, QString::fromLatin1(button));
        ASSERT_NE(item, nullptr);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    }
    EXPECT_EQ(events.types(),
              (QList{Event(&MessagePanel::yesDoit), Event(&Panel::close), Event(&Panel::close)}));
}

TEST_F(PanelViewTest, TheModalOverlayTakesTouchesMeantForTheScreenBelow) {
    if (!canRender())
        GTEST_SKIP() << "touches need a shown window";
    auto *screen = findItem(stage, QStringLiteral("screen"));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_EQ(screen->property("touches").toInt(), 1);

    MessagePanel panel(QStringLiteral("عنوان"), QStringLiteral("متن"));
    ASSERT_NE(open(&panel, MessagePanel::view()), nullptr);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(screen->property("touches").toInt(), 1);
    EXPECT_EQ(PopUpManager::instance()->topmost(), &panel); // a touch outside closes nothing
}

TEST_F(PanelViewTest, SettingsPanelOpensOnTheFlagsChangesNothingAndStoresAMove) {
    services.settings.setSound(false);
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
    EXPECT_FALSE(services.settings.sound());
    EXPECT_TRUE(services.settings.repeat());
    EXPECT_EQ(services.db.settingValue(QLatin1String(SettingKey::Sound)), storedSound);
    EXPECT_EQ(services.db.settingValue(QLatin1String(SettingKey::Repeat)), storedRepeat);

    auto *version = findItem(view, QStringLiteral("versionRow"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignRight));

    if (!canRender())
        GTEST_SKIP() << "no scene graph to draw with";
    shoot(QStringLiteral("settings_panel"));

    // The user turns sound on by touching its switch.
    QQuickItem *toggle = nullptr;
    for (QQuickItem *item : soundRow->childItems()) {
        if (item->property("checkable").toBool())
            toggle = item;
    }
    ASSERT_NE(toggle, nullptr);
    const QPointF centre = toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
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
    ASSERT_TRUE(soundRow->property("checked").toBool());
    ASSERT_TRUE(repeatRow->property("checked").toBool());

    SettingsPanel other(services.settings, services.utility.getVersionLabel());
    other.setSound(false);
    EXPECT_FALSE(soundRow->property("checked").toBool());
    services.settings.setRepeat(false);
    EXPECT_FALSE(repeatRow->property("checked").toBool());
    services.settings.setSound(true);
    EXPECT_TRUE(soundRow->property("checked").toBool());
}

TEST_F(PanelViewTest, TimerPanelOpensAtZeroAndConfirmsTheIndexes) {
    TimerPanel panel;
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
    for (QQuickItem *item : minutes->childItems()) {
        if (item->property("iconName").toString() == u"yes")
            confirm = item;
    }
    ASSERT_NE(confirm, nullptr);
    const QPointF centre =
        confirm->mapToScene(QPointF(confirm->width() / 2, confirm->height() / 2));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    ASSERT_EQ(answers.events().size(), 1u);
    EXPECT_EQ(answers.events().front().args, (QVariantList{0, 0}));
}

TEST_F(PanelViewTest, AHintCalloutPointsAtItsControlFromTheSideWithRoom) {
    QQuickItem *controlItem = findItem(stage, QStringLiteral("control"));
    ASSERT_NE(controlItem, nullptr);
    const QRectF control = inStage(controlItem, stage);
    QPointer<Callout> callout = services.tutor.showOnce(
        QStringLiteral("timer"), QStringLiteral("راهنما"),
        QStringLiteral(
            "با تایمر می\u200cتوانید به صورت خودکار بعد از مدت مشخصی پخش را متوقف کنید!"),
        controlItem);
    ASSERT_FALSE(callout.isNull());
    QQuickItem *view = viewOf(callout);
    ASSERT_NE(view, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(callout->side(), Callout::Side::Above);
    const QRectF box = inStage(view, stage);
    EXPECT_NEAR(box.bottom() + callout->arrowSize(), control.top(), 0.5);
    EXPECT_GE(box.left(), 0);
    EXPECT_DOUBLE_EQ(box.width(), std::round(810 * metrics.positionRatioX));
    const double arrowTip = box.left() + callout->arrowOffset();
    EXPECT_GE(arrowTip, control.left());
    EXPECT_LE(arrowTip, control.right());

    // The hint's own frame is the box: no skin behind it, the arrow in its purple, a darker
    // overlay than a dialog's.
    const QList<QQuickItem *> parts = view->childItems();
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
    EXPECT_EQ(
        popUps->data(popUps->index(popUps->count() - 1), PopUpManager::OverlayRole).value<QColor>(),
        QColor(0, 0, 0, 128));

    if (!canRender())
        GTEST_SKIP() << "no scene graph to draw with";
    shoot(QStringLiteral("hint_callout"));
}

TEST_F(PanelViewTest, AToastIsCentredOnTheStage) {
    auto *toast = new Toast(QStringLiteral("از ثبت نظر شما سپاسگزاریم"));
    toast->show(*PopUpManager::instance());
    QQuickItem *view = viewOf(toast);
    ASSERT_NE(view, nullptr);
    const QRectF box = inStage(view, stage);
    EXPECT_NEAR(box.center().x(), metrics.stageWidth / 2.0, 1);
    EXPECT_NEAR(box.height(), 72 * metrics.positionRatioX, 0.01);
    if (!canRender())
        GTEST_SKIP() << "no scene graph to draw with";
    shoot(QStringLiteral("toast"));
}

struct ControlCase {
    const char *name;
    const char *qml;
};

class ControlViewTest : public PanelViewTest, public testing::WithParamInterface<ControlCase> {};

TEST_P(ControlViewTest, LoadsWithoutQmlWarnings) {
    QQmlComponent component(engine.get());
    component.setData(QByteArray("import QtQuick\nimport Pelorin\nimport Pelorin.Engine\n") +
                          GetParam().qml,
                      QUrl(QStringLiteral("qrc:/tests/Control.qml")));
    std::unique_ptr<QObject> control(component.create());
    ASSERT_NE(control, nullptr) << component.errorString().toStdString();
    auto *item = qobject_cast<QQuickItem *>(control.get());
    ASSERT_NE(item, nullptr);
    item->setParentItem(stage);
    EXPECT_GT(item->width(), 0);
    EXPECT_GT(item->height(), 0);
}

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
    ASSERT_TRUE(track && !track->childItems().isEmpty());
    QQuickItem *thumb = track->childItems().first();
    const auto thumbCentre = [&] {
        return thumb->mapToItem(toggle, QPointF(thumb->width() / 2, thumb->height() / 2)).x();
    };
    EXPECT_GT(thumbCentre(), toggle->width() / 2);
    toggle->setProperty("checked", true);
    EXPECT_LT(thumbCentre(), toggle->width() / 2);
    toggle->setProperty("checked", false);

    QSignalSpy toggled(toggle, SIGNAL(toggled()));
    if (!canRender())
        GTEST_SKIP() << "touches need a shown window";
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const auto inWindow = [&](double x) {
        return toggle->mapToScene(QPointF(x, toggle->height() / 2)).toPoint();
    };
    QTest::mousePress(window.get(), Qt::LeftButton, {}, inWindow(toggle->width() - 10));
    for (double x = toggle->width() - 20; x >= 10; x -= 10)
        QTest::mouseMove(window.get(), inWindow(x));
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, inWindow(10));
    EXPECT_TRUE(toggle->property("checked").toBool());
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
    label->setProperty("opacity", 0.4); // somewhere in a blink
    label->setProperty("blinking", false);
    EXPECT_DOUBLE_EQ(label->property("opacity").toDouble(), 1.0);
}

} // namespace
