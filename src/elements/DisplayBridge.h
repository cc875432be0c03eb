#pragma once

#include "core/DisplayMetrics.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The display to QML views as the singleton Display: the stage, its scale and ratios, and the
// colours views paint with. Sizes by name are DesignMetrics', made from these. Each engine has
// one, holding the metrics the application provided to it before its first view loaded.
class DisplayBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Display)
    QML_SINGLETON
    Q_PROPERTY(int ScaleFactor READ scaleFactor CONSTANT FINAL)
    Q_PROPERTY(int StageWidth READ stageWidth CONSTANT FINAL)
    Q_PROPERTY(int StageHeight READ stageHeight CONSTANT FINAL)
    Q_PROPERTY(double PositionRatioX READ positionRatioX CONSTANT FINAL)
    Q_PROPERTY(double PositionRatioY READ positionRatioY CONSTANT FINAL)
    Q_PROPERTY(double ItemRatio READ itemRatio CONSTANT FINAL)
    Q_PROPERTY(double TouchSize READ touchSize CONSTANT FINAL)
    Q_PROPERTY(QColor insideColor READ insideColor CONSTANT FINAL)
    Q_PROPERTY(QColor textColor READ textColor CONSTANT FINAL)
    Q_PROPERTY(QColor lightColor READ lightColor CONSTANT FINAL)
    Q_PROPERTY(QColor darkColor READ darkColor CONSTANT FINAL)
    Q_PROPERTY(QColor mainColor READ mainColor CONSTANT FINAL)

public:
    // Gives the engine's views these metrics; it must come before the engine loads a view.
    static void provide(QQmlEngine &engine, const DisplayMetrics &metrics);
    // The metrics provided to the engine; without any, the initial ones, with a warning.
    static DisplayMetrics metrics(QQmlEngine *engine);
    static DisplayBridge *create(QQmlEngine *engine, QJSEngine *);

    int scaleFactor() const { return m_metrics.scaleFactor; }
    int stageWidth() const { return m_metrics.stageWidth; }
    int stageHeight() const { return m_metrics.stageHeight; }
    double positionRatioX() const { return m_metrics.positionRatioX; }
    double positionRatioY() const { return m_metrics.positionRatioY; }
    double itemRatio() const { return m_metrics.itemRatio; }
    double touchSize() const { return m_metrics.touchSize; }
    QColor insideColor() const;
    QColor textColor() const;
    QColor lightColor() const;
    QColor darkColor() const;
    QColor mainColor() const;

private:
    DisplayBridge(const DisplayMetrics &metrics, QObject *engine);
    static DisplayBridge *of(QQmlEngine *engine);

    DisplayMetrics m_metrics;
};
