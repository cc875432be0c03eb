#include "../unit/content_SampleItem.h"

#include "Pelorin.h"
#include "core/Cache.h"
#include "core/Content.h"
#include "core/DisplayMetrics.h"
#include "elements/Player.h"
#include "elements/panels/PanelTheme.h"
#include "engine/assets/AssetManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/display/DisplayView.h"
#include "engine/ui/PopUpManager.h"
#include "support/TestStorage.h"
#include "support/ViewTestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

const char StageQml[] = R"(
import QtQuick
import Pelorin
import Pelorin.Engine

Window {
    width: 1080
    height: 1920
    color: Cache.mainColor

    Item {
        objectName: "stage"
        width: Cache.StageWidth
        height: Cache.StageHeight
        transformOrigin: Item.TopLeft
        scale: 1080 / width

        PopUpLayer {
            anchors.fill: parent
        }
    }
}
)";

// The player on a sample item of the 3x set, on a 360 × 640 stage shown on a 1080 × 1920 phone.
class PlayerViewTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        static TestStorage storage;
        DisplayMetrics::compute(QSize(1080, 1920)).applyToCache();
        ASSERT_TRUE(Pelorin::loadFont());
        assets = loadStageTextures().release();
        ASSERT_NE(assets, nullptr);
        PanelTheme::apply();
        AudioEngine::instance()->setNullOutput(true);
        Cache::setTutorSections(QString());
    }

    void SetUp() override {
        engine = makeViewEngine(assets, warnings);
        QQmlComponent component(engine.get());
        component.setData(StageQml, QUrl(QStringLiteral("qrc:/tests/PlayerStage.qml")));
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_NE(window, nullptr) << component.errorString().toStdString();
        stage = findItem(window->contentItem(), QStringLiteral("stage"));
        ASSERT_NE(stage, nullptr);
    }

    void TearDown() override {
        if (player) {
            player->unload();
            PopUpManager::instance()->removePopUp(player, true);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        for (const QQmlError &warning : warnings)
            ADD_FAILURE() << warning.toString().toStdString();
        window.reset();
        engine.reset();
    }

    static inline AssetManager *assets = nullptr;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem *stage = nullptr;
    Player *player = nullptr;
    QList<QQmlError> warnings;
};

TEST_F(PlayerViewTest, ShowsTheSceneWithItsControlsInTheirCorners) {
    SampleItem item(QStringLiteral("101"), Cache::ScaleFactor);
    ASSERT_TRUE(item.isValid());
    player = new Player(QStringLiteral("101"), item.path());
    PopUpManager::instance()->addPopUp(player, Player::view(), true, false);
    player->LoadData();

    QDeadlineTimer deadline(15000);
    while ((!player->content() || player->waiting()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_NE(player->content(), nullptr);
    ASSERT_FALSE(player->waiting());

    for (const char *name :
         {"settingsButton", "closeButton", "pauseButton", "childlockButton", "timerButton",
          "trackLine", "trackButton", "elapsedTimeLabel", "totalTimeLabel"})
        ASSERT_NE(findItem(stage, QString::fromLatin1(name)), nullptr) << name;
    const auto place = [this](const char *name) {
        QQuickItem *item = findItem(stage, QString::fromLatin1(name));
        return item->mapRectToItem(stage, QRectF(0, 0, item->width(), item->height()));
    };
    EXPECT_EQ(place("settingsButton"), player->layout().settingsButton);
    EXPECT_EQ(place("closeButton"), player->layout().closeButton);
    EXPECT_EQ(place("pauseButton"), player->layout().playButton);
    EXPECT_EQ(place("childlockButton"), player->layout().childlockButton);
    EXPECT_EQ(place("timerButton"), player->layout().timerButton);
    EXPECT_EQ(place("trackLine"), player->layout().trackLine);
    EXPECT_FALSE(findItem(stage, QStringLiteral("playButton"))->isVisible());
    EXPECT_FALSE(findItem(stage, QStringLiteral("waitLabel"))->isVisible());

    auto *view = qobject_cast<DisplayView *>([this] {
        for (QQuickItem *item : visualDescendants(stage))
            if (qobject_cast<DisplayView *>(item))
                return item;
        return static_cast<QQuickItem *>(nullptr);
    }());
    ASSERT_NE(view, nullptr);
    view->setRunning(false);
    // A second and a half of the scene: the intro's effect and the hero's wave.
    for (int frame = 0; frame < 90; ++frame)
        view->advanceFrame(1.0 / 60);

    if (QGuiApplication::platformName() == u"offscreen")
        GTEST_SKIP() << "the scene is drawn only with a real scene graph (run under Xvfb)";
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QImage image = window->grabWindow();
    const QString folder = QStringLiteral(PELORIN_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + QStringLiteral("/player_sample.png")));

    // The scene and its background cover the stage: the window's own colour shows nowhere
    // in the middle.
    const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
    EXPECT_NE(middle, QColor(Cache::mainColor));
}

} // namespace
