#pragma once

#include "engine/skeleton/ArmatureData.h"

#include <QList>
#include <QString>
#include <QStringList>

// One parsed skeleton file: its armatures share the file's nested-armature namespace.
struct DragonBonesData {
    QString name;
    QString version;
    int frameRate = 24;
    QList<ArmatureData> armatures;

    const ArmatureData *armature(const QString &armatureName) const;

    // What the runtime could not play as the data asks, one human-readable line per problem
    // and armature: the parts it repaired, skipped or drew differently.
    QStringList problems() const { return m_problems; }
    // Records and logs a problem once; later reports of the same line are dropped.
    void reportProblem(const QString &armatureName, const QString &problem);

private:
    QStringList m_problems;
};
