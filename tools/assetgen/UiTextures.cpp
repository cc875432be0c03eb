#include "UiTextures.h"

#include "Art.h"
#include "AtlasPacker.h"

#include <QFont>
#include <QLinearGradient>
#include <QRadialGradient>
#include <QtMath>
#include <functional>

using namespace Qt::StringLiterals;
using namespace Art;

namespace UiTextures {

namespace {

struct Picture {
    QString name;
    QSizeF points;
    bool shadow;
    std::function<void(QPainter &)> draw;
};

constexpr QPointF kPlayerCentre{24, 23};
constexpr qreal kPlayerRadius = 20.5;
constexpr QPointF kSmallCentre{18, 17.2};
constexpr qreal kSmallRadius = 15.5;

QPainterPath gear(QPointF c, qreal outer, qreal root, qreal hole, int teeth) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    const qreal step = 360.0 / teeth;
    for (int i = 0; i < teeth; ++i) {
        const qreal a = i * step - 90;
        const qreal angles[] = {a - step * 0.5, a - step * 0.27, a - step * 0.17, a + step * 0.17,
                                a + step * 0.27};
        const qreal radii[] = {root, root, outer, outer, root};
        for (int k = 0; k < 5; ++k) {
            const qreal rad = qDegreesToRadians(angles[k]);
            const QPointF pt(c.x() + radii[k] * qCos(rad), c.y() + radii[k] * qSin(rad));
            if (i == 0 && k == 0)
                path.moveTo(pt);
            else
                path.lineTo(pt);
        }
    }
    path.closeSubpath();
    path.addEllipse(c, hole, hole);
    return path;
}

void drawCross(QPainter &p, QPointF c, qreal half, const QColor &color, qreal width) {
    p.setPen(roundPen(color, width));
    p.drawLine(c + QPointF(-half, -half), c + QPointF(half, half));
    p.drawLine(c + QPointF(half, -half), c + QPointF(-half, half));
}

void drawFace(QPainter &p, const QColor &skin, bool happy) {
    discButton(p, kSmallCentre, kSmallRadius, skin);
    const QColor ink(0x3B, 0x16, 0x6E);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QPointF(13.2, 14.4), 1.45, 1.9);
    p.drawEllipse(QPointF(22.8, 14.4), 1.45, 1.9);
    p.setBrush(white);
    p.drawEllipse(QPointF(13.7, 13.7), 0.5, 0.5);
    p.drawEllipse(QPointF(23.3, 13.7), 0.5, 0.5);
    p.setBrush(QColor(0xFF, 0x6F, 0x91, happy ? 120 : 60));
    p.drawEllipse(QPointF(10.6, 19.4), 2.3, 1.6);
    p.drawEllipse(QPointF(25.4, 19.4), 2.3, 1.6);
    QPainterPath mouth;
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(ink, 2.1));
    if (happy) {
        mouth.moveTo(12.2, 19.2);
        mouth.quadTo(18, 26.8, 23.8, 19.2);
    } else {
        mouth.moveTo(13, 24.2);
        mouth.quadTo(18, 19.2, 23, 24.2);
        QPainterPath tear;
        tear.moveTo(11.8, 16.8);
        tear.cubicTo(10.2, 19.6, 10.4, 21.4, 11.8, 21.4);
        tear.cubicTo(13.2, 21.4, 13.4, 19.6, 11.8, 16.8);
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE8, 0xF6, 0xFF));
        p.drawPath(tear);
        p.restore();
    }
    p.drawPath(mouth);
}

