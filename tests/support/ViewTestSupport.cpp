#include "support/ViewTestSupport.h"

#include "core/DisplayMetrics.h"
#include "elements/DisplayBridge.h"
#include "elements/home/IconImageProvider.h"
#include "engine/assets/AssetManager.h"
#include "engine/assets/AtlasImageProvider.h"
#include "platform/FileStorage.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

std::unique_ptr<AssetManager> loadStageTextures(int scaleFactor) {
    auto assets = std::make_unique<AssetManager>(scaleFactor);
    assets->enqueue(FileStorage::applicationDirectory() +
                    QStringLiteral("/textures/%1x").arg(scaleFactor));
    bool loaded = false;
    assets->loadQueue([&] { loaded = true; });
    QSignalSpy done(assets.get(), &AssetManager::queueLoaded);
    while (!loaded) {
        if (!done.wait(10000))
            return nullptr;
    }
    return assets;
}

void collectWarnings(QQmlEngine &engine, QList<QQmlError> &warnings) {
    engine.setOutputWarningsToStandardError(false);
    QObject::connect(&engine, &QQmlEngine::warnings,
                     [&warnings](const QList<QQmlError> &w) { warnings += w; });
}

std::unique_ptr<QQmlEngine> makeViewEngine(AssetManager *assets, QList<QQmlError> &warnings,
                                           const DisplayMetrics &metrics) {
    auto engine = std::make_unique<QQmlEngine>();
    DisplayBridge::provide(*engine, metrics);
    // Qt 6.4 does not look for modules at the root of the resources by itself.
    engine->addImportPath(QStringLiteral("qrc:/"));
    engine->addImageProvider(QStringLiteral("atlas"), new AtlasImageProvider(assets));
    // Views without textures (the metrics' own tests) get no icons either.
    if (assets)
        engine->addImageProvider(QStringLiteral("icons"), new IconImageProvider(*assets));
    collectWarnings(*engine, warnings);
    return engine;
}

std::unique_ptr<QQuickWindow> makeStageWindow(QQmlEngine &engine, const QByteArray &belowPopUps,
                                              QString *error) {
    const QByteArray qml = QByteArrayLiteral(R"(
import QtQuick
import Pelorin
import Pelorin.Engine

Window {
    width: 1080
    height: 1920
    color: Display.mainColor

    PanelTheme {}

    Item {
        objectName: "stage"
        width: Display.StageWidth
        height: Display.StageHeight
        transformOrigin: Item.TopLeft
        scale: width > 0 ? 1080 / width : 1
)") + belowPopUps + QByteArrayLiteral(R"(
        PopUpLayer {
            anchors.fill: parent
        }
    }
}
)");
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/tests/Stage.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window && error)
        *error = component.errorString();
    return window;
}

void closeStageWindow(std::unique_ptr<QQuickWindow> &window, std::unique_ptr<QQmlEngine> &engine,
                      const QList<QQmlError> &warnings) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    for (const QQmlError &warning : warnings)
        ADD_FAILURE() << warning.toString().toStdString();
    window.reset();
    engine.reset();
}

QList<QQuickItem *> visualDescendants(QQuickItem *root) {
    QList<QQuickItem *> all;
    for (QQuickItem *child : root->childItems())
        all << child << visualDescendants(child);
    return all;
}

bool waitForNextFrame(QQuickWindow &window) {
    // The threaded render loop sends the signal from its own thread, where a spy's wait cannot
    // end the event loop: count it there and poll here.
    std::atomic<int> swapped = 0;
    const QMetaObject::Connection connection = QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window, [&swapped] { ++swapped; },
        Qt::DirectConnection);
    window.update();
    const bool shown = QTest::qWaitFor([&swapped] { return swapped > 0; }, 10000);
    QObject::disconnect(connection);
    return shown;
}

QQuickItem *findItem(QQuickItem *root, const QString &objectName) {
    for (QQuickItem *item : visualDescendants(root)) {
        if (item->objectName() == objectName)
            return item;
    }
    return nullptr;
}

QList<QQuickItem *> shownItems(QQuickItem *root, const QString &objectName) {
    QList<QQuickItem *> found;
    for (QQuickItem *item : visualDescendants(root)) {
        if (item->objectName() == objectName && item->isVisible())
            found << item;
    }
    return found;
}

QList<EdgePoints> edgePoints(const QRectF &area, double step, std::optional<double> across) {
    const double middle = area.center().y();
    const double x = across.value_or(area.center().x());
    return {{{area.left() + step, middle}, {area.left() - step, middle}},
            {{area.right() - step, middle}, {area.right() + step, middle}},
            {{x, area.top() + step}, {x, area.top() - step}},
            {{x, area.bottom() - step}, {x, area.bottom() + step}}};
}
