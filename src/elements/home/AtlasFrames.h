#pragma once

#include <QList>
#include <QString>
#include <QUrl>

class AssetManager;

// The pictures of an animated icon: every texture of an atlas, in the order of their names.
class AtlasFrames {
public:
    AtlasFrames() = delete;

    // "image://atlas/<atlas>/<texture>" addresses; empty when the textures are not loaded.
    static QList<QUrl> sources(const AssetManager &assets, const QString &atlas);
};
