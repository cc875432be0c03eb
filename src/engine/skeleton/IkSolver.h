#pragma once

#include "engine/display/Affine2D.h"

#include <QPointF>

// Turns world matrices of bones toward a target point, as the format's IK constraints ask.
// Only rotations change: the bones keep their scale and skew, and a bone keeps its origin
// unless it is the second of a chain. A weight below 1 turns that fraction of the way.
class IkSolver {
public:
    // One bone: its x axis points at the target.
    static void aimOne(Affine2Dd &bone, const QPointF &target, double weight);
    // Two bones: `parent` and `bone` (a child of it, `boneLength` long in its own units) bend
    // so that the bone's tip reaches the target, on the side `bendPositive` picks (mirrored
    // when the chain hangs on a mirrored bone). A target out of reach straightens the chain
    // toward it.
    static void aimTwo(Affine2Dd &parent, Affine2Dd &bone, double boneLength, const QPointF &target,
                       bool bendPositive, bool mirrored, double weight);
};
