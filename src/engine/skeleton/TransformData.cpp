#include "engine/skeleton/TransformData.h"

#include "engine/skeleton/SkeletonJson.h"

#include <cmath>
#include <numbers>

namespace {

// Directions of the x axis (rotation) and the y axis (rotation + skew), each sine and cosine
// computed together.
struct Axes {
    double cosX, sinX, cosY, sinY;
};

Axes axesOf(double rotation, double skew) {
    Axes axes;
    axes.cosX = std::cos(rotation);
    axes.sinX = std::sin(rotation);
    if (skew == 0.0) {
        axes.cosY = axes.cosX;
        axes.sinY = axes.sinX;
    } else {
        const double angle = rotation + skew;
        axes.cosY = std::cos(angle);
        axes.sinY = std::sin(angle);
    }
    return axes;
}

} // namespace

QTransform TransformData::matrix() const {
    const Axes axes = axesOf(rotation, skew);
    return QTransform(scaleX * axes.cosX, scaleX * axes.sinX, -scaleY * axes.sinY,
                      scaleY * axes.cosY, x, y);
}

QTransform TransformData::matrixTurned(double turnCos, double turnSin) const {
    const Axes axes = axesOf(rotation, skew);
    const double cosX = axes.cosX * turnCos - axes.sinX * turnSin;
    const double sinX = axes.sinX * turnCos + axes.cosX * turnSin;
    const double cosY = axes.cosY * turnCos - axes.sinY * turnSin;
    const double sinY = axes.sinY * turnCos + axes.cosY * turnSin;
    return QTransform(scaleX * cosX, scaleX * sinX, -scaleY * sinY, scaleY * cosY, x, y);
}

QTransform TransformData::then(const QTransform &a, const QTransform &b) {
    return QTransform(a.m11() * b.m11() + a.m12() * b.m21(), a.m11() * b.m12() + a.m12() * b.m22(),
                      a.m21() * b.m11() + a.m22() * b.m21(), a.m21() * b.m12() + a.m22() * b.m22(),
                      a.dx() * b.m11() + a.dy() * b.m21() + b.dx(),
                      a.dx() * b.m12() + a.dy() * b.m22() + b.dy());
}

double TransformData::wrapAngle(double radians) {
    constexpr double pi = std::numbers::pi;
    double result = std::fmod(radians + pi, 2.0 * pi);
    if (result <= 0.0)
        result += 2.0 * pi;
    return result - pi;
}

TransformData TransformData::fromJson(const QJsonObject &object) {
    constexpr double degree = std::numbers::pi / 180.0;
    TransformData transform;
    transform.x = SkeletonJson::number(object, QLatin1String("x"), 0.0);
    transform.y = SkeletonJson::number(object, QLatin1String("y"), 0.0);
    const double skX = SkeletonJson::number(object, QLatin1String("skX"), 0.0) * degree;
    const double skY = SkeletonJson::number(object, QLatin1String("skY"), 0.0) * degree;
    transform.rotation = normalizeAngle(skY);
    transform.skew = normalizeAngle(skX - skY);
    transform.scaleX = SkeletonJson::number(object, QLatin1String("scX"), 1.0);
    transform.scaleY = SkeletonJson::number(object, QLatin1String("scY"), 1.0);
    return transform;
}
