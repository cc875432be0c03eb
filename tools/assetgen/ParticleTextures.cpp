#include "ParticleTextures.h"

#include "Art.h"

#include <QRadialGradient>
#include <QtMath>
#include <functional>
#include <map>

using namespace Qt::StringLiterals;
using namespace Art;

namespace ParticleTextures {

namespace {

constexpr qreal kSide = 64;
constexpr QPointF kCentre{32, 32};

QRadialGradient softDot(QPointF centre, qreal radius, qreal core) {
    QRadialGradient g(centre, radius);
    g.setColorAt(0, QColor(255, 255, 255, 255));
    g.setColorAt(core, QColor(255, 255, 255, 200));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    return g;
}

void fillSoft(QPainter &p, qreal radius, qreal core) {
    p.setPen(Qt::NoPen);
    p.setBrush(softDot(kCentre, radius, core));
    p.drawEllipse(kCentre, radius, radius);
}

struct Recipe {
    QSizeF size;
    int blurPixels;
    std::function<void(QPainter &)> draw;
};

const std::map<QString, Recipe> &recipes() {
    static const std::map<QString, Recipe> table{
        {u"bubble"_s,
         {{kSide, kSide},
          0,
          [](QPainter &p) {
              QRadialGradient inside(kCentre, 29);
              inside.setColorAt(0, QColor(255, 255, 255, 20));
              inside.setColorAt(0.8, QColor(255, 255, 255, 70));
              inside.setColorAt(1, QColor(255, 255, 255, 200));
              p.setPen(QPen(QColor(255, 255, 255, 230), 2.4));
              p.setBrush(inside);
              p.drawEllipse(kCentre, 28.5, 28.5);
              p.setPen(roundPen(QColor(255, 255, 255, 240), 4));
              p.setBrush(Qt::NoBrush);
              p.drawArc(QRectF(12, 12, 40, 40), 100 * 16, 60 * 16);
              p.setPen(Qt::NoPen);
              p.setBrush(white);
              p.drawEllipse(QPointF(44, 20), 3, 3);
          }}},
        {u"dandelion"_s,
         {{kSide, kSide},
          0,
          [](QPainter &p) {
              const QPointF hub(32, 26);
              for (int i = 0; i < 14; ++i) {
                  const qreal a = qDegreesToRadians(-170.0 + i * 160.0 / 13);
                  const QPointF tip(hub.x() + 22 * qCos(a), hub.y() + 22 * qSin(a));
                  p.setPen(roundPen(QColor(255, 255, 255, 210), 1.4));
                  p.drawLine(hub, tip);
                  p.setPen(Qt::NoPen);
                  p.setBrush(QColor(255, 255, 255, 160));
                  p.drawEllipse(tip, 2.2, 2.2);
              }
              p.setPen(roundPen(white, 1.8));
              p.drawLine(hub, QPointF(32, 56));
              p.setPen(Qt::NoPen);
              p.setBrush(white);
              p.drawEllipse(QPointF(32, 57), 2.6, 3.4);
          }}},
        {u"dust"_s,
         {{32, 32},
          0,
          [](QPainter &p) {
              p.setPen(Qt::NoPen);
              p.setBrush(softDot({16, 16}, 15, 0.15));
              p.drawEllipse(QPointF(16, 16), 15, 15);
          }}},
        {u"fire"_s, {{kSide, kSide}, 0, [](QPainter &p) { fillSoft(p, 31, 0.25); }}},
        {u"flame"_s,
         {{kSide, kSide},
          5,
          [](QPainter &p) {
              QPainterPath drop;
              drop.moveTo(32, 5);
              drop.cubicTo(40, 20, 50, 30, 50, 42);
              drop.cubicTo(50, 53, 42, 59, 32, 59);
              drop.cubicTo(22, 59, 14, 53, 14, 42);
              drop.cubicTo(14, 30, 24, 20, 32, 5);
              QRadialGradient g(QPointF(32, 44), 26);
              g.setColorAt(0, QColor(255, 255, 255, 255));
              g.setColorAt(1, QColor(255, 255, 255, 60));
              p.setPen(Qt::NoPen);
              p.setBrush(g);
              p.drawPath(drop);
          }}},
        {u"fun"_s,
         {{kSide, kSide},
          0,
          [](QPainter &p) {
              // A curly confetti streamer.
              QPainterPath curl;
              curl.moveTo(10, 40);
              curl.cubicTo(18, 16, 28, 16, 32, 32);
              curl.cubicTo(36, 48, 46, 48, 54, 24);
              p.setPen(roundPen(white, 9));
              p.setBrush(Qt::NoBrush);
              p.drawPath(curl);
          }}},
        {u"glare"_s,
         {{kSide, kSide},
          0,
          [](QPainter &p) {
              fillSoft(p, 14, 0.2);
              for (int i = 0; i < 2; ++i) {
                  QLinearGradient ray =
                      i == 0 ? QLinearGradient(0, 32, 64, 32) : QLinearGradient(32, 0, 32, 64);
                  ray.setColorAt(0, QColor(255, 255, 255, 0));
                  ray.setColorAt(0.5, QColor(255, 255, 255, 255));
                  ray.setColorAt(1, QColor(255, 255, 255, 0));
                  p.setBrush(ray);
                  p.setPen(Qt::NoPen);
                  if (i == 0)
                      p.drawEllipse(QPointF(32, 32), 32, 2.6);
                  else
                      p.drawEllipse(QPointF(32, 32), 2.6, 32);
              }
          }}},
        {u"glow"_s, {{kSide, kSide}, 0, [](QPainter &p) { fillSoft(p, 31, 0.05); }}},
        {u"heart"_s,
         {{kSide, kSide},
          2,
          [](QPainter &p) {
              p.setPen(Qt::NoPen);
              p.setBrush(white);
              p.drawPath(heart(QPointF(32, 33), 52));
          }}},
        {u"magic"_s,
         {{kSide, kSide},
          0,
          [](QPainter &p) {
              fillSoft(p, 16, 0.3);
              QPainterPath sparkle;
              sparkle.moveTo(32, 2);
              sparkle.quadTo(34, 30, 62, 32);
              sparkle.quadTo(34, 34, 32, 62);
              sparkle.quadTo(30, 34, 2, 32);
              sparkle.quadTo(30, 30, 32, 2);
              p.setBrush(white);
              p.drawPath(sparkle);
          }}},
        {u"rain"_s,
         {{24, kSide},
          1,
          [](QPainter &p) {
              QPainterPath drop;
              drop.moveTo(12, 2);
              drop.cubicTo(15, 30, 21, 44, 21, 52);
              drop.cubicTo(21, 58, 17, 62, 12, 62);
              drop.cubicTo(7, 62, 3, 58, 3, 52);
              drop.cubicTo(3, 44, 9, 30, 12, 2);
              QLinearGradient g(0, 2, 0, 62);
              g.setColorAt(0, QColor(255, 255, 255, 40));
              g.setColorAt(1, QColor(255, 255, 255, 255));
              p.setPen(Qt::NoPen);
              p.setBrush(g);
              p.drawPath(drop);
          }}},
        {u"snow"_s,
         {{kSide, kSide},
          0,
          [](QPainter &p) {
              p.setPen(roundPen(white, 4));
              for (int i = 0; i < 6; ++i) {
                  p.save();
                  p.translate(kCentre);
                  p.rotate(i * 60);
                  p.drawLine(QPointF(0, 0), QPointF(0, -27));
                  p.drawLine(QPointF(0, -15), QPointF(-8, -22));
                  p.drawLine(QPointF(0, -15), QPointF(8, -22));
                  p.restore();
              }
              p.setPen(Qt::NoPen);
              p.setBrush(white);
              p.drawEllipse(kCentre, 5, 5);
          }}},
        {u"star"_s,
         {{kSide, kSide},
          0,
          [](QPainter &p) {
              p.setPen(roundPen(white, 5));
              p.setBrush(white);
              p.drawPath(star(QPointF(32, 34), 27, 12, 5));
          }}},
        {u"storm"_s,
         {{kSide, 24},
          2,
          [](QPainter &p) {
              // A wind streak, thick at its head and fading along its tail.
              QLinearGradient g(2, 0, 62, 0);
              g.setColorAt(0, QColor(255, 255, 255, 0));
              g.setColorAt(0.8, QColor(255, 255, 255, 220));
              g.setColorAt(1, QColor(255, 255, 255, 255));
              QPainterPath streak;
              streak.moveTo(2, 12);
              streak.quadTo(40, 6, 56, 7);
              streak.quadTo(63, 12, 56, 17);
              streak.quadTo(40, 18, 2, 12);
              p.setPen(Qt::NoPen);
              p.setBrush(g);
              p.drawPath(streak);
          }}},
        {u"travel"_s,
         {{kSide, kSide},
          3,
          [](QPainter &p) {
              // A little puff of cloud left behind by a traveller.
              p.setPen(Qt::NoPen);
              p.setBrush(QColor(255, 255, 255, 235));
              p.drawEllipse(QPointF(22, 36), 13, 13);
              p.drawEllipse(QPointF(36, 28), 16, 16);
              p.drawEllipse(QPointF(45, 39), 11, 11);
              p.drawRoundedRect(QRectF(12, 36, 42, 13), 6.5, 6.5);
          }}},
    };
    return table;
}

} // namespace

QStringList effectNames() {
    QStringList names;
    for (const auto &[name, recipe] : recipes())
        names.append(name);
    return names;
}

QImage draw(const QString &effect) {
    const auto found = recipes().find(effect);
    if (found == recipes().end())
        return {};
    const Recipe &recipe = found->second;
    QImage image = canvas(recipe.size, 1);
    QPainter painter;
    beginCanvas(painter, image, 1);
    recipe.draw(painter);
    painter.end();
    if (recipe.blurPixels > 0)
        blur(image, recipe.blurPixels);
    return image;
}

} // namespace ParticleTextures
