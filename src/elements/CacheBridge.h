#pragma once

#include "core/DisplayMetrics.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The display metrics and Cache's colours to QML views, under the name the code uses:
// Cache. Each engine has one, holding the metrics the application provided to it before its
// first view loaded.
class CacheBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Cache)
    QML_SINGLETON
    Q_PROPERTY(int ScaleFactor READ scaleFactor CONSTANT)
    Q_PROPERTY(int StageWidth READ stageWidth CONSTANT)
    Q_PROPERTY(int StageHeight READ stageHeight CONSTANT)
    Q_PROPERTY(double PositionRatioX READ positionRatioX CONSTANT)
    Q_PROPERTY(double PositionRatioY READ positionRatioY CONSTANT)
    Q_PROPERTY(double ItemRatio READ itemRatio CONSTANT)
    Q_PROPERTY(int LargeFontSize READ largeFontSize CONSTANT)
    Q_PROPERTY(int NormalFontSize READ normalFontSize CONSTANT)
    Q_PROPERTY(int SmallFontSize READ smallFontSize CONSTANT)
    Q_PROPERTY(double TouchSize READ touchSize CONSTANT)
    Q_PROPERTY(QColor insideColor READ insideColor CONSTANT)
    Q_PROPERTY(QColor textColor READ textColor CONSTANT)
    Q_PROPERTY(QColor lightColor READ lightColor CONSTANT)
    Q_PROPERTY(QColor darkColor READ darkColor CONSTANT)
    Q_PROPERTY(QColor mainColor READ mainColor CONSTANT)

public:
    // Gives the engine's views these metrics; it must come before the engine loads a view.
    static void provide(QQmlEngine &engine, const DisplayMetrics &metrics);
    // The metrics provided to the engine; without any, the initial ones, with a warning.
    static DisplayMetrics metrics(QQmlEngine *engine);
    static CacheBridge *create(QQmlEngine *engine, QJSEngine *);

    int scaleFactor() const { return m_metrics.scaleFactor; }
    int stageWidth() const { return m_metrics.stageWidth; }
    int stageHeight() const { return m_metrics.stageHeight; }
    double positionRatioX() const { return m_metrics.positionRatioX; }
    double positionRatioY() const { return m_metrics.positionRatioY; }
    double itemRatio() const { return m_metrics.itemRatio; }
    int largeFontSize() const { return m_metrics.largeFontSize; }
    int normalFontSize() const { return m_metrics.normalFontSize; }
    int smallFontSize() const { return m_metrics.smallFontSize; }
    double touchSize() const { return m_metrics.touchSize; }
    QColor insideColor() const;
    QColor textColor() const;
    QColor lightColor() const;
    QColor darkColor() const;
    QColor mainColor() const;

private:
    CacheBridge(const DisplayMetrics &metrics, QObject *engine);
    static CacheBridge *of(QQmlEngine *engine);

    DisplayMetrics m_metrics;
};