void drawFlag(QPainter &p, const QColor &from, const QColor &to, const QString &label,
              const QString &family, bool tick) {
    QPainterPath body;
    body.moveTo(1.5, 1.5);
    body.lineTo(48, 1.5);
    body.lineTo(48, 15.5);
    body.lineTo(1.5, 15.5);
    body.lineTo(5.6, 8.5);
    body.closeSubpath();
    // The ribbon wraps round the tile's right edge; the fold shows below it.
    QPainterPath fold;
    fold.moveTo(45, 15.5);
    fold.lineTo(48, 15.5);
    fold.lineTo(45, 19);
    fold.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(to.darker(160));
    p.drawPath(fold);
    QLinearGradient fill(0, 1.5, 0, 15.5);
    fill.setColorAt(0, from);
    fill.setColorAt(1, to);
    p.setBrush(fill);
    p.setPen(QPen(white, 1.1, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.drawPath(body);
    p.setPen(QPen(QColor(255, 255, 255, 150), 0.7, Qt::DashLine, Qt::FlatCap));
    p.drawLine(QPointF(8, 3.4), QPointF(46.5, 3.4));
    p.drawLine(QPointF(8, 13.6), QPointF(46.5, 13.6));
    QFont font(family);
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    p.setPen(white);
    QRectF textBox(8, 1.5, tick ? 30 : 38, 14);
    p.drawText(textBox, Qt::AlignCenter, label);
    if (tick) {
        p.setPen(roundPen(white, 1.6));
        QPainterPath check;
        check.moveTo(38.8, 8.6);
        check.lineTo(40.8, 10.8);
        check.lineTo(44.4, 6.2);
        p.drawPath(check);
    }
}

void drawSkin(QPainter &p, QRectF rect, qreal radius, const QBrush &fill, const QPen &border) {
    p.setPen(border);
    p.setBrush(fill);
    const qreal inset = border.style() == Qt::NoPen ? 0 : border.widthF() / 2;
    p.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
}

QList<Picture> assetPictures(const QString &family) {
    QList<Picture> list;
    const QSizeF player(48, 48);
    const QSizeF small(36, 36);
    const QSizeF skin(40, 40);

    list.append({u"settings"_s, player, true, [](QPainter &p) {
                     discButton(p, kPlayerCentre, kPlayerRadius, purple);
                     p.setPen(Qt::NoPen);
                     p.setBrush(white);
                     p.drawPath(gear(kPlayerCentre, 13, 9.8, 4.4, 8));
                 }});
    list.append({u"close"_s, player, true, [](QPainter &p) {
                     discButton(p, kPlayerCentre, kPlayerRadius, purple);
                     drawCross(p, kPlayerCentre, 6.6, white, 4.4);
                 }});
    list.append({u"closew"_s, player, true, [](QPainter &p) {
                     discButton(p, kPlayerCentre, kPlayerRadius, white);
                     drawCross(p, kPlayerCentre, 6.6, purple, 4.4);
                 }});
    list.append({u"play"_s, player, true, [](QPainter &p) {
                     discButton(p, kPlayerCentre, kPlayerRadius, purple);
                     QPainterPath tri;
                     tri.moveTo(20, 15.2);
                     tri.lineTo(20, 30.8);
                     tri.lineTo(32.4, 23);
                     tri.closeSubpath();
                     p.setPen(roundPen(white, 3.2));
                     p.setBrush(white);
                     p.drawPath(tri);
                 }});
    list.append({u"pause"_s, player, true, [](QPainter &p) {
                     discButton(p, kPlayerCentre, kPlayerRadius, purple);
                     p.setPen(Qt::NoPen);
                     p.setBrush(white);
                     p.drawRoundedRect(QRectF(17.2, 14.6, 5.2, 16.8), 2.2, 2.2);
                     p.drawRoundedRect(QRectF(25.6, 14.6, 5.2, 16.8), 2.2, 2.2);
                 }});
    list.append({u"childlock"_s, player, true, [](QPainter &p) {
                     discButton(p, kPlayerCentre, kPlayerRadius, purple);
                     p.setPen(roundPen(white, 3));
                     p.setBrush(Qt::NoBrush);
                     QPainterPath shackle;
                     shackle.moveTo(18.8, 22);
                     shackle.lineTo(18.8, 18.6);
                     shackle.arcTo(QRectF(18.8, 13.4, 10.4, 10.4), 180, -180);
                     shackle.lineTo(29.2, 22);
                     p.drawPath(shackle);
                     p.setPen(Qt::NoPen);
                     p.setBrush(white);
                     p.drawRoundedRect(QRectF(15.4, 21, 17.2, 13), 3.6, 3.6);
                     p.setBrush(purple);
                     p.drawPath(heart(QPointF(24, 27.6), 6.4));
                 }});
    list.append({u"timer"_s, player, true, [](QPainter &p) {
                     discButton(p, kPlayerCentre, kPlayerRadius, purple);
                     p.setPen(Qt::NoPen);
                     p.setBrush(white);
                     p.drawPie(QRectF(12.6, 11.6, 9, 9), 30 * 16, 180 * 16);
                     p.drawPie(QRectF(26.4, 11.6, 9, 9), -30 * 16, 180 * 16);
                     p.setPen(roundPen(white, 2.4));
                     p.drawLine(QPointF(17.6, 31.6), QPointF(16, 33.4));
                     p.drawLine(QPointF(30.4, 31.6), QPointF(32, 33.4));
                     p.setPen(Qt::NoPen);
                     p.drawEllipse(QPointF(24, 24.4), 9.6, 9.6);
                     p.setPen(roundPen(purple, 2.2));
                     p.drawLine(QPointF(24, 24.4), QPointF(24, 18.6));
                     p.drawLine(QPointF(24, 24.4), QPointF(28.2, 26.2));
                     p.setPen(Qt::NoPen);
                     p.setBrush(pink);
                     p.drawEllipse(QPointF(24, 24.4), 1.5, 1.5);
                 }});
    list.append({u"track_bar"_s, QSizeF(203, 38), true, [](QPainter &p) {
                     drawSkin(p, QRectF(4, 13, 195, 12), 6, white, QPen(purple, 1.6));
                     p.setPen(Qt::NoPen);
                     p.setBrush(lilac);
                     p.drawRoundedRect(QRectF(8.5, 16.6, 186, 4.8), 2.4, 2.4);
                 }});
    list.append({u"track_btn"_s, QSizeF(20, 62), true, [](QPainter &p) {
                     QLinearGradient face(3, 0, 17, 0);
                     face.setColorAt(0, purpleLight);
                     face.setColorAt(1, purple);
                     drawSkin(p, QRectF(3, 4, 14, 53), 7, face, QPen(white, 2));
                     p.setPen(roundPen(QColor(255, 255, 255, 220), 1.4));
                     for (qreal y : {25.0, 30.5, 36.0})
                         p.drawLine(QPointF(7.6, y), QPointF(12.4, y));
                 }});
    list.append({u"yes"_s, small, true, [](QPainter &p) {
                     discButton(p, kSmallCentre, kSmallRadius, green);
                     QPainterPath check;
                     check.moveTo(11.4, 17.6);
                     check.lineTo(16, 22.2);
                     check.lineTo(24.6, 12.6);
                     p.setPen(roundPen(white, 3.6));
                     p.drawPath(check);
                 }});
    list.append({u"no"_s, small, true, [](QPainter &p) {
                     discButton(p, kSmallCentre, kSmallRadius, coral);
                     drawCross(p, kSmallCentre, 5.2, white, 3.6);
                 }});
    list.append({u"refresh"_s, small, true, [](QPainter &p) {
                     discButton(p, kSmallCentre, kSmallRadius, purple);
                     const qreal r = 7;
                     const QRectF box(kSmallCentre.x() - r, kSmallCentre.y() - r, 2 * r, 2 * r);
                     p.setPen(roundPen(white, 3));
                     p.setBrush(Qt::NoBrush);
                     p.drawArc(box, 100 * 16, 280 * 16);
                     // Arrow head at the arc's open end, pointing along the turn.
                     const qreal a = qDegreesToRadians(100.0);
                     const QPointF tip(kSmallCentre.x() + r * qCos(a),
                                       kSmallCentre.y() - r * qSin(a));
                     QPainterPath head;
                     head.moveTo(tip + QPointF(4.6, 0.2));
                     head.lineTo(tip + QPointF(-1.6, -4.4));
                     head.lineTo(tip + QPointF(-1.2, 4.2));
                     head.closeSubpath();
                     p.setPen(roundPen(white, 1.4));
                     p.setBrush(white);
                     p.drawPath(head);
                 }});
    list.append({u"happy"_s, small, true, [](QPainter &p) { drawFace(p, yellow, true); }});
    list.append({u"sad"_s, small, true, [](QPainter &p) { drawFace(p, sky, false); }});
    list.append({u"nowifi"_s, QSizeF(72, 72), true, [](QPainter &p) {
                     p.setPen(Qt::NoPen);
                     p.setBrush(lilac);
                     p.drawEllipse(QPointF(36, 35), 31, 31);
                     const QPointF base(36, 47);
                     const QColor colours[] = {purple, purple, purpleLight};
                     for (int i = 0; i < 3; ++i) {
                         const qreal r = 8 + i * 8.5;
                         p.setPen(roundPen(colours[i], 5));
                         p.drawArc(QRectF(base.x() - r, base.y() - r, 2 * r, 2 * r), 45 * 16,
                                   90 * 16);
                     }
                     p.setPen(Qt::NoPen);
                     p.setBrush(purple);
                     p.drawEllipse(base, 3.6, 3.6);
                     p.setBrush(white);
                     p.drawEllipse(QPointF(52, 50), 10.5, 10.5);
                     p.setBrush(coral);
                     p.drawEllipse(QPointF(52, 50), 8.8, 8.8);
                     drawCross(p, QPointF(52, 50), 3.4, white, 2.6);
                 }});
    list.append({u"readyflag"_s, QSizeF(48, 20), true, [family](QPainter &p) {
                     drawFlag(p, QColor(0x4A, 0xDB, 0x8B), QColor(0x1E, 0xA8, 0x5E), u"آماده"_s,
                              family, true);
                 }});
    list.append({u"newflag"_s, QSizeF(48, 20), true, [family](QPainter &p) {
                     drawFlag(p, QColor(0xFF, 0x8A, 0xB8), pink, u"جدید"_s, family, false);
                 }});
    list.append({u"my"_s, small, true, [](QPainter &p) {
                     p.setPen(Qt::NoPen);
                     p.setBrush(purple);
                     p.drawEllipse(QPointF(18, 11.5), 5.6, 5.6);
                     QPainterPath body;
                     body.moveTo(7.6, 30);
                     body.cubicTo(7.6, 22, 12, 19, 18, 19);
                     body.cubicTo(24, 19, 28.4, 22, 28.4, 30);
                     body.closeSubpath();
                     p.setPen(roundPen(purple, 2));
                     p.drawPath(body);
                     p.setPen(roundPen(white, 1.1));
                     p.setBrush(Qt::NoBrush);
                     p.drawArc(QRectF(15.6, 10.2, 4.8, 3.8), 200 * 16, 140 * 16);
                 }});
    list.append({u"downloads"_s, small, true, [](QPainter &p) {
                     p.setPen(roundPen(purple, 3.6));
                     p.setBrush(Qt::NoBrush);
                     p.drawLine(QPointF(18, 6.5), QPointF(18, 20.5));
                     QPainterPath head;
                     head.moveTo(11.8, 14.6);
                     head.lineTo(18, 20.8);
                     head.lineTo(24.2, 14.6);
                     p.drawPath(head);
                     QPainterPath tray;
                     tray.moveTo(7.5, 21.5);
                     tray.lineTo(7.5, 28.8);
                     tray.lineTo(28.5, 28.8);
                     tray.lineTo(28.5, 21.5);
                     p.drawPath(tray);
                 }});
    list.append({u"categories"_s, small, true, [](QPainter &p) {
                     p.setPen(Qt::NoPen);
                     const QColor tiles[] = {purple, pink, yellow, green};
                     for (int i = 0; i < 4; ++i) {
                         p.setBrush(tiles[i]);
                         p.drawRoundedRect(QRectF(7.5 + (i % 2) * 11, 6.5 + (i / 2) * 11, 9.5, 9.5),
                                           2.8, 2.8);
                     }
                 }});
    list.append({u"home"_s, small, true, [](QPainter &p) {
                     p.setPen(Qt::NoPen);
                     p.setBrush(purple);
                     p.drawRoundedRect(QRectF(10, 15.5, 16, 14), 2.6, 2.6);
                     p.setPen(roundPen(purple, 3.6));
                     QPainterPath roof;
                     roof.moveTo(6.5, 17.4);
                     roof.lineTo(18, 7);
                     roof.lineTo(29.5, 17.4);
                     p.setBrush(Qt::NoBrush);
                     p.drawPath(roof);
                     p.setPen(Qt::NoPen);
                     p.setBrush(yellow);
                     p.drawRoundedRect(QRectF(15.4, 21, 5.2, 8.5), 2.2, 2.2);
                 }});
    // The item types' icons, drawn on a tile's placeholder while its picture is missing.
    const QSizeF typeIcon(48, 48);
    list.append({u"storyicon"_s, typeIcon, false, [](QPainter &p) {
                     // An open book.
                     p.setPen(roundPen(purple, 2.4));
                     p.setBrush(white);
                     for (const qreal side : {-1.0, 1.0}) {
                         QPainterPath page;
                         page.moveTo(24, 15);
                         page.cubicTo(24 + side * 6, 11, 24 + side * 13, 11, 24 + side * 17, 13);
                         page.lineTo(24 + side * 17, 35);
                         page.cubicTo(24 + side * 13, 33, 24 + side * 6, 33, 24, 37);
                         page.closeSubpath();
                         p.drawPath(page);
                     }
                     p.setPen(roundPen(purpleLight, 1.6));
                     for (const qreal side : {-1.0, 1.0}) {
                         for (const qreal y : {20.0, 25.0, 30.0})
                             p.drawLine(QPointF(24 + side * 5, y),
                                        QPointF(24 + side * 13, y - 1.4));
                     }
                 }});
    list.append({u"songicon"_s, typeIcon, false, [](QPainter &p) {
                     // Two beamed notes.
                     p.setPen(Qt::NoPen);
                     p.setBrush(purple);
                     p.drawEllipse(QPointF(16, 34), 5.2, 4.2);
                     p.drawEllipse(QPointF(32, 30), 5.2, 4.2);
                     p.setPen(roundPen(purple, 2.6));
                     p.drawLine(QPointF(20.6, 33), QPointF(20.6, 13));
                     p.drawLine(QPointF(36.6, 29), QPointF(36.6, 9));
                     p.setPen(roundPen(purple, 4.4));
                     p.drawLine(QPointF(20.6, 13.6), QPointF(36.6, 9.6));
                 }});
    list.append({u"lullabyicon"_s, typeIcon, false, [](QPainter &p) {
                     // A crescent moon and a star.
                     QPainterPath moon;
                     moon.addEllipse(QPointF(22, 26), 14, 14);
                     QPainterPath bite;
                     bite.addEllipse(QPointF(29, 20), 12, 12);
                     p.setPen(Qt::NoPen);
                     p.setBrush(purple);
                     p.drawPath(moon.subtracted(bite));
                     p.setBrush(yellow);
                     p.drawPath(star(QPointF(35, 12), 6, 2.6, 5));
                 }});
    list.append({u"newbornicon"_s, typeIcon, false, [](QPainter &p) {
                     // A baby's bottle.
                     p.setPen(Qt::NoPen);
                     p.setBrush(pink);
                     QPainterPath teat;
                     teat.moveTo(20.5, 15);
                     teat.cubicTo(20.5, 8, 27.5, 8, 27.5, 15);
                     teat.closeSubpath();
                     p.drawPath(teat);
                     p.setBrush(purple);
                     p.drawRoundedRect(QRectF(17, 14.5, 14, 4), 1.6, 1.6);
                     p.setPen(roundPen(purple, 2.4));
                     p.setBrush(white);
                     p.drawRoundedRect(QRectF(18, 19.5, 12, 20), 4, 4);
                     p.setPen(roundPen(purpleLight, 1.6));
                     for (const qreal y : {25.0, 29.5, 34.0})
                         p.drawLine(QPointF(22, y), QPointF(26, y));
                 }});
    list.append({u"gameicon"_s, typeIcon, false, [](QPainter &p) {
                     // A game pad.
                     p.setPen(Qt::NoPen);
                     p.setBrush(purple);
                     QPainterPath pad;
                     pad.addRoundedRect(QRectF(8, 16, 32, 18), 9, 9);
                     p.drawPath(pad);
                     p.setBrush(white);
                     p.drawRoundedRect(QRectF(13.5, 23.6, 9, 2.8), 1, 1);
                     p.drawRoundedRect(QRectF(16.6, 20.5, 2.8, 9), 1, 1);
                     p.setBrush(yellow);
                     p.drawEllipse(QPointF(31, 22.4), 2.2, 2.2);
                     p.setBrush(pink);
                     p.drawEllipse(QPointF(34.6, 27.4), 2.2, 2.2);
                 }});
    list.append({u"bgskin"_s, skin, true, [](QPainter &p) {
                     drawSkin(p, QRectF(2, 1.5, 36, 36), 13, white, QPen(lilac, 1.6));
                 }});
    list.append({u"bgskinp"_s, skin, false,
                 [](QPainter &p) { drawSkin(p, QRectF(0, 0, 40, 40), 4, purple, Qt::NoPen); }});
    list.append({u"helpskin"_s, skin, true, [](QPainter &p) {
                     drawSkin(p, QRectF(2, 1.5, 36, 36), 13, purple,
                              QPen(QColor(255, 255, 255, 210), 1.8));
                 }});
    list.append({u"downskin"_s, skin, false, [](QPainter &p) {
                     drawSkin(p, QRectF(1, 1, 38, 38), 12, QColor(0x80, 0x22, 0xFA, 36),
                              QPen(QColor(0x80, 0x22, 0xFA, 70), 1));
                 }});
    list.append({u"downskinw"_s, skin, false, [](QPainter &p) {
                     drawSkin(p, QRectF(1, 1, 38, 38), 12, QColor(255, 255, 255, 70),
                              QPen(QColor(255, 255, 255, 120), 1));
                 }});
    return list;
}

QImage render(const QSizeF &points, int scale, bool shadow,
              const std::function<void(QPainter &)> &draw) {
    QImage image = canvas(points, scale);
    QPainter painter;
    beginCanvas(painter, image, scale);
    draw(painter);
    painter.end();
    if (shadow)
        addShadow(image, scale);
    return image;
}

// Frame k of n as a phase in [0, 1).
qreal phase(int k, int frames) {
    return qreal(k) / frames;
}

qreal bump(qreal t, qreal centre, qreal width) {
    const qreal d = (t - centre) / width;
    return qExp(-d * d);
}

constexpr int kFrames = 24;

} // namespace

void addAssetTextures(AtlasPacker &atlas, int scale, const QString &persianFamily) {
    for (const Picture &picture : assetPictures(persianFamily))
        atlas.add(picture.name, render(picture.points, scale, picture.shadow, picture.draw));
}

void addLikeFrames(AtlasPacker &atlas, int scale) {
    for (int k = 0; k < kFrames; ++k) {
        const qreal t = phase(k, kFrames);
        atlas.add(u"like_%1"_s.arg(k, 2, 10, QLatin1Char('0')),
                  render(QSizeF(36, 36), scale, true, [t](QPainter &p) {
                      // Two heart beats, then rest, with little hearts floating off.
                      const qreal beat =
                          1 + 0.14 * bump(t, 0.12, 0.07) + 0.09 * bump(t, 0.34, 0.07);
                      for (int i = 0; i < 2; ++i) {
                          const qreal local = std::fmod(t + i / 2.0, 1.0);
                          const qreal alpha = qSin(local * M_PI);
                          const QPointF at(i == 0 ? 5 : 31, 30 - local * 24);
                          p.setPen(QPen(QColor(255, 255, 255, int(230 * alpha)), 0.8));
                          p.setBrush(QColor(0xFF, 0x6F, 0xA2, int(240 * alpha)));
                          p.drawPath(heart(at, 5 + 2 * alpha));
                      }
                      const QPointF c(18, 18.8);
                      const qreal w = 23 * beat;
                      QLinearGradient fill(0, c.y() - w / 2, 0, c.y() + w / 2);
                      fill.setColorAt(0, QColor(0xFF, 0x7A, 0xA8));
                      fill.setColorAt(1, QColor(0xF2, 0x2B, 0x6E));
                      p.setBrush(fill);
                      p.setPen(QPen(white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                      p.drawPath(heart(c, w));
                      p.setPen(Qt::NoPen);
                      p.setBrush(QColor(255, 255, 255, 150));
                      p.drawEllipse(QPointF(c.x() - w * 0.22, c.y() - w * 0.2), w * 0.09, w * 0.06);
                  }));
    }
}

void addInstagramFrames(AtlasPacker &atlas, int scale) {
    for (int k = 0; k < kFrames; ++k) {
        const qreal t = phase(k, kFrames);
        atlas.add(u"instagram_%1"_s.arg(k, 2, 10, QLatin1Char('0')),
                  render(QSizeF(36, 36), scale, true, [t](QPainter &p) {
                      const qreal bob = -1.2 * qSin(t * 2 * M_PI);
                      p.translate(0, bob);
                      QLinearGradient back(4, 31.5, 32, 3.5);
                      back.setColorAt(0, yellow);
                      back.setColorAt(0.35, orange);
                      back.setColorAt(0.65, pink);
                      back.setColorAt(1, purple);
                      p.setBrush(back);
                      p.setPen(QPen(white, 1.4));
                      p.drawRoundedRect(QRectF(4, 3.5, 28, 28), 8.5, 8.5);
                      // A camera with a round friendly lens that blinks like an eye.
                      p.setPen(roundPen(white, 2.2));
                      p.setBrush(Qt::NoBrush);
                      p.drawRoundedRect(QRectF(9.6, 12, 16.8, 12.6), 3.6, 3.6);
                      p.drawLine(QPointF(14, 10.4), QPointF(18, 10.4));
                      const qreal blink = 1 - 0.8 * bump(t, 0.55, 0.05);
                      p.setPen(Qt::NoPen);
                      p.setBrush(white);
                      p.drawEllipse(QPointF(18, 18.3), 4.2, 4.2 * qMax(0.25, blink));
                      p.setBrush(purpleDark);
                      p.drawEllipse(QPointF(18, 18.3), 2.2, 2.2 * qMax(0.2, blink));
                      p.setBrush(white);
                      p.drawEllipse(QPointF(23.4, 14.8), 1.1, 1.1);
                      const qreal flash = bump(t, 0.8, 0.06);
                      if (flash > 0.02) {
                          p.setBrush(QColor(255, 255, 255, int(255 * flash)));
                          p.drawPath(star(QPointF(27.6, 8.6), 4.6 * flash + 1, 1.2, 4, 0));
                      }
                  }));
    }
}

} // namespace UiTextures
