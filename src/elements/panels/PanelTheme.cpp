#include "elements/panels/PanelTheme.h"

#include "core/Cache.h"
#include "elements/CacheBridge.h"
#include "engine/ui/UiTheme.h"

#include <QQmlEngine>

PanelTheme *PanelTheme::create(QQmlEngine *engine, QJSEngine *) {
    // The engine owns its singleton.
    return new PanelTheme(CacheBridge::metrics(engine));
}

void PanelTheme::apply(const DisplayMetrics &metrics) {
    UiTheme *theme = UiTheme::instance();
    theme->setScaleFactor(metrics.scaleFactor);
    theme->setAtlas(QStringLiteral("asset"));
    theme->setToastFontSize(metrics.normalFontSize);
    theme->setToastTextColor(QColor::fromRgb(Cache::insideColor));
    theme->setToastSkin(QStringLiteral("bgskinp"));
    theme->setToastSkinCentre(QRectF(16, 4, 8, 2));
    theme->setToastHeight(72 * metrics.positionRatioX);
    theme->setToastPadding(10);
}
