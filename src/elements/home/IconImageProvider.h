#pragma once

#include <QCache>
#include <QImage>
#include <QQuickImageProvider>
#include <QString>

class AssetManager;

// Serves the small badges ("image://icons/<texture>", textures of the atlas "asset") from a
// cache of its own, so that the many tiles showing a flag share a few decoded textures.
// Register it under the id "icons".
class IconImageProvider : public QQuickImageProvider {
public:
    explicit IconImageProvider(AssetManager &assets);
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

private:
    AssetManager &m_assets;
    // At most 10 textures are kept beyond the copies that images on screen hold.
    QCache<QString, QImage> m_iconCache{10};
};
