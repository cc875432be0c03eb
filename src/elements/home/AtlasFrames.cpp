/*
 * Turns the texture names of a loaded atlas into image addresses for the view.
 */
#include "elements/home/AtlasFrames.h"

#include "engine/assets/AssetManager.h"

using namespace Qt::StringLiterals;

QList<QUrl> AtlasFrames::sources(const AssetManager &assets, const QString &atlas) {
    const auto textures = assets.getTextureAtlas(atlas);
    if (!textures)
        return {};
    const QStringList names = textures->getNames();
    QList<QUrl> sources;
    for (const QString &name : std::as_const(names))
        sources << QUrl(u"image://atlas/"_s + atlas + u'/' + name);
    return sources;
}
