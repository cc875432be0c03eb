#include "support/ViewTestSupport.h"

#include "core/Cache.h"
#include "engine/assets/AssetManager.h"
#include "engine/assets/AtlasImageProvider.h"
#include "platform/FileStorage.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>

std::unique_ptr<AssetManager> loadStageTextures() {
    auto assets = std::make_unique<AssetManager>(Cache::ScaleFactor);
    assets->enqueue(FileStorage::applicationDirectory() +
                    QStringLiteral("/textures/%1x").arg(Cache::ScaleFactor));
    bool loaded = false;
    assets->loadQueue([&] { loaded = true; });
    QSignalSpy done(assets.get(), &AssetManager::queueLoaded);
    while (!loaded) {
        if (!done.wait(10000))
            return nullptr;
    }
    return assets;
}

std::unique_ptr<QQmlEngine> makeViewEngine(AssetManager *assets, QList<QQmlError> &warnings) {
    auto engine = std::make_unique<QQmlEngine>();
    // Qt 6.4 does not look for modules at the root of the resources by itself.
    engine->addImportPath(QStringLiteral("qrc:/"));
    engine->addImageProvider(QStringLiteral("atlas"), new AtlasImageProvider(assets));
    engine->setOutputWarningsToStandardError(false);
    QObject::connect(engine.get(), &QQmlEngine::warnings,
                     [&warnings](const QList<QQmlError> &w) { warnings += w; });
    return engine;
}

QList<QQuickItem *> visualDescendants(QQuickItem *root) {
    QList<QQuickItem *> all;
    for (QQuickItem *child : root->childItems())
        all << child << visualDescendants(child);
    return all;
}

QQuickItem *findItem(QQuickItem *root, const QString &objectName) {
    for (QQuickItem *item : visualDescendants(root)) {
        if (item->objectName() == objectName)
            return item;
    }
    return nullptr;
}
