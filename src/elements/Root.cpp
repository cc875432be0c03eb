#include "elements/Root.h"

#include "core/Cache.h"
#include "utils/Logging.h"

#include <QGuiApplication>
#include <QLocale>
#include <QQmlEngine>

Root *Root::instance()
{
    static Root root;
    return &root;
}

Root *Root::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

void Root::construct()
{
    // Persian text input and number formatting by default; paragraph direction follows from
    // the text itself (Qt's bidi algorithm) and the views align it to the right.
    QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    Cache::loadSettings();
}

void Root::start(AssetManager *assets)
{
    Cache::assets = assets;
}

void Root::showScene(const QString &scene)
{
    qCInfo(lcStartup) << "showing scene" << scene;
    // The view's loader destroys the old scene when the name changes.
    if (m_activeScene == scene) {
        m_activeScene.clear();
        Q_EMIT activeSceneChanged();
    }
    m_activeScene = scene;
    Q_EMIT activeSceneChanged();
}
