/*
 * Supplies the canvas, the effects and the shapes from which pictures are drawn. A caller makes a
 * canvas, opens a painter on it with beginCanvas(), draws in points, ends the painter and may then
 * apply addShadow() or blur(), which work on the finished pixels. Shapes and buttons use the
 * painter's point scale, while the effects work in pixels and convert point sizes themselves where
 * they take them. Images stay in premultiplied ARGB throughout, which the blur depends on.
 */
#include "Art.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <QtMath>
#include <vector>

namespace Art {

QImage canvas(QSizeF points, qreal scale) {
    QImage image(qRound(points.width() * scale), qRound(points.height() * scale),
                 QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it must be cleared before anything is blended
    // onto it.
    image.fill(Qt::transparent);
    return image;
}

void beginCanvas(QPainter &painter, QImage &image, qreal scale) {
    // begin() resets the painter's state, so the hints and the scale have to follow it. The caller
    // ends the painter, and the image must outlive it.
    painter.begin(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
}

namespace {

// Three box passes approximate a Gaussian; each channel plane is blurred separately.
void boxBlurPlane(std::vector<float> &plane, int width, int height, int radius) {
    if (radius < 1)
        return;
    // A pass cannot write in place: the sliding sum later subtracts source values that would
    // already be overwritten.
    std::vector<float> tmp(plane.size());
    auto pass = [&](std::vector<float> &src, std::vector<float> &dst, bool horizontal) {
        const int lines = horizontal ? height : width;
        const int length = horizontal ? width : height;
        for (int line = 0; line < lines; ++line) {
            auto at = [&](int i) -> float & {
                const int x = horizontal ? i : line;
                const int y = horizontal ? line : i;
                return src[static_cast<size_t>(y) * width + x];
            };
            auto out = [&](int i) -> float & {
                const int x = horizontal ? i : line;
                const int y = horizontal ? line : i;
                return dst[static_cast<size_t>(y) * width + x];
            };
            // Sum of the window centred on the first pixel, with positions outside the line
            // counting as 0. The divisor stays the full window width, so content fades towards the
            // borders.
            float sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += (i >= 0 && i < length) ? at(i) : 0.0f;
            const float norm = 1.0f / float(2 * radius + 1);
            for (int i = 0; i < length; ++i) {
                out(i) = sum * norm;
                const int add = i + radius + 1;
                const int drop = i - radius;
                sum += (add < length ? at(add) : 0.0f) - (drop >= 0 ? at(drop) : 0.0f);
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        // Rows go into `tmp` and columns come back, so after each round the result is in `plane`
        // again.
        pass(plane, tmp, true);
        pass(tmp, plane, false);
    }
}

} // namespace

void blur(QImage &image, int radiusPixels) {
    // Pixels are read as QRgb, so the image must be 32-bit, and premultiplied so that the colour
    // of transparent pixels carries no weight.
    const int w = image.width();
    const int h = image.height();
    std::vector<float> planes[4];
    for (auto &plane : planes)
        plane.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            planes[0][i] = qRed(line[x]);
            planes[1][i] = qGreen(line[x]);
            planes[2][i] = qBlue(line[x]);
            planes[3][i] = qAlpha(line[x]);
        }
    }
    // Three passes of radius r spread about 1.7 r, so the radius is divided to match it.
    const int passRadius = qMax(1, radiusPixels / 2);
    // The halving is integral: a radius of 5 gives passes of 2, while 0 and 1 both give 1, so some
    // blur is applied even then.
    for (auto &plane : planes)
        boxBlurPlane(plane, w, h, passRadius);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            // Planes are summed and rounded separately and may drift slightly, yet a premultiplied
            // colour must not exceed its alpha. Alpha is clamped first and then caps the other
            // three.
            const int a = qBound(0, qRound(planes[3][i]), 255);
            line[x] = qRgba(qMin(a, qRound(planes[0][i])), qMin(a, qRound(planes[1][i])),
                            qMin(a, qRound(planes[2][i])), a);
        }
    }
}

void addShadow(QImage &image, qreal scale, QPointF offsetPoints, qreal blurPoints, qreal opacity) {
    // The shadow has the size of the image, so artwork needs a margin or its shadow is cut off at
    // the edge.
    QImage shadow(image.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter p(&shadow);
        // This painter has no point scale, so the offset is converted to pixels here.
        p.drawImage(offsetPoints * scale, image);
        // SourceIn keeps the alpha already drawn and replaces its colour, turning the picture into
        // a flat silhouette. The block then ends the painter before blur() touches the pixels.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(shadow.rect(), QColor(0x2A, 0x06, 0x5E));
    }
    // 1.6 points at scale 3 make 4.8, rounded to 5 pixels.
    blur(shadow, qMax(1, qRound(blurPoints * scale)));
    QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter p(&result);
    p.setOpacity(opacity);
    p.drawImage(0, 0, shadow);
    // Opacity applies to the shadow alone; the picture goes on top at full strength.
    p.setOpacity(1);
    p.drawImage(0, 0, image);
    p.end();
    image = result;
}

QPainterPath heart(QPointF c, qreal w) {
    // Two lobes and a point, in a box w wide and about 0.9 w high centred on c.
    const qreal h = w * 0.9;
    const qreal top = c.y() - h * 0.42;
    QPainterPath path;
    // Runs from the bottom point up the left side to the dip between the lobes, then down the
    // right side with mirrored control points. A change to one half needs the same change in the
    // other.
    path.moveTo(c.x(), c.y() + h * 0.5);
    path.cubicTo(c.x() - w * 0.12, c.y() + h * 0.36, c.x() - w * 0.5, c.y() + h * 0.12,
                 c.x() - w * 0.5, c.y() - h * 0.14);
    path.cubicTo(c.x() - w * 0.5, top - h * 0.16, c.x() - w * 0.06, top - h * 0.2, c.x(),
                 top + h * 0.06);
    path.cubicTo(c.x() + w * 0.06, top - h * 0.2, c.x() + w * 0.5, top - h * 0.16, c.x() + w * 0.5,
                 c.y() - h * 0.14);
    path.cubicTo(c.x() + w * 0.5, c.y() + h * 0.12, c.x() + w * 0.12, c.y() + h * 0.36, c.x(),
                 c.y() + h * 0.5);
    path.closeSubpath();
    return path;
}

QPainterPath star(QPointF c, qreal outer, qreal inner, int points, qreal rotation) {
    QPainterPath path;
    for (int i = 0; i < points * 2; ++i) {
        const qreal r = (i % 2 == 0) ? outer : inner;
        // Tips and notches alternate every 180 / points degrees, 36 for five points. As y grows
        // downwards, a rotation of -90 puts the first tip at the top.
        const qreal a = qDegreesToRadians(rotation + i * 180.0 / points);
        const QPointF pt(c.x() + r * qCos(a), c.y() + r * qSin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

void discButton(QPainter &painter, QPointF centre, qreal radius, const QColor &base) {
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(white);
    painter.drawEllipse(centre, radius, radius);
    QLinearGradient face(centre.x(), centre.y() - radius, centre.x(), centre.y() + radius);
    face.setColorAt(0, base.lighter(135));
    face.setColorAt(0.55, base);
    // Darkening white would turn it grey; a white button shades towards lilac instead.
    face.setColorAt(1, base == white ? lilac : base.darker(125));
    painter.setBrush(face);
    // The face is 9% smaller than the white disc beneath, leaving a rim: a radius of 20 gives a
    // face of 18.2 and a rim of 1.8.
    const qreal inner = radius - radius * 0.09;
    painter.drawEllipse(centre, inner, inner);
    // A soft gloss on the upper half keeps the button friendly rather than flat.
    QRadialGradient gloss(centre.x() - inner * 0.3, centre.y() - inner * 0.55, inner * 0.9);
    gloss.setColorAt(0, QColor(255, 255, 255, 90));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    painter.setBrush(gloss);
    painter.drawEllipse(centre, inner, inner);
    painter.restore();
}

QPen roundPen(const QColor &color, qreal width) {
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

} // namespace Art
