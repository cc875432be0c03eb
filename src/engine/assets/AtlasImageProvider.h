#pragma once

#include <QQuickImageProvider>

class AssetManager;

// Serves textures of an AssetManager to QML: "image://atlas/<atlas>/<texture>" for a region of
// an atlas, "image://atlas/<texture>" for any texture by name. The picture is upright with its
// trim restored. Register it under the id "atlas"; the manager must outlive
// the QML engine.
class AtlasImageProvider : public QQuickImageProvider {
public:
    explicit AtlasImageProvider(AssetManager *assets);

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

private:
    AssetManager *m_assets;
};
