#pragma once

#include <QJsonObject>
#include <QString>

class AtlasPacker;

// The skeleton runtime's atlas JSON of a packed atlas, one atlas pixel per armature unit; the
// page is the package's entry "5".
QJsonObject atlasJson(const AtlasPacker &atlas, const QString &name);
