#include "engine/display/Texture.h"

#include <QPainter>
#include <QTransform>

namespace {
qreal positive(qreal scale) {
    return scale > 0 ? scale : 1.0;
}
} // namespace

Texture::Texture(QImage page, const QRectF &region, bool rotated, const QRectF &frame, qreal scale,
                 const QPointF &pivot)
    : m_page(std::move(page))
    , m_region(region)
    , m_rotated(rotated)
    , m_scale(positive(scale)) {
    if (frame.width() > 0 && frame.height() > 0) {
        m_frame = QRectF(frame.x() / m_scale, frame.y() / m_scale, frame.width() / m_scale,
                         frame.height() / m_scale);
    }
    m_pivot = pivot / m_scale;
    const QRectF drawn = quadRect();
    m_quad.left = float(drawn.left());
    m_quad.top = float(drawn.top());
    m_quad.right = float(drawn.right());
    m_quad.bottom = float(drawn.bottom());
    const QPointF corners[4] = {pageCoordinate(0, 0), pageCoordinate(1, 0), pageCoordinate(1, 1),
                                pageCoordinate(0, 1)};
    for (int i = 0; i < 4; ++i) {
        m_quad.u[i] = float(corners[i].x());
        m_quad.v[i] = float(corners[i].y());
    }
    m_pageKey = m_page.cacheKey();
}

std::shared_ptr<const Texture> Texture::fromImage(const QImage &image, qreal scale) {
    return std::make_shared<const Texture>(image, QRectF(QPointF(0, 0), QSizeF(image.size())),
                                           false, QRectF(), scale);
}

qreal Texture::width() const {
    return (m_rotated ? m_region.height() : m_region.width()) / m_scale;
}

qreal Texture::height() const {
    return (m_rotated ? m_region.width() : m_region.height()) / m_scale;
}

qreal Texture::frameWidth() const {
    return hasFrame() ? m_frame.width() : width();
}

qreal Texture::frameHeight() const {
    return hasFrame() ? m_frame.height() : height();
}

QRectF Texture::quadRect() const {
    if (hasFrame())
        return QRectF(-m_frame.x(), -m_frame.y(), width(), height());
    return QRectF(0, 0, width(), height());
}

QPointF Texture::pageCoordinate(qreal u, qreal v) const {
    const qreal pageWidth = m_page.width() > 0 ? m_page.width() : 1;
    const qreal pageHeight = m_page.height() > 0 ? m_page.height() : 1;
    // A rotated region is stored turned clockwise: the upright top-left is its top-right corner.
    const QPointF pixel = m_rotated ? QPointF(m_region.x() + (1 - v) * m_region.width(),
                                              m_region.y() + u * m_region.height())
                                    : QPointF(m_region.x() + u * m_region.width(),
                                              m_region.y() + v * m_region.height());
    return QPointF(pixel.x() / pageWidth, pixel.y() / pageHeight);
}

QImage Texture::toImage() const {
    QImage region = m_page.copy(m_region.toAlignedRect());
    if (m_rotated)
        region = region.transformed(QTransform().rotate(-90));
    if (!hasFrame())
        return region;
    const QSize frameSize = QSizeF(m_frame.width() * m_scale, m_frame.height() * m_scale).toSize();
    QImage framed(frameSize, QImage::Format_ARGB32_Premultiplied);
    framed.fill(Qt::transparent);
    QPainter painter(&framed);
    painter.drawImage(QPointF(-m_frame.x() * m_scale, -m_frame.y() * m_scale), region);
    return framed;
}
