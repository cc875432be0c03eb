#pragma once

#include "engine/display/Affine2D.h"

#include <QJsonObject>

// A bone, display or key transform: rotation r = skY and skew k = skX - skY, in radians,
// y pointing down, positive angles clockwise on screen.
struct TransformData {
    double x = 0.0;
    double y = 0.0;
    double rotation = 0.0;
    double skew = 0.0;
    double scaleX = 1.0;
    double scaleY = 1.0;

    Affine2Dd matrix() const;

    bool operator==(const TransformData &) const = default;

    static TransformData fromJson(const QJsonObject &object);
    // An angle brought into (−π, π]; most already are, so that test stays inline.
    static double normalizeAngle(double radians) {
        constexpr double pi = 3.14159265358979323846;
        return radians > -pi && radians <= pi ? radians : wrapAngle(radians);
    }

private:
    static double wrapAngle(double radians);
};
