#include "elements/home/IconImageProvider.h"

#include "engine/assets/AtlasImageProvider.h"

using namespace Qt::StringLiterals;

IconImageProvider::IconImageProvider(AssetManager &assets)
    : QQuickImageProvider(QQuickImageProvider::Image)
    , m_assets(assets) {}

QImage IconImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize) {
    QImage image;
    if (const QImage *cached = m_iconCache.object(id)) {
        image = *cached;
    } else {
        QSize decoded;
        image = AtlasImageProvider(&m_assets).requestImage(u"asset/"_s + id, &decoded, {});
        if (!image.isNull())
            m_iconCache.insert(id, new QImage(image));
    }
    if (size)
        *size = image.size();
    if (!image.isNull() && requestedSize.isValid() && !requestedSize.isEmpty())
        return image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}
