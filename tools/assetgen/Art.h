#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSizeF>

// Shared drawing vocabulary of the generated artwork. Every picture is drawn in points (stage
// units); a painter made by `beginCanvas` maps one point to `scale` pixels, so the 1x, 2x and
// 3x sets come from the same drawing code.
namespace Art {

inline const QColor purple{0x80, 0x22, 0xFA};
inline const QColor purpleDark{0x5A, 0x10, 0xC0};
inline const QColor purpleLight{0xB0, 0x7A, 0xFF};
inline const QColor lilac{0xEE, 0xE2, 0xFF};
inline const QColor white{0xFF, 0xFF, 0xFF};
inline const QColor yellow{0xFF, 0xC9, 0x3C};
inline const QColor orange{0xFF, 0x92, 0x3C};
inline const QColor pink{0xFF, 0x4F, 0x8B};
inline const QColor green{0x2F, 0xC2, 0x72};
inline const QColor coral{0xFF, 0x5A, 0x5F};
inline const QColor sky{0x5B, 0xB8, 0xFF};

QImage canvas(QSizeF points, qreal scale);
// A painter on `image` with antialiasing and the point-to-pixel transform applied.
void beginCanvas(QPainter &painter, QImage &image, qreal scale);

// Soft drop shadow under everything drawn so far, cast by the image's own alpha.
void addShadow(QImage &image, qreal scale, QPointF offsetPoints = {0, 1.2}, qreal blurPoints = 1.6,
               qreal opacity = 0.35);
// Blurs the alpha and colour of the image in place (a soft particle or glow).
void blur(QImage &image, int radiusPixels);

QPainterPath heart(QPointF centre, qreal width);
QPainterPath star(QPointF centre, qreal outerRadius, qreal innerRadius, int points,
                  qreal rotationDegrees = -90);

// The round purple button face the player and header icons sit on.
void discButton(QPainter &painter, QPointF centre, qreal radius, const QColor &base);
QPen roundPen(const QColor &color, qreal width);

} // namespace Art
