/*
 * Draws a logo on a 360 by 320 point canvas: a smiling crystal, sparkles around it and two lines
 * of text below. draw() works in points throughout, so the pixel scale changes the resolution and
 * not the layout. Helpers change the painter's pen and brush without restoring them, so the order
 * of drawing matters. The shadow comes last, once the painter has ended.
 */
#include "Logotype.h"

#include "Art.h"

#include <QFont>
#include <QPolygonF>
#include <QTextOption>

using namespace Qt::StringLiterals;
using namespace Art;

namespace Logotype {

namespace {

// Outlines with whatever pen the painter holds; the caller sets it once for all facets.
void facet(QPainter &p, const QPolygonF &shape, const QColor &color) {
    p.setBrush(color);
    p.drawPolygon(shape);
}

void sparkle(QPainter &p, QPointF c, qreal r, const QColor &color) {
    QPainterPath path;
    path.moveTo(c.x(), c.y() - r);
    // Control points close to the centre pull each side inwards, which gives four thin tips; at 1
    // instead of 0.12 the sides would bulge out.
    path.quadTo(c.x() + r * 0.12, c.y() - r * 0.12, c.x() + r, c.y());
    path.quadTo(c.x() + r * 0.12, c.y() + r * 0.12, c.x(), c.y() + r);
    path.quadTo(c.x() - r * 0.12, c.y() + r * 0.12, c.x() - r, c.y());
    path.quadTo(c.x() - r * 0.12, c.y() - r * 0.12, c.x(), c.y() - r);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
}

void drawCrystal(QPainter &p) {
    // A cut gem: the crown (table and two side facets) above a pavilion of three facets.
    const QPointF tl(140, 48), tr(220, 48), l(104, 84), r(256, 84), bottom(180, 172);
    // These two points split the girdle line at y = 84. Neighbouring facets share their corners,
    // so moving one point keeps the gem closed.
    const QPointF ml(160, 84), mr(200, 84);
    p.setPen(QPen(white, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    facet(p, QPolygonF({tl, tr, mr, ml}), QColor(0xF3, 0xEA, 0xFF));
    facet(p, QPolygonF({tl, ml, l}), QColor(0xFF, 0xB3, 0xD1));
    facet(p, QPolygonF({tr, r, mr}), QColor(0xA8, 0xDD, 0xFF));
    facet(p, QPolygonF({l, ml, bottom}), QColor(0xFF, 0x7A, 0xAE));
    facet(p, QPolygonF({ml, mr, bottom}), QColor(0xC9, 0xA6, 0xFF));
    facet(p, QPolygonF({mr, r, bottom}), QColor(0x6F, 0xC4, 0xFF));
    // The white outline belongs to the facets; the highlight, eyes and cheeks are filled without
    // one.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawPolygon(QPolygonF({QPointF(148, 54), QPointF(170, 54), QPointF(160, 76)}));
    // Two dots and a smile make the crystal a friend.
    const QColor ink(0x3B, 0x16, 0x6E);
    p.setBrush(ink);
    p.drawEllipse(QPointF(166, 108), 5, 6.5);
    p.drawEllipse(QPointF(194, 108), 5, 6.5);
    p.setBrush(white);
    p.drawEllipse(QPointF(167.8, 105.6), 1.8, 1.8);
    p.drawEllipse(QPointF(195.8, 105.6), 1.8, 1.8);
    p.setBrush(QColor(0xFF, 0x4F, 0x8B, 130));
    p.drawEllipse(QPointF(153, 122), 7, 4.5);
    p.drawEllipse(QPointF(207, 122), 7, 4.5);
    p.setPen(roundPen(ink, 4));
    // Without this, the open curve would be filled with the cheek colour.
    p.setBrush(Qt::NoBrush);
    QPainterPath smile;
    smile.moveTo(170, 124);
    // The control point at y = 134 pulls the middle of the smile down to 129, half the way from
    // 124.
    smile.quadTo(180, 134, 190, 124);
    p.drawPath(smile);
}

} // namespace

QImage draw(qreal pixelsPerPoint, const QString &persianFamily, const QString &latinFamily) {
    QImage image = canvas(QSizeF(360, 320), pixelsPerPoint);
    QPainter p;
    beginCanvas(p, image, pixelsPerPoint);
    drawCrystal(p);
    sparkle(p, QPointF(86, 56), 14, yellow);
    sparkle(p, QPointF(276, 136), 11, white);
    sparkle(p, QPointF(268, 40), 8, QColor(0xFF, 0xB3, 0xD1));
    sparkle(p, QPointF(96, 150), 7, white);
    p.setBrush(QColor(255, 255, 255, 200));
    // These dots have no outline because sparkle() left the painter without a pen.
    p.drawEllipse(QPointF(118, 30), 3, 3);
    p.drawEllipse(QPointF(246, 170), 3.5, 3.5);

    QTextOption rtl(Qt::AlignCenter);
    rtl.setTextDirection(Qt::RightToLeft);
    QFont persian(persianFamily);
    // Pixel sizes pass through the painter's scale, so 74 means points here, and the text grows
    // with the picture.
    persian.setPixelSize(74);
    persian.setBold(true);
    p.setFont(persian);
    p.setPen(white);
    p.drawText(QRectF(0, 166, 360, 100), u"پلورین"_s, rtl);

    QFont latin(latinFamily);
    latin.setPixelSize(28);
    latin.setBold(true);
    latin.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    p.setFont(latin);
    p.setPen(yellow);
    // This box ends at y = 312, leaving 8 points below it for the shadow's offset and blur.
    p.drawText(QRectF(0, 272, 360, 40), Qt::AlignCenter, u"Pelorin"_s);
    // addShadow() replaces the image, so no painter may still be active on it.
    p.end();
    addShadow(image, pixelsPerPoint, QPointF(0, 3), 4, 0.4);
    return image;
}

} // namespace Logotype
