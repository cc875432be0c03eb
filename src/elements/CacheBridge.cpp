#include "elements/CacheBridge.h"

#include "core/Cache.h"

#include <QQmlEngine>

CacheBridge *CacheBridge::instance() {
    static CacheBridge bridge;
    return &bridge;
}

CacheBridge *CacheBridge::create(QQmlEngine *, QJSEngine *) {
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

int CacheBridge::scaleFactor() const {
    return Cache::ScaleFactor;
}
int CacheBridge::stageWidth() const {
    return Cache::StageWidth;
}
int CacheBridge::stageHeight() const {
    return Cache::StageHeight;
}
double CacheBridge::positionRatioX() const {
    return Cache::PositionRatioX;
}
double CacheBridge::positionRatioY() const {
    return Cache::PositionRatioY;
}
double CacheBridge::itemRatio() const {
    return Cache::ItemRatio;
}
int CacheBridge::largeFontSize() const {
    return Cache::LargeFontSize;
}
int CacheBridge::normalFontSize() const {
    return Cache::NormalFontSize;
}
int CacheBridge::smallFontSize() const {
    return Cache::SmallFontSize;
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
