#include "SceneArt.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr double Pi = 3.14159265358979323846;

QPen outline(const QColor &fill) {
    return QPen(fill.darker(170), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QImage transparentImage(const QSizeF &size, int scale) {
    QImage image(qCeil(size.width() * scale), qCeil(size.height() * scale),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void paintEyes(QPainter &painter, const QPointF &left, const QPointF &right, double radius) {
    for (const QPointF &centre : {left, right}) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(40, 30, 40));
        painter.drawEllipse(centre, radius, radius * 1.2);
        painter.setBrush(Qt::white);
        painter.drawEllipse(centre + QPointF(radius * 0.35, -radius * 0.45), radius * 0.4,
                            radius * 0.4);
    }
}

void paintSmile(QPainter &painter, const QRectF &box) {
    painter.setPen(QPen(QColor(120, 40, 60), 2.5, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(box, 200 * 16, 140 * 16);
}

} // namespace

SceneArt::SceneArt(const SampleItem &item, int scale)
    : m_item(item)
    , m_scale(scale) {}

QStringList SceneArt::partNames() {
    return {u"backdrop"_s, u"ground"_s, u"sun"_s, u"cloud"_s, u"star"_s, u"body"_s,
            u"head"_s,     u"ear"_s,    u"arm"_s, u"bird"_s,  u"wing"_s};
}

QSizeF SceneArt::partSize(const QString &name) {
    static const QHash<QString, QSizeF> sizes = {{u"backdrop"_s, {BackdropSide, BackdropSide}},
                                                 {u"ground"_s, {400, 130}},
                                                 {u"sun"_s, {96, 96}},
                                                 {u"cloud"_s, {130, 72}},
                                                 {u"star"_s, {28, 28}},
                                                 {u"body"_s, {76, 84}},
                                                 {u"head"_s, {86, 76}},
                                                 {u"ear"_s, {26, 56}},
                                                 {u"arm"_s, {20, 44}},
                                                 {u"bird"_s, {44, 32}},
                                                 {u"wing"_s, {26, 18}}};
    return sizes.value(name);
}

QImage SceneArt::part(const QString &name) const {
    QImage image = transparentImage(partSize(name), m_scale);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(m_scale, m_scale);
    paintPart(painter, name);
    return image;
}

void SceneArt::paintPart(QPainter &painter, const QString &name) const {
    const QSizeF size = partSize(name);
    const QRectF box(QPointF(0, 0), size);
    const QRectF inner = box.adjusted(2, 2, -2, -2);
    const QColor fur = m_item.heroColour;

    if (name == u"ground") {
        QPainterPath hill;
        hill.moveTo(inner.bottomLeft());
        hill.lineTo(inner.left(), inner.top() + 40);
        hill.cubicTo(inner.left() + 120, inner.top() - 10, inner.right() - 140, inner.top() + 30,
                     inner.right(), inner.top() + 20);
        hill.lineTo(inner.bottomRight());
        hill.closeSubpath();
        QLinearGradient green(box.topLeft(), box.bottomLeft());
        green.setColorAt(0, m_item.hillColour.lighter(115));
        green.setColorAt(1, m_item.hillColour.darker(120));
        painter.setPen(outline(m_item.hillColour));
        painter.setBrush(green);
        painter.drawPath(hill);
        // A scatter of flowers along the grass.
        const QColor petals[] = {QColor(255, 120, 160), QColor(255, 220, 80), QColor(160, 130, 255),
                                 QColor(255, 255, 255)};
        for (int i = 0; i < 9; ++i) {
            const QPointF centre(24 + i * 43.0, 70 + 22 * std::sin(i * 1.7));
            painter.setPen(Qt::NoPen);
            painter.setBrush(petals[i % 4]);
            for (int p = 0; p < 5; ++p) {
                const double angle = p * 2 * Pi / 5;
                painter.drawEllipse(centre + QPointF(6 * std::cos(angle), 6 * std::sin(angle)), 4.5,
                                    4.5);
            }
            painter.setBrush(QColor(255, 170, 40));
            painter.drawEllipse(centre, 3.5, 3.5);
        }
    } else if (name == u"sun") {
        const QPointF centre = box.center();
        if (m_item.night) {
            QPainterPath moon;
            moon.addEllipse(centre, 36, 36);
            QPainterPath bite;
            bite.addEllipse(centre + QPointF(18, -12), 30, 30);
            painter.setPen(outline(QColor(255, 230, 140)));
            painter.setBrush(QColor(255, 236, 160));
            painter.drawPath(moon.subtracted(bite));
            painter.setPen(QPen(QColor(150, 110, 40), 2.5, Qt::SolidLine, Qt::RoundCap));
            painter.drawArc(QRectF(centre + QPointF(-26, -8), QSizeF(10, 6)), 200 * 16, 140 * 16);
        } else {
            painter.setPen(QPen(QColor(255, 170, 30), 5, Qt::SolidLine, Qt::RoundCap));
            for (int i = 0; i < 12; ++i) {
                const double angle = i * Pi / 6;
                painter.drawLine(centre + QPointF(34 * std::cos(angle), 34 * std::sin(angle)),
                                 centre + QPointF(45 * std::cos(angle), 45 * std::sin(angle)));
            }
            QRadialGradient glow(centre, 30);
            glow.setColorAt(0, QColor(255, 250, 170));
            glow.setColorAt(1, QColor(255, 200, 40));
            painter.setPen(outline(QColor(255, 190, 40)));
            painter.setBrush(glow);
            painter.drawEllipse(centre, 29, 29);
            paintEyes(painter, centre + QPointF(-10, -5), centre + QPointF(10, -5), 3.5);
            paintSmile(painter, QRectF(centre + QPointF(-11, -6), QSizeF(22, 18)));
        }
    } else if (name == u"cloud") {
        QPainterPath cloud;
        // Winding fill lets simplified() merge the puffs into one outline.
        cloud.setFillRule(Qt::WindingFill);
        cloud.addEllipse(QRectF(6, 26, 50, 40));
        cloud.addEllipse(QRectF(30, 6, 56, 56));
        cloud.addEllipse(QRectF(70, 20, 54, 44));
        cloud.addRoundedRect(QRectF(18, 40, 92, 26), 13, 13);
        painter.setPen(outline(QColor(170, 190, 220)));
        painter.setBrush(m_item.night ? QColor(200, 205, 235) : QColor(255, 255, 255));
        painter.drawPath(cloud.simplified());
        paintEyes(painter, QPointF(52, 40), QPointF(76, 40), 3.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 170, 190, 160));
        painter.drawEllipse(QPointF(42, 50), 6, 4);
        painter.drawEllipse(QPointF(86, 50), 6, 4);
    } else if (name == u"star") {
        QPainterPath star;
        for (int i = 0; i < 10; ++i) {
            const double radius = i % 2 == 0 ? 12.5 : 5.5;
            const double angle = -Pi / 2 + i * Pi / 5;
            const QPointF point =
                box.center() + QPointF(radius * std::cos(angle), radius * std::sin(angle));
            i == 0 ? star.moveTo(point) : star.lineTo(point);
        }
        star.closeSubpath();
        painter.setPen(outline(QColor(255, 200, 40)));
        painter.setBrush(QColor(255, 230, 90));
        painter.drawPath(star);
    } else if (name == u"body") {
        painter.setPen(outline(fur));
        painter.setBrush(fur);
        painter.drawEllipse(inner);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_item.bellyColour);
        painter.drawEllipse(
            QRectF(inner.left() + 16, inner.top() + 22, inner.width() - 32, inner.height() - 30));
    } else if (name == u"head") {
        painter.setPen(outline(fur));
        painter.setBrush(fur);
        painter.drawEllipse(inner);
        const QPointF centre = inner.center();
        if (m_item.hero == SampleItem::Hero::Bear) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_item.bellyColour);
            painter.drawEllipse(centre + QPointF(0, 14), 18, 13);
        }
        paintEyes(painter, centre + QPointF(-16, -6), centre + QPointF(16, -6), 5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 140, 170, 170));
        painter.drawEllipse(centre + QPointF(-26, 10), 8, 5);
        painter.drawEllipse(centre + QPointF(26, 10), 8, 5);
        if (m_item.hero == SampleItem::Hero::Chick) {
            QPainterPath beak;
            beak.moveTo(centre + QPointF(-9, 6));
            beak.lineTo(centre + QPointF(9, 6));
            beak.lineTo(centre + QPointF(0, 18));
            beak.closeSubpath();
            painter.setPen(outline(QColor(255, 150, 40)));
            painter.setBrush(QColor(255, 160, 40));
            painter.drawPath(beak);
        } else {
            painter.setBrush(QColor(200, 80, 100));
            painter.drawEllipse(centre + QPointF(0, 7), 5, 3.5);
            paintSmile(painter, QRectF(centre + QPointF(-9, 2), QSizeF(18, 14)));
        }
        if (m_item.hero == SampleItem::Hero::Cat) {
            painter.setPen(QPen(fur.darker(200), 1.5, Qt::SolidLine, Qt::RoundCap));
            for (int side : {-1, 1}) {
                for (int i = -1; i <= 1; ++i)
                    painter.drawLine(centre + QPointF(side * 14, 9),
                                     centre + QPointF(side * 36, 6 + i * 6));
            }
        }
    } else if (name == u"ear") {
        painter.setPen(outline(fur));
        painter.setBrush(fur);
        switch (m_item.hero) {
        case SampleItem::Hero::Bunny:
            painter.drawEllipse(inner);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 180, 200));
            painter.drawEllipse(inner.adjusted(6, 8, -6, -8));
            break;
        case SampleItem::Hero::Cat: {
            QPainterPath ear;
            ear.moveTo(inner.left(), inner.bottom());
            ear.lineTo(inner.center().x(), inner.top() + 14);
            ear.lineTo(inner.right(), inner.bottom());
            ear.closeSubpath();
            painter.drawPath(ear);
            break;
        }
        case SampleItem::Hero::Bear:
            painter.drawEllipse(QRectF(inner.center().x() - 12, inner.bottom() - 30, 24, 24));
            painter.setBrush(m_item.bellyColour);
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QRectF(inner.center().x() - 6, inner.bottom() - 24, 12, 12));
            break;
        case SampleItem::Hero::Chick:
            painter.drawEllipse(QRectF(inner.left() + 4, inner.bottom() - 22, 14, 20));
            break;
        }
    } else if (name == u"arm") {
        painter.setPen(outline(fur));
        painter.setBrush(fur);
        painter.drawRoundedRect(inner, 8, 8);
    } else if (name == u"bird") {
        const QColor feathers(90, 170, 255);
        painter.setPen(outline(feathers));
        painter.setBrush(feathers);
        painter.drawEllipse(QRectF(4, 4, 34, 24));
        QPainterPath beak;
        beak.moveTo(36, 12);
        beak.lineTo(43, 16);
        beak.lineTo(36, 19);
        beak.closeSubpath();
        painter.setBrush(QColor(255, 170, 40));
        painter.setPen(outline(QColor(255, 170, 40)));
        painter.drawPath(beak);
        paintEyes(painter, QPointF(29, 12), QPointF(29, 12), 2.5);
    } else if (name == u"wing") {
        const QColor feathers(60, 130, 230);
        painter.setPen(outline(feathers));
        painter.setBrush(feathers);
        painter.drawEllipse(inner);
    }
}

