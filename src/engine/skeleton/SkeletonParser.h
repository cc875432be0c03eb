#pragma once

#include "engine/skeleton/DragonBonesData.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

#include <optional>

// Reads DragonBones skeleton JSON (4.0 to 5.5 and files compatible with 5.5). Unknown keys
// and optional features are skipped; data that cannot form a skeleton (no armature, a slot
// or bone hanging on a missing bone, a parent cycle, an armature nesting itself) is refused
// with a message in *error.
class SkeletonParser {
public:
    static std::optional<DragonBonesData> parse(const QJsonDocument &document, QString *error);
    static std::optional<DragonBonesData> parse(const QByteArray &json, QString *error);
};
