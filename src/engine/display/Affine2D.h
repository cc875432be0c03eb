#pragma once

#include <QTransform>

#include <cmath>

// A 2D affine matrix in floats for what is recomputed every frame (bone, slot and draw
// matrices), free of QTransform's size and its type classification on every product and map.
// It maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty), the a, b, c, d, tx, ty of the skeleton
// format; QTransform's m11, m12, m21, m22, dx, dy in that order.
struct Affine2D {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f;
    float tx = 0.0f, ty = 0.0f;

    static Affine2D fromTransform(const QTransform &m) {
        return {float(m.m11()), float(m.m12()), float(m.m21()),
                float(m.m22()), float(m.dx()),  float(m.dy())};
    }
    static Affine2D translation(float x, float y) { return {1.0f, 0.0f, 0.0f, 1.0f, x, y}; }
    QTransform toTransform() const { return QTransform(a, b, c, d, tx, ty); }

    // This matrix first, then `outer`.
    Affine2D then(const Affine2D &outer) const {
        return {a * outer.a + b * outer.c,
                a * outer.b + b * outer.d,
                c * outer.a + d * outer.c,
                c * outer.b + d * outer.d,
                tx * outer.a + ty * outer.c + outer.tx,
                tx * outer.b + ty * outer.d + outer.ty};
    }
    float mapX(float x, float y) const { return a * x + c * y + tx; }
    float mapY(float x, float y) const { return b * x + d * y + ty; }
    float determinant() const { return a * d - b * c; }
    bool isIdentity() const { return *this == Affine2D(); }
    // Every entry finite and within `limit` (NaN fails too).
    bool isBoundedBy(float limit) const {
        return std::abs(a) <= limit && std::abs(b) <= limit && std::abs(c) <= limit &&
               std::abs(d) <= limit && std::abs(tx) <= limit && std::abs(ty) <= limit;
    }

    friend bool operator==(const Affine2D &, const Affine2D &) = default;
};
