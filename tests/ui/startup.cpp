#include "Pelorin.h"
#include "core/Cache.h"
#include "core/Database.h"
#include "elements/Root.h"
#include "platform/FileStorage.h"
#include "support/TestStorage.h"

#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(Startup, ReachesGameThroughSplashAndTexturesWithoutQmlWarnings)
{
    TestStorage storage;
    Cache::loadConfiguration();
    ASSERT_TRUE(Pelorin::loadFont());

    QQmlApplicationEngine engine;
    QList<QQmlError> warnings;
    engine.setOutputWarningsToStandardError(false);
    QObject::connect(&engine, &QQmlEngine::warnings, [&](const QList<QQmlError> &w) { warnings += w; });

    Pelorin *pelorin = Pelorin::instance();
    QList<Pelorin::Phase> phases;
    QObject::connect(pelorin, &Pelorin::phaseChanged, [&] { phases << pelorin->phase(); });
    bool splashShownWhileLoading = false;
    QObject::connect(pelorin, &Pelorin::phaseChanged, [&] {
        if (pelorin->phase() == Pelorin::Phase::RootCreated)
            splashShownWhileLoading = !pelorin->splashSource().isEmpty();
    });

    ASSERT_TRUE(pelorin->start(engine, QSize(4000, 4000)));
    QSignalSpy shown(pelorin, &Pelorin::phaseChanged);
    while (pelorin->phase() != Pelorin::Phase::MainSceneShown)
        ASSERT_TRUE(shown.wait(10000));

    EXPECT_EQ(phases, (QList<Pelorin::Phase>{Pelorin::Phase::EngineStarted, Pelorin::Phase::RootCreated,
                                            Pelorin::Phase::MainSceneShown}));
    EXPECT_TRUE(splashShownWhileLoading);
    EXPECT_TRUE(pelorin->splashSource().isEmpty());
    EXPECT_EQ(Root::instance()->activeScene(), QStringLiteral("Game"));
    // The default device profile is a 1080 × 1920 phone.
    EXPECT_EQ(Cache::StageWidth, 360);
    EXPECT_EQ(Cache::StageHeight, 640);
    EXPECT_EQ(pelorin->windowSize(), QSize(1080, 1920));
    EXPECT_NE(Cache::assets, nullptr);
    EXPECT_FALSE(Cache::ClientKey.isEmpty());
    EXPECT_TRUE(QFile::exists(storage.file(QStringLiteral("db"))));

    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    ASSERT_NE(window, nullptr);
    QCoreApplication::processEvents();
    for (const QQmlError &warning : warnings)
        ADD_FAILURE() << warning.toString().toStdString();
}

} // namespace
