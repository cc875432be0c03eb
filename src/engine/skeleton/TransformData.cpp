#include "engine/skeleton/TransformData.h"

#include "engine/skeleton/SkeletonJson.h"

#include <cmath>
#include <numbers>

QTransform TransformData::matrix() const {
    const double cosR = std::cos(rotation);
    const double sinR = std::sin(rotation);
    const double cosRK = skew == 0.0 ? cosR : std::cos(rotation + skew);
    const double sinRK = skew == 0.0 ? sinR : std::sin(rotation + skew);
    return QTransform(scaleX * cosR, scaleX * sinR, -scaleY * sinRK, scaleY * cosRK, x, y);
}

QTransform TransformData::then(const QTransform &a, const QTransform &b) {
    return QTransform(a.m11() * b.m11() + a.m12() * b.m21(), a.m11() * b.m12() + a.m12() * b.m22(),
                      a.m21() * b.m11() + a.m22() * b.m21(), a.m21() * b.m12() + a.m22() * b.m22(),
                      a.dx() * b.m11() + a.dy() * b.m21() + b.dx(),
                      a.dx() * b.m12() + a.dy() * b.m22() + b.dy());
}

double TransformData::normalizeAngle(double radians) {
    constexpr double pi = std::numbers::pi;
    if (radians > -pi && radians <= pi)
        return radians;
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
