#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Gives the UI kit Pelorin's look: the texture set of the scale factor in the atlas "asset",
// and the toast of the screens (normal font size, light text on the 9-slice "bgskinp").
class PanelTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static PanelTheme *create(QQmlEngine *, QJSEngine *);

    // Reads Cache's display metrics, so it runs once they are fixed.
    Q_INVOKABLE static void apply();

private:
    PanelTheme() = default;
};