void SceneArt::paintSky(QPainter &painter, const QRectF &area) const {
    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0, m_item.skyTop);
    sky.setColorAt(1, m_item.skyBottom);
    painter.fillRect(area, sky);
    if (m_item.night) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 220, 200));
        // A fixed pseudo-random scatter, the same in every build.
        quint32 seed = 12345;
        const auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) / double(1 << 24);
        };
        const double size = area.width() / 360.0;
        for (int i = 0; i < 40; ++i) {
            const QPointF point(area.left() + next() * area.width(),
                                area.top() + next() * area.height() * 0.6);
            const double radius = (0.8 + next()) * size;
            painter.drawEllipse(point, radius, radius);
        }
    }
    // Far hills in two soft layers.
    for (int layer = 0; layer < 2; ++layer) {
        QPainterPath hills;
        const double base = area.top() + area.height() * (0.62 + layer * 0.08);
        hills.moveTo(area.left(), area.bottom());
        hills.lineTo(area.left(), base);
        for (int i = 0; i <= 6; ++i) {
            const double x = area.left() + area.width() * i / 6.0;
            hills.quadTo(x - area.width() / 12.0, base - (layer == 0 ? 40 : 25) * ((i % 2) + 0.5),
                         x, base);
        }
        hills.lineTo(area.right(), area.bottom());
        hills.closeSubpath();
        QColor colour = m_item.hillColour;
        colour.setAlpha(layer == 0 ? 110 : 170);
        painter.setPen(Qt::NoPen);
        painter.setBrush(layer == 0 ? colour.lighter(130) : colour);
        painter.drawPath(hills);
    }
}

