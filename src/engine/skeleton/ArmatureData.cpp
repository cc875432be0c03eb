#include "engine/skeleton/ArmatureData.h"

#include <algorithm>

const AnimationData *ArmatureData::animation(const QString &animationName) const {
    const auto found =
        std::find_if(animations.cbegin(), animations.cend(),
                     [&](const AnimationData &a) { return a.name == animationName; });
    return found == animations.cend() ? nullptr : &*found;
}

int ArmatureData::boneIndex(const QString &boneName) const {
    for (qsizetype i = 0; i < bones.size(); ++i) {
        if (bones[i].name == boneName)
            return int(i);
    }
    return -1;
}

int ArmatureData::slotIndex(const QString &slotName) const {
    for (qsizetype i = 0; i < slots.size(); ++i) {
        if (slots[i].name == slotName)
            return int(i);
    }
    return -1;
}

QString ArmatureData::defaultAnimationName() const {
    for (const ActionData &action : defaultActions) {
        if (action.type == ActionData::Type::Play || action.type == ActionData::Type::FadeIn ||
            action.type == ActionData::Type::GotoAndStop)
            return action.name;
    }
    return {};
}
