#include "engine/skeleton/IkSolver.h"

#include "engine/skeleton/TransformData.h"

#include <cmath>
#include <numbers>

namespace {

// Below this distance a direction is meaningless; the chain then keeps its pose.
constexpr double Epsilon = 1e-6;

double axisAngle(const Affine2Dd &m) {
    return std::atan2(m.b, m.a);
}

// The linear part turned by `radians` about the matrix's origin.
Affine2Dd turned(const Affine2Dd &m, double radians) {
    const double cosine = std::cos(radians), sine = std::sin(radians);
    return {cosine * m.a - sine * m.b,
            sine * m.a + cosine * m.b,
            cosine * m.c - sine * m.d,
            sine * m.c + cosine * m.d,
            m.tx,
            m.ty};
}

} // namespace

void IkSolver::aimOne(Affine2Dd &bone, const QPointF &target, double weight) {
    const double dx = target.x() - bone.tx, dy = target.y() - bone.ty;
    if (std::hypot(dx, dy) < Epsilon)
        return;
    const double turn = TransformData::normalizeAngle(std::atan2(dy, dx) - axisAngle(bone));
    bone = turned(bone, turn * weight);
}

void IkSolver::aimTwo(Affine2Dd &parent, Affine2Dd &bone, double boneLength, const QPointF &target,
                      bool bendPositive, bool mirrored, double weight) {
    const QPointF parentOrigin(parent.tx, parent.ty);
    const QPointF boneOrigin(bone.tx, bone.ty);
    const QPointF toTarget = target - parentOrigin;
    const double lengthT = std::hypot(toTarget.x(), toTarget.y());
    if (lengthT < Epsilon)
        return;
    const double lengthL = std::hypot(bone.a, bone.b) * std::abs(boneLength);
    const QPointF toBone = boneOrigin - parentOrigin;
    const double lengthP = std::hypot(toBone.x(), toBone.y());
    const double boneAngle = axisAngle(bone);
    const double upperAngle = std::atan2(toBone.y(), toBone.x());

    double wanted = 0.0;
    if (lengthL + lengthP <= lengthT || lengthT + lengthL <= lengthP ||
        lengthT + lengthP <= lengthL) {
        // No triangle: point the upper bone at the target, or away from it when the lower
        // bone is the longer one and the target lies within its reach.
        wanted = std::atan2(toTarget.y(), toTarget.x());
        if (!(lengthL + lengthP <= lengthT) && lengthP < lengthL)
            wanted += std::numbers::pi;
    } else {
        // The elbow lies where the circles around the parent (radius P) and the target
        // (radius L) meet: `along` of the way to the target, `across` off the line.
        const double squareT = lengthT * lengthT;
        const double along = (lengthP * lengthP - lengthL * lengthL + squareT) / (2.0 * squareT);
        const double across =
            std::sqrt(std::max(0.0, lengthP * lengthP - along * along * squareT)) / lengthT;
        const QPointF foot = parentOrigin + toTarget * along;
        const QPointF side(-toTarget.y() * across, toTarget.x() * across);
        const QPointF elbow = mirrored != bendPositive ? foot - side : foot + side;
        wanted = std::atan2(elbow.y() - parentOrigin.y(), elbow.x() - parentOrigin.x());
    }
    const double upperTurn = TransformData::normalizeAngle(wanted - upperAngle);
    parent = turned(parent, upperTurn * weight);

    const double elbowAngle = upperAngle + upperTurn * weight;
    const QPointF elbow =
        parentOrigin + QPointF(std::cos(elbowAngle), std::sin(elbowAngle)) * lengthP;
    const double toTargetAngle = std::atan2(target.y() - elbow.y(), target.x() - elbow.x());
    const double lowerTurn =
        upperTurn * weight +
        TransformData::normalizeAngle(toTargetAngle - upperTurn - boneAngle) * weight;
    bone = turned(bone, lowerTurn);
    bone.tx = elbow.x();
    bone.ty = elbow.y();
}
