#include "core/EffectPlacement.h"

#include "core/Cache.h"
#include "engine/display/DisplayObject.h"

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

double EffectPlacement::designWidth() {
    return 1080.0 * Cache::ScaleFactor / 3.0;
}

double EffectPlacement::designHeight() {
    return 1920.0 * Cache::ScaleFactor / 3.0;
}

EffectPlacement EffectPlacement::forEffect(const QString &effect, const QString &senderName,
                                           const DisplayObject &sender) {
    EffectPlacement placement;
    if (senderName != QLatin1String(RootArmature)) {
        placement.x = sender.x();
        placement.y = sender.y();
        placement.xVariance = sender.width() * Cache::PositionRatioX;
        placement.yVariance = sender.height() * Cache::PositionRatioY;
        return placement;
    }
    placement.xVariance = designWidth();
    if (updownEffects().contains(effect)) {
        placement.y = -designHeight() / 2;
        if (effect == u"dandelion")
            placement.yVariance = designHeight();
    } else if (bottomupEffects().contains(effect)) {
        placement.y = designHeight() / 2;
    } else if (effect == u"dust") {
        placement.yVariance = designHeight();
    }
    return placement;
}
