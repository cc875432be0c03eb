#include "AppText.h"
#include "Pelorin.h"
#include "core/Database.h"
#include "core/SettingKeys.h"
#include "elements/Root.h"
#include "platform/FileStorage.h"
#include "support/TestStorage.h"
#include "support/ViewTestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickImageProvider>
#include <QQuickWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(Startup, ReachesGameThroughSplashAndTexturesWithoutQmlWarnings) {
    TestStorage storage;
    ASSERT_TRUE(AppText::loadFont());

    QQmlApplicationEngine engine;
    QList<QQmlError> warnings;
    collectWarnings(engine, warnings);

    Pelorin *pelorin = Pelorin::instance();
    QList<Pelorin::Phase> phases;
    QObject::connect(pelorin, &Pelorin::phaseChanged, [&] { phases << pelorin->phase(); });
    bool splashShownWhileLoading = false;
    QImage splashFrame;
    QObject::connect(pelorin, &Pelorin::phaseChanged, [&] {
        if (pelorin->phase() != Pelorin::Phase::RootCreated)
            return;
        splashShownWhileLoading = !pelorin->splashSource().isEmpty();
        if (auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0)))
            splashFrame = window->grabWindow();
    });

    const bool started = pelorin->start(engine, QSize(4000, 4000));
    for (const QQmlError &warning : warnings)
        ADD_FAILURE() << warning.toString().toStdString();
    ASSERT_TRUE(started);
    QSignalSpy shown(pelorin, &Pelorin::phaseChanged);
    while (pelorin->phase() != Pelorin::Phase::MainSceneShown)
        ASSERT_TRUE(shown.wait(10000));

    EXPECT_EQ(phases,
              (QList<Pelorin::Phase>{Pelorin::Phase::EngineStarted, Pelorin::Phase::RootCreated,
                                     Pelorin::Phase::MainSceneShown}));
    EXPECT_TRUE(splashShownWhileLoading);
    EXPECT_TRUE(pelorin->splashSource().isEmpty());
    EXPECT_EQ(Root::instance()->activeScene(), QStringLiteral("Game"));
    // The default device profile is a 1080 × 1920 phone.
    EXPECT_EQ(pelorin->metrics().stageWidth, 360);
    EXPECT_EQ(pelorin->metrics().stageHeight, 640);
    EXPECT_EQ(pelorin->windowSize(), QSize(1080, 1920));
    // The badges come from the texture set the start loaded.
    auto *icons =
        dynamic_cast<QQuickImageProvider *>(engine.imageProvider(QStringLiteral("icons")));
    ASSERT_NE(icons, nullptr);
    EXPECT_FALSE(icons->requestImage(QStringLiteral("readyflag"), nullptr, {}).isNull());
    EXPECT_FALSE(pelorin->database()
                     ->settingValue(QLatin1String(SettingKey::ClientKey))
                     .value_or(QString())
                     .isEmpty());
    EXPECT_TRUE(QFile::exists(storage.file(QStringLiteral("db"))));

    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    ASSERT_NE(window, nullptr);
    QCoreApplication::processEvents();
    const QImage mainFrame = window->grabWindow();
    QDir().mkpath(QStringLiteral(PELORIN_BINARY_DIR "/screenshots"));
    splashFrame.save(QStringLiteral(PELORIN_BINARY_DIR "/screenshots/startup_splash.png"));
    mainFrame.save(QStringLiteral(PELORIN_BINARY_DIR "/screenshots/startup_main.png"));
    // The splash is centred on the stage: its middle row is not the background colour.
    ASSERT_FALSE(splashFrame.isNull());
    EXPECT_NE(splashFrame.pixelColor(splashFrame.width() / 2, splashFrame.height() / 2),
              QColor(0x8022FA));
    EXPECT_EQ(splashFrame.pixelColor(4, 4), QColor(0x8022FA));
    for (const QQmlError &warning : warnings)
        ADD_FAILURE() << warning.toString().toStdString();
}

} // namespace
