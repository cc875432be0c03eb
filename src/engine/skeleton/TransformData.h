#pragma once

#include "engine/display/Affine2D.h"

#include <QJsonObject>

// A bone, display or key transform: rotation r = skY and skew k = skX - skY, in radians,
// y pointing down, positive angles clockwise on screen. Floats: poses are written every frame.
struct TransformData {
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;
    float skew = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;

    Affine2D matrix() const;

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
