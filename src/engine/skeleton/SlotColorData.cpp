#include "engine/skeleton/SlotColorData.h"

#include "engine/skeleton/SkeletonJson.h"

#include <algorithm>

SlotColorData SlotColorData::fromJson(const QJsonObject &object) {
    static const QLatin1String keys[ChannelCount] = {
        QLatin1String("aM"), QLatin1String("rM"), QLatin1String("gM"), QLatin1String("bM"),
        QLatin1String("aO"), QLatin1String("rO"), QLatin1String("gO"), QLatin1String("bO")};
    SlotColorData color;
    for (int channel = AlphaMultiplier; channel <= BlueMultiplier; ++channel)
        color.values[channel] =
            std::clamp(SkeletonJson::number(object, keys[channel], 100.0), 0.0, 100.0) / 100.0;
    for (int channel = AlphaOffset; channel < ChannelCount; ++channel)
        color.values[channel] =
            std::clamp(SkeletonJson::number(object, keys[channel], 0.0), -255.0, 255.0);
    return color;
}
