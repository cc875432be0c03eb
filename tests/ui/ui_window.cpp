#include "AppText.h"
#include "Pelorin.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/PopUpManager.h"
#include "engine/ui/UiTheme.h"
#include "support/TestStorage.h"
#include "support/ViewTestSupport.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The application's own window: the pop-up layer above the scene, the kit's theme from Cache,
// and Escape as the back key.
TEST(Window, HasThePopUpLayerTheThemeAndEscapeAsTheBackKey) {
    if (QGuiApplication::platformName() == u"offscreen")
        GTEST_SKIP() << "key events need a shown window";
    TestStorage storage;
    ASSERT_TRUE(AppText::loadFont());

    QQmlApplicationEngine engine;
    QList<QQmlError> warnings;
    collectWarnings(engine, warnings);
    Pelorin *pelorin = Pelorin::instance();
    const bool started = pelorin->start(engine, QSize(4000, 4000));
    for (const QQmlError &warning : warnings)
        ADD_FAILURE() << warning.toString().toStdString();
    ASSERT_TRUE(started);
    QSignalSpy shown(pelorin, &Pelorin::phaseChanged);
    while (pelorin->phase() != Pelorin::Phase::MainSceneShown)
        ASSERT_TRUE(shown.wait(10000));

    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_NE(PopUpManager::instance()->layer(), nullptr);
    EXPECT_EQ(PopUpManager::instance()->layer()->size(),
              QSizeF(pelorin->metrics().stageWidth, pelorin->metrics().stageHeight));
    EXPECT_EQ(UiTheme::instance()->scaleFactor(), pelorin->metrics().scaleFactor);

    int presses = 0;
    BackKey::instance()->install([&] { ++presses; });
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(presses, 1);
    BackKey::instance()->uninstall();

    QCoreApplication::processEvents();
    for (const QQmlError &warning : warnings)
        ADD_FAILURE() << warning.toString().toStdString();
}

} // namespace
