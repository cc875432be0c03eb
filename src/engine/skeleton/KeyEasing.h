#pragma once

#include <QJsonObject>
#include <QList>

#include <algorithm>

// How a keyframe's value moves toward the next key: not at all (a step), by the
// `tweenEasing` formulas, or along a `curve` Bézier, which wins when present.
class KeyEasing {
public:
    static KeyEasing step();
    static KeyEasing tween(double tweenEasing);
    // Control points as the format lists them: x1, y1, x2, y2, then groups of six (a point the
    // curve passes through and the next segment's two controls). Invalid arrays give linear.
    static KeyEasing curve(const QList<double> &points);
    static KeyEasing fromJson(const QJsonObject &key);

    bool tweens() const { return m_kind != Kind::Step; }
    bool isLinear() const { return m_kind == Kind::Linear; }
    // Eased progress for p in [0, 1].
    double apply(double p) const {
        // Most keys of exports tween linearly; that case stays inline.
        return m_kind == Kind::Linear ? std::clamp(p, 0.0, 1.0) : shaped(p);
    }

private:
    enum class Kind { Step, Linear, Tween, Curve };

    double shaped(double p) const;

    static constexpr int CurveSamples = 128;

    Kind m_kind = Kind::Step;
    double m_strength = 0.0;
    // y of the curve at CurveSamples + 1 evenly spaced x, found once by bisection so that a
    // frame's evaluation is one table lookup.
    QList<float> m_samples;
};
