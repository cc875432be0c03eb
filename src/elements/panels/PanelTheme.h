#pragma once

#include "core/DisplayMetrics.h"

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
    // On the display metrics of the engine's views.
    static PanelTheme *create(QQmlEngine *engine, QJSEngine *);

    // The look for these metrics.
    static void apply(const DisplayMetrics &metrics);
    // The look for the engine's metrics.
    Q_INVOKABLE void apply() const { apply(m_metrics); }

private:
    explicit PanelTheme(const DisplayMetrics &metrics)
        : m_metrics(metrics) {}

    const DisplayMetrics m_metrics;
};
