#pragma once

#include "engine/skeleton/TransformData.h"

#include <QString>

struct BoneData {
    QString name;
    // Index into the armature's bones, which are sorted parent-first; −1 for a root.
    int parent = -1;
    TransformData transform;
    bool inheritTranslation = true;
    bool inheritRotation = true;
    bool inheritScale = true;
    bool inheritReflection = true;
    double length = 0.0;
};
