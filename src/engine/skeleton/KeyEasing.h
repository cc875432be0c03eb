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
    // The curve is sampled as the format's reference runtime samples it for a key `frames`
    // long, so that eased values agree with it: `frames` + 1 samples at even steps of x.
    static KeyEasing curve(const QList<double> &points, int frames);
    // `frames`: the key's length, for a curve.
    static KeyEasing fromJson(const QJsonObject &key, int frames);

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

    // Beyond this many samples the steps are finer than anything drawn; it bounds what a long
    // key costs.
    static constexpr int MaxCurveSamples = 4096;

    Kind m_kind = Kind::Step;
    double m_strength = 0.0;
    // y of the curve at x = 1 … n over n + 1 (n = the sample count), found once by bisection
    // and kept to four decimals; between them, and the curve's ends 0 and 1, the easing is
    // linear.
    QList<float> m_samples;
};
