#include "core/EffectPlacement.h"

#include "core/DisplayMetrics.h"
#include "engine/display/DisplayObject.h"

#include <QRectF>

const QStringList &EffectPlacement::updownEffects() {
    static const QStringList effects{QStringLiteral("rain"), QStringLiteral("snow"),
                                     QStringLiteral("storm"), QStringLiteral("dandelion")};
    return effects;
}

const QStringList &EffectPlacement::bottomupEffects() {
    static const QStringList effects{QStringLiteral("bubble"), QStringLiteral("fire"),
                                     QStringLiteral("flame")};
    return effects;
}

double EffectPlacement::designWidth(int scaleFactor) {
    return 1080.0 * scaleFactor / 3.0;
}

double EffectPlacement::designHeight(int scaleFactor) {
    return 1920.0 * scaleFactor / 3.0;
}

EffectPlacement EffectPlacement::forEffect(const QString &effect, const QString &senderName,
                                           const DisplayObject &sender,
                                           const DisplayMetrics &metrics) {
    EffectPlacement placement;
    if (senderName != QLatin1String(RootArmature)) {
        // The effect is the sender's child, so the sender's place in its parent is already
        // applied to it; it stands at the middle of what the sender draws now.
        const QPointF centre = sender.localBounds().center();
        placement.x = centre.x();
        placement.y = centre.y();
        placement.xVariance = sender.width() * metrics.positionRatioX;
        placement.yVariance = sender.height() * metrics.positionRatioY;
        return placement;
    }
    placement.xVariance = designWidth(metrics.scaleFactor);
    if (updownEffects().contains(effect)) {
        placement.y = -designHeight(metrics.scaleFactor) / 2;
        if (effect == u"dandelion")
            placement.yVariance = designHeight(metrics.scaleFactor);
    } else if (bottomupEffects().contains(effect)) {
        placement.y = designHeight(metrics.scaleFactor) / 2;
    } else if (effect == u"dust") {
        placement.yVariance = designHeight(metrics.scaleFactor);
    }
    return placement;
}