QImage SceneArt::background() const {
    QImage image(360 * m_scale, 640 * m_scale, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(m_scale, m_scale);
    paintSky(painter, QRectF(0, 0, 360, 640));
    return image;
}

void SceneArt::paintPoster(QPainter &painter, const QSizeF &size, bool withTitle) const {
    paintSky(painter, QRectF(QPointF(0, 0), size));
    const auto place = [&](const QString &name, const QPointF &centre, double zoom, double angle) {
        const QSizeF partBox = partSize(name);
        painter.save();
        painter.translate(centre);
        painter.rotate(angle);
        painter.scale(zoom, zoom);
        painter.translate(-partBox.width() / 2, -partBox.height() / 2);
        paintPart(painter, name);
        painter.restore();
    };
    const double w = size.width();
    const double h = size.height();
    const double zoom = std::min(w / 360.0, h / 400.0) * 1.6;
    place(u"sun"_s, {withTitle ? w * 0.07 : w * 0.2, h * 0.16}, zoom * 0.8, 0);
    place(u"cloud"_s, {w * 0.72, withTitle ? h * 0.13 : h * 0.2}, zoom * 0.7, 0);
    place(u"star"_s, {w * 0.5, h * 0.1}, zoom * 0.6, 12);
    place(u"ground"_s, {w * 0.5, h - 40 * zoom}, std::max(zoom, w / 380.0), 0);
    // On a slide the title takes the right-hand side, where a right-to-left reader starts.
    const QPointF hero(withTitle ? w * 0.24 : w * 0.5, h - 100 * zoom);
    place(u"arm"_s, hero + QPointF(-34, -14) * zoom, zoom, 30);
    place(u"arm"_s, hero + QPointF(34, -14) * zoom, zoom, -40);
    place(u"body"_s, hero, zoom, 0);
    // Where the skeleton's bones put them: the head 64 above the body, the ears 54 above that.
    place(u"ear"_s, hero + QPointF(-24, -118) * zoom, zoom, -12);
    place(u"ear"_s, hero + QPointF(24, -118) * zoom, zoom, 12);
    place(u"head"_s, hero + QPointF(0, -64) * zoom, zoom, 0);
    place(u"bird"_s, hero + QPointF(46, -112) * zoom, zoom * 0.9, -8);
    place(u"wing"_s, hero + QPointF(42, -114) * zoom, zoom * 0.9, -30);
    if (withTitle)
        paintTitle(painter, QRectF(w * 0.42, h * 0.12, w * 0.55, h * 0.76));
}

void SceneArt::paintTitle(QPainter &painter, const QRectF &band) const {
    // Laid out in device pixels, where the glyphs are measured as they are drawn: the name is
    // as large as its wrapped lines fit the band, so no line is cut off at any scale.
    const QRect box = painter.transform().mapRect(band).toAlignedRect();
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;
    QFont font(u"Noto Sans Arabic"_s);
    font.setBold(true);
    int pixels = int(band.height() * 0.18 * m_scale);
    for (; pixels > m_scale * 6; --pixels) {
        font.setPixelSize(pixels);
        const QRect needed = QFontMetrics(font).boundingRect(box, flags, m_item.name);
        if (box.contains(needed))
            break;
    }
    font.setPixelSize(pixels);
    painter.save();
    painter.resetTransform();
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 0, 90));
    painter.drawText(box.translated(2 * m_scale, 2 * m_scale), flags, m_item.name);
    painter.setPen(Qt::white);
    painter.drawText(box, flags, m_item.name);
    painter.restore();
}

QImage SceneArt::thumbnail() const {
    // 288 × 512 design units: at 1x a third of that.
    QImage image(96 * m_scale, 171 * m_scale, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(m_scale, m_scale);
    paintPoster(painter, QSizeF(96, 171), false);
    return image;
}

QImage SceneArt::slide() const {
    // Twice as wide as high, about the stage's width.
    QImage image(340 * m_scale, 170 * m_scale, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(m_scale, m_scale);
    paintPoster(painter, QSizeF(340, 170), true);
    return image;
}
