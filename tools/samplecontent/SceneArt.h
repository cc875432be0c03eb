#pragma once

#include "SampleItem.h"

#include <QImage>
#include <QString>
#include <QStringList>

// Draws the pictures of an item at a scale factor: the scene's parts (atlas regions), the
// background picture, the thumbnail and the slide. Sizes are given at 1x and multiplied by
// the scale, so each density gets its own crisp pixels.
class SceneArt {
public:
    SceneArt(const SampleItem &item, int scale);

    // The clear "backdrop" part, stretched over the design area, gives the root armature's
    // swipes somewhere to start where nothing is drawn.
    static constexpr double BackdropSide = 4;

    static QStringList partNames();
    // The size of a part at 1x, in scene units.
    static QSizeF partSize(const QString &name);

    QImage part(const QString &name) const;
    QImage background() const;
    QImage thumbnail() const;
    QImage slide() const;

private:
    void paintPart(QPainter &painter, const QString &name) const;
    void paintSky(QPainter &painter, const QRectF &area) const;
    void paintPoster(QPainter &painter, const QSizeF &size, bool withTitle) const;
    void paintTitle(QPainter &painter, const QRectF &band) const;

    const SampleItem &m_item;
    int m_scale;
};
