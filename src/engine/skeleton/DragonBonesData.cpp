#include "engine/skeleton/DragonBonesData.h"

#include <algorithm>

const ArmatureData *DragonBonesData::armature(const QString &armatureName) const {
    const auto found = std::find_if(armatures.cbegin(), armatures.cend(),
                                    [&](const ArmatureData &a) { return a.name == armatureName; });
    return found == armatures.cend() ? nullptr : &*found;
}
