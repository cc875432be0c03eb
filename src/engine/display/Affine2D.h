#pragma once

#include <QTransform>

#include <cmath>

// A 2D affine matrix for what is recomputed every frame (bone, slot and draw matrices), free of
// QTransform's size and its type classification on every product and map. It maps (x, y) to
// (a·x + c·y + tx, b·x + d·y + ty), the a, b, c, d, tx, ty of the skeleton format;
// QTransform's m11, m12, m21, m22, dx, dy in that order.
template <typename Real>
struct Affine2DOf {
    Real a = 1, b = 0, c = 0, d = 1;
    Real tx = 0, ty = 0;

    template <typename Other>
    static Affine2DOf from(const Affine2DOf<Other> &m) {
        return {Real(m.a), Real(m.b), Real(m.c), Real(m.d), Real(m.tx), Real(m.ty)};
    }
    static Affine2DOf fromTransform(const QTransform &m) {
        return {Real(m.m11()), Real(m.m12()), Real(m.m21()),
                Real(m.m22()), Real(m.dx()),  Real(m.dy())};
    }
    static Affine2DOf translation(Real x, Real y) { return {1, 0, 0, 1, x, y}; }
    QTransform toTransform() const { return QTransform(a, b, c, d, tx, ty); }

    // This matrix first, then `outer`.
    Affine2DOf then(const Affine2DOf &outer) const {
        return {a * outer.a + b * outer.c,
                a * outer.b + b * outer.d,
                c * outer.a + d * outer.c,
                c * outer.b + d * outer.d,
                tx * outer.a + ty * outer.c + outer.tx,
                tx * outer.b + ty * outer.d + outer.ty};
    }
    Real mapX(Real x, Real y) const { return a * x + c * y + tx; }
    Real mapY(Real x, Real y) const { return b * x + d * y + ty; }
    Real determinant() const { return a * d - b * c; }
    bool isIdentity() const { return *this == Affine2DOf(); }
    // Every entry finite and within `limit` (NaN fails too). Asked for every drawn object, so
    // all six are tested at once rather than one branch each.
    bool isBoundedBy(Real limit) const {
        return (std::abs(a) <= limit) & (std::abs(b) <= limit) & (std::abs(c) <= limit) &
               (std::abs(d) <= limit) & (std::abs(tx) <= limit) & (std::abs(ty) <= limit);
    }

    friend bool operator==(const Affine2DOf &, const Affine2DOf &) = default;
};

// What is drawn: display matrices and vertices are floats.
using Affine2D = Affine2DOf<float>;
// Bone matrices, composed down chains of bones, keep double precision.
using Affine2Dd = Affine2DOf<double>;
