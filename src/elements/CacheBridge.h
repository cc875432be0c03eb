#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Cache's metrics, colours and font to QML views, under the name the code uses: Cache.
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
    Q_PROPERTY(QColor insideColor READ insideColor CONSTANT)
    Q_PROPERTY(QColor textColor READ textColor CONSTANT)
    Q_PROPERTY(QColor lightColor READ lightColor CONSTANT)
    Q_PROPERTY(QColor darkColor READ darkColor CONSTANT)
    Q_PROPERTY(QColor mainColor READ mainColor CONSTANT)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)

public:
    static CacheBridge *create(QQmlEngine *, QJSEngine *);
    static CacheBridge *instance();

    int scaleFactor() const;
    int stageWidth() const;
    int stageHeight() const;
    double positionRatioX() const;
    double positionRatioY() const;
    double itemRatio() const;
    int largeFontSize() const;
    int normalFontSize() const;
    int smallFontSize() const;
    QColor insideColor() const;
    QColor textColor() const;
    QColor lightColor() const;
    QColor darkColor() const;
    QColor mainColor() const;
    static QString fontFamily() { return QStringLiteral("IranSans"); }

private:
    CacheBridge() = default;
};
