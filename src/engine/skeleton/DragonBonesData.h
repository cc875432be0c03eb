#pragma once

#include "engine/skeleton/ArmatureData.h"

#include <QList>
#include <QString>

// One parsed skeleton file: its armatures share the file's nested-armature namespace.
struct DragonBonesData {
    QString name;
    QString version;
    int frameRate = 24;
    QList<ArmatureData> armatures;

    const ArmatureData *armature(const QString &armatureName) const;
};
