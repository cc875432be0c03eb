#include "elements/DisplayBridge.h"

#include "core/Cache.h"
#include "utils/Logging.h"

#include <QQmlEngine>

DisplayBridge::DisplayBridge(const DisplayMetrics &metrics, QObject *engine)
    : QObject(engine)
    , m_metrics(metrics) {}

DisplayBridge *DisplayBridge::of(QQmlEngine *engine) {
    return engine ? engine->findChild<DisplayBridge *>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

void DisplayBridge::provide(QQmlEngine &engine, const DisplayMetrics &metrics) {
    if (DisplayBridge *bridge = of(&engine))
        bridge->m_metrics = metrics;
    else
        new DisplayBridge(metrics, &engine);
}

DisplayMetrics DisplayBridge::metrics(QQmlEngine *engine) {
    if (const DisplayBridge *bridge = of(engine))
        return bridge->m_metrics;
    qCWarning(lcUi) << "no display metrics were provided to the QML engine; using"
                    << DisplayMetrics().stageWidth << "x" << DisplayMetrics().stageHeight;
    return {};
}

DisplayBridge *DisplayBridge::create(QQmlEngine *engine, QJSEngine *) {
    DisplayBridge *bridge = of(engine);
    if (!bridge)
        bridge = new DisplayBridge(metrics(engine), engine);
    // The engine is the parent; its collector must not take the singleton as well.
    QQmlEngine::setObjectOwnership(bridge, QQmlEngine::CppOwnership);
    return bridge;
}

QColor DisplayBridge::insideColor() const {
    return QColor::fromRgb(Cache::insideColor);
}
QColor DisplayBridge::textColor() const {
    return QColor::fromRgb(Cache::textColor);
}
QColor DisplayBridge::lightColor() const {
    return QColor::fromRgb(Cache::lightColor);
}
QColor DisplayBridge::darkColor() const {
    return QColor::fromRgb(Cache::darkColor);
}
QColor DisplayBridge::mainColor() const {
    return QColor::fromRgb(Cache::mainColor);
}
