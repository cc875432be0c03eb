#include "engine/skeleton/KeyEasing.h"

#include "engine/skeleton/SkeletonJson.h"

#include <QJsonArray>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

struct CubicSegment {
    QPointF p0, c1, c2, p1;

    QPointF at(double t) const {
        const double u = 1.0 - t;
        return p0 * (u * u * u) + c1 * (3.0 * u * u * t) + c2 * (3.0 * u * t * t) +
               p1 * (t * t * t);
    }

    // The segment's control points keep x monotone in exports; bisection tolerates the rest.
    // It stops where the reference runtime stops, with the parameter known to 1e-4.
    double yAtX(double x) const {
        double low = 0.0;
        double high = 1.0;
        QPointF point = at(0.5);
        while (high - low > 1e-4) {
            const double mid = 0.5 * (low + high);
            point = at(mid);
            if (point.x() < x)
                low = mid;
            else
                high = mid;
        }
        return point.y();
    }
};

} // namespace

KeyEasing KeyEasing::step() {
    return {};
}

KeyEasing KeyEasing::tween(double tweenEasing) {
    KeyEasing easing;
    if (std::isfinite(tweenEasing)) {
        easing.m_kind = tweenEasing == 0.0 ? Kind::Linear : Kind::Tween;
        easing.m_strength = tweenEasing;
    }
    return easing;
}

KeyEasing KeyEasing::curve(const QList<double> &points, int frames) {
    KeyEasing easing;
    easing.m_kind = Kind::Curve;
    const bool shaped =
        points.size() >= 4 && (points.size() - 4) % 6 == 0 &&
        std::all_of(points.begin(), points.end(), [](double v) { return std::isfinite(v); });
    if (!shaped) {
        easing.m_kind = Kind::Linear;
        return easing;
    }
    QList<CubicSegment> segments;
    QPointF start(0.0, 0.0);
    for (qsizetype i = 0; i + 3 < points.size(); i += 6) {
        const bool last = i + 4 >= points.size();
        const QPointF end = last ? QPointF(1.0, 1.0) : QPointF(points[i + 4], points[i + 5]);
        segments.append(
            {start, QPointF(points[i], points[i + 1]), QPointF(points[i + 2], points[i + 3]), end});
        start = end;
    }
    const int count = std::clamp(frames + 1, 1, MaxCurveSamples);
    easing.m_samples.reserve(count);
    for (int s = 1; s <= count; ++s) {
        const double x = double(s) / (count + 1);
        const auto segment = std::find_if(segments.cbegin(), segments.cend(),
                                          [x](const CubicSegment &c) { return x <= c.p1.x(); });
        const CubicSegment &chosen = segment == segments.cend() ? segments.last() : *segment;
        easing.m_samples.append(float(std::trunc(chosen.yAtX(x) * 1e4) / 1e4));
    }
    return easing;
}

KeyEasing KeyEasing::fromJson(const QJsonObject &key, int frames) {
    const QJsonValue curveValue = key.value(QLatin1String("curve"));
    if (curveValue.isArray()) {
        QList<double> points;
        for (const QJsonValue &point : curveValue.toArray())
            points.append(SkeletonJson::number(point, std::nan("")));
        return curve(points, frames);
    }
    if (!SkeletonJson::has(key, QLatin1String("tweenEasing")))
        return step();
    return tween(SkeletonJson::number(key, QLatin1String("tweenEasing"), std::nan("")));
}

double KeyEasing::shaped(double p) const {
    p = std::clamp(p, 0.0, 1.0);
    switch (m_kind) {
    case Kind::Step:
        return 0.0;
    case Kind::Linear:
        return p;
    case Kind::Curve: {
        if (p >= 1.0)
            return 1.0;
        const qsizetype steps = m_samples.size() + 1;
        const double position = p * double(steps);
        const qsizetype index = std::min(qsizetype(position), steps - 1);
        const double from = index == 0 ? 0.0 : m_samples[index - 1];
        const double to = index == steps - 1 ? 1.0 : m_samples[index];
        return from + (to - from) * (position - double(index));
    }
    case Kind::Tween:
        break;
    }
    const double value = m_strength;
    if (value < 0.0)
        return p + (-value) * (p * p - p);
    if (value <= 1.0)
        return p + value * ((1.0 - (1.0 - p) * (1.0 - p)) - p);
    return p + (value - 1.0) * (0.5 * (1.0 - std::cos(std::numbers::pi * p)) - p);
}
