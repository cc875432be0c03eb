#include "engine/assets/AtlasImageProvider.h"

#include "engine/assets/AssetManager.h"
#include "engine/display/Texture.h"

AtlasImageProvider::AtlasImageProvider(AssetManager *assets)
    : QQuickImageProvider(QQuickImageProvider::Image)
    , m_assets(assets) {}

QImage AtlasImageProvider::requestImage(const QString &id, QSize *size,
                                        const QSize &requestedSize) {
    // Texture names may contain "/", so only the first one separates the atlas name.
    const qsizetype slash = id.indexOf(u'/');
    // Qualified: QQuickImageProvider has an enumerator called Texture.
    std::shared_ptr<const ::Texture> texture;
    if (slash > 0) {
        if (const auto atlas = m_assets->getTextureAtlas(id.left(slash)))
            texture = atlas->getTexture(id.mid(slash + 1));
    }
    if (!texture)
        texture = m_assets->getTexture(id);
    if (!texture)
        return {};
    QImage image = texture->toImage();
    if (size)
        *size = image.size();
    if (requestedSize.width() > 0 || requestedSize.height() > 0) {
        image = image.scaled(requestedSize.width() > 0 ? requestedSize.width() : image.width(),
                             requestedSize.height() > 0 ? requestedSize.height() : image.height(),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}
