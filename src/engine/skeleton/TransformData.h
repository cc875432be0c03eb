#pragma once

#include <QJsonObject>
#include <QTransform>

// A bone, display or key transform: rotation r = skY and skew k = skX - skY, in radians,
// y pointing down, positive angles clockwise on screen.
struct TransformData {
    double x = 0.0;
    double y = 0.0;
    double rotation = 0.0;
    double skew = 0.0;
    double scaleX = 1.0;
    double scaleY = 1.0;

    // QTransform maps (u, v) to (m11·u + m21·v + dx, m12·u + m22·v + dy), so m11..m22 are the
    // a, b, c, d of the format's matrix and "A then B" is A * B.
    QTransform matrix() const;
    // The matrix with the rotation increased by the angle of cosine `turnCos` and sine
    // `turnSin`: how a bone takes its parent's rotation without measuring it as an angle.
    QTransform matrixTurned(double turnCos, double turnSin) const;

    // "a then b" for affine matrices, without QTransform's type classification on every
    // product (this runs per bone and per slot every frame).
    static QTransform then(const QTransform &a, const QTransform &b);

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
