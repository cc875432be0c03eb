#pragma once

#include <QQuickImageProvider>

// Serves the small badges ("image://icons/<texture>", textures of the atlas "asset") through
// Cache::iconCache, so that the many tiles showing a flag share a few decoded textures.
// Register it under the id "icons".
class IconImageProvider : public QQuickImageProvider {
public:
    IconImageProvider();
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
