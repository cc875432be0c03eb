#pragma once

#include <QString>

class AtlasPacker;

// Packs `atlas` and writes <folder>/<baseName>.png with its Starling XML description,
// <folder>/<baseName>.xml; false with a message on failure.
bool writeStarlingAtlas(AtlasPacker &atlas, const QString &folder, const QString &baseName,
                        QString *error);
