#pragma once

#include "engine/skeleton/ActionData.h"
#include "engine/skeleton/AnimationData.h"
#include "engine/skeleton/BoneData.h"
#include "engine/skeleton/SlotData.h"

#include <QHash>
#include <QList>
#include <QString>

struct ArmatureData {
    QString name;
    int frameRate = 24;
    // Parent-first.
    QList<BoneData> bones;
    // Setup draw order, bottom first.
    QList<SlotData> slots;
    QList<AnimationData> animations;
    QList<ActionData> defaultActions;

    const AnimationData *animation(const QString &animationName) const;
    int boneIndex(const QString &boneName) const;
    int slotIndex(const QString &slotName) const;
    // The animation the first default play action names, else empty.
    QString defaultAnimationName() const;
};
