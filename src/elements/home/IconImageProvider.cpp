#include "elements/home/IconImageProvider.h"

#include "core/Cache.h"
#include "engine/assets/AtlasImageProvider.h"

using namespace Qt::StringLiterals;

IconImageProvider::IconImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage IconImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize) {
    QImage image;
    if (const QImage *cached = Cache::iconCache.object(id)) {
        image = *cached;
    } else if (Cache::assets) {
        QSize decoded;
        image = AtlasImageProvider(Cache::assets).requestImage(u"asset/"_s + id, &decoded, {});
        if (!image.isNull())
            Cache::iconCache.insert(id, new QImage(image));
    }
    if (size)
        *size = image.size();
    if (!image.isNull() && requestedSize.isValid() && !requestedSize.isEmpty())
        return image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}
