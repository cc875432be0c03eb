#include "engine/skeleton/DragonBonesData.h"

#include "engine/EngineLogging.h"

#include <algorithm>

const ArmatureData *DragonBonesData::armature(const QString &armatureName) const {
    const auto found = std::find_if(armatures.cbegin(), armatures.cend(),
                                    [&](const ArmatureData &a) { return a.name == armatureName; });
    return found == armatures.cend() ? nullptr : &*found;
}

void DragonBonesData::reportProblem(const QString &armatureName, const QString &problem) {
    const QString line = QStringLiteral("armature \"%1\": %2").arg(armatureName, problem);
    if (m_problems.contains(line))
        return;
    m_problems.append(line);
    qCWarning(lcEngineSkeleton).noquote() << (name.isEmpty() ? line : name + u": " + line);
}
