#pragma once

#include "engine/skeleton/ActionData.h"
#include "engine/skeleton/AnimationData.h"
#include "engine/skeleton/BoneData.h"
#include "engine/skeleton/SlotData.h"

#include <QHash>
#include <QList>
#include <QString>

// Turns a bone (chain 0) or a bone and its parent (chain 1) toward a target bone's origin.
struct IkConstraintData {
    QString name;
    // The constrained bone, and the chain's first bone (the bone itself, or its parent).
    int bone = 0;
    int root = 0;
    int target = 0;
    bool bendPositive = true;
    double weight = 1.0;
    // Bones below the chain, parent-first, whose transforms follow once it has turned.
    QList<int> dependents;
};

struct ArmatureData {
    QString name;
    int frameRate = 24;
    // Parent-first.
    QList<BoneData> bones;
    // Setup draw order, bottom first.
    QList<SlotData> slots;
    // Applied in this order after the animated poses.
    QList<IkConstraintData> ikConstraints;
    QList<AnimationData> animations;
    QList<ActionData> defaultActions;

    const AnimationData *animation(const QString &animationName) const;
    int boneIndex(const QString &boneName) const;
    int slotIndex(const QString &slotName) const;
    // The animation the first default play action names, else empty.
    QString defaultAnimationName() const;
};
