#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>

#include <memory>

// A region of an atlas page. The page image is shared between all textures cut from it. Sizes
// are in points: a region P pixels wide measures P / scale points.
class Texture {
public:
    // `region` in page pixels as stored (turned 90° clockwise when `rotated`); `frame` (optional,
    // empty when the region is untrimmed) and `pivot` in page pixels as well, upright.
    Texture(QImage page, const QRectF &region, bool rotated, const QRectF &frame, qreal scale,
            const QPointF &pivot = {});

    // The whole image as one texture.
    static std::shared_ptr<const Texture> fromImage(const QImage &image, qreal scale = 1.0);

    const QImage &page() const { return m_page; }
    QRectF region() const { return m_region; }
    bool rotated() const { return m_rotated; }
    qreal scale() const { return m_scale; }

    // Upright size of the drawn (trimmed) part, in points.
    qreal width() const;
    qreal height() const;
    // The untrimmed frame in points (x, y ≤ 0 are the negated trim offsets); empty if untrimmed.
    QRectF frame() const { return m_frame; }
    bool hasFrame() const { return m_frame.width() > 0 && m_frame.height() > 0; }
    // Size of an image made from this texture: the frame when there is one, else width × height.
    qreal frameWidth() const;
    qreal frameHeight() const;
    // Where the drawn part sits in image-local points (origin at the frame's top-left).
    QRectF quadRect() const;
    QPointF pivot() const { return m_pivot; }

    // Normalised page coordinate of the point (u, v) ∈ [0, 1]² of the upright drawn part.
    QPointF pageCoordinate(qreal u, qreal v) const;
    // quadRect() and the page coordinates of its top-left, top-right, bottom-right and
    // bottom-left corners, in floats, as an image is drawn every frame.
    struct Quad {
        float left, top, right, bottom;
        float u[4], v[4];
    };
    const Quad &quad() const { return m_quad; }
    // The page's QImage::cacheKey(), which batching compares for every quad.
    qint64 pageKey() const { return m_pageKey; }

    // The upright picture in page pixels, trim restored with transparent margins.
    QImage toImage() const;

private:
    // What drawing reads for every quad, first and together.
    Quad m_quad;
    qint64 m_pageKey;
    QImage m_page;
    QRectF m_region;
    bool m_rotated;
    QRectF m_frame;
    qreal m_scale;
    QPointF m_pivot;
};
