/*
 * Keeps one object per QML engine, as the engine's direct child, through which views read the
 * display metrics and colours. provide() and create() both look it up with of() first, so
 * whichever runs first makes the object and the other finds it. The metrics properties are
 * CONSTANT, so bindings do not follow a later provide().
 */
#include "elements/CacheBridge.h"

#include "core/Cache.h"
#include "utils/Logging.h"

#include <QQmlEngine>

CacheBridge::CacheBridge(const DisplayMetrics &metrics, QObject *engine)
    : QObject(engine)
    , m_metrics(metrics) {}

CacheBridge *CacheBridge::of(QQmlEngine *engine) {
    return engine ? engine->findChild<CacheBridge *>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

void CacheBridge::provide(QQmlEngine &engine, const DisplayMetrics &metrics) {
    // A repeated call overwrites the metrics in place, so a pointer that QML already holds stays
    // valid.
    if (CacheBridge *bridge = of(&engine))
        bridge->m_metrics = metrics;
    else
        new CacheBridge(metrics, &engine);
}

DisplayMetrics CacheBridge::metrics(QQmlEngine *engine) {
    if (const CacheBridge *bridge = of(engine))
        return bridge->m_metrics;
    qCWarning(lcUi) << "no display metrics were provided to the QML engine; using"
                    << DisplayMetrics().stageWidth << "x" << DisplayMetrics().stageHeight;
    return {};
}

CacheBridge *CacheBridge::create(QQmlEngine *engine, QJSEngine *) {
    CacheBridge *bridge = of(engine);
    // With no bridge yet, metrics() warns and returns the initial values, which the new bridge
    // then keeps.
    if (!bridge)
        bridge = new CacheBridge(metrics(engine), engine);
    // The engine is the parent; its collector must not take the singleton as well.
    QQmlEngine::setObjectOwnership(bridge, QQmlEngine::CppOwnership);
    return bridge;
}

QColor CacheBridge::insideColor() const {
    return QColor::fromRgb(Cache::insideColor);
}
QColor CacheBridge::textColor() const {
    return QColor::fromRgb(Cache::textColor);
}
QColor CacheBridge::lightColor() const {
    return QColor::fromRgb(Cache::lightColor);
}
QColor CacheBridge::darkColor() const {
    return QColor::fromRgb(Cache::darkColor);
}
QColor CacheBridge::mainColor() const {
    return QColor::fromRgb(Cache::mainColor);
}
