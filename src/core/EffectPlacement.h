#pragma once

#include <QString>
#include <QStringList>

class DisplayObject;
struct DisplayMetrics;

// Where an effect started by a frame event stands, in the coordinates of the display that sent
// it: on the root armature by the effect's kind (falling from the top edge of the design area,
// rising from its bottom edge, or around its centre), on a nested armature at the centre of
// what that display draws, in its own coordinates, spread over its size in its parent.
struct EffectPlacement {
    static constexpr char RootArmature[] = "scene";

    double x = 0;
    double y = 0;
    double xVariance = 0;
    double yVariance = 0;

    static const QStringList &updownEffects();
    static const QStringList &bottomupEffects();

    // `senderName` is the sending armature's name; `sender` its display, read now.
    static EffectPlacement forEffect(const QString &effect, const QString &senderName,
                                     const DisplayObject &sender, const DisplayMetrics &metrics);
    // The design area in scene units for a scale factor.
    static double designWidth(int scaleFactor);
    static double designHeight(int scaleFactor);
};
