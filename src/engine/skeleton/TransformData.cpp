#include "engine/skeleton/TransformData.h"

#include "engine/skeleton/SinCos.h"
#include "engine/skeleton/SkeletonJson.h"

#include <cmath>
#include <numbers>

Affine2Dd TransformData::matrix() const {
    const SinCos axes = SinCos::of(rotation, rotation + skew);
    return {scaleX * axes.cos0, scaleX * axes.sin0, -scaleY * axes.sin1, scaleY * axes.cos1, x, y};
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
