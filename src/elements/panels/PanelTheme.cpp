#include "elements/panels/PanelTheme.h"

#include "core/Cache.h"
#include "engine/ui/UiTheme.h"

#include <QQmlEngine>

PanelTheme *PanelTheme::create(QQmlEngine *, QJSEngine *) {
    static PanelTheme theme;
    QQmlEngine::setObjectOwnership(&theme, QQmlEngine::CppOwnership);
    return &theme;
}

void PanelTheme::apply() {
    UiTheme *theme = UiTheme::instance();
    theme->setScaleFactor(Cache::ScaleFactor);
    theme->setAtlas(QStringLiteral("asset"));
    theme->setToastFontSize(Cache::NormalFontSize);
    theme->setToastTextColor(QColor::fromRgb(Cache::insideColor));
    theme->setToastSkin(QStringLiteral("bgskinp"));
    theme->setToastSkinCentre(QRectF(16, 4, 8, 2));
    theme->setToastHeight(72 * Cache::PositionRatioX);
    theme->setToastPadding(10);
}
