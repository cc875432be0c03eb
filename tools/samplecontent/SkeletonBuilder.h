#pragma once

#include "SampleItem.h"

#include <QJsonObject>

// Writes an item's skeleton data (DragonBones JSON, 5.0 style) at a scale factor: the root
// armature "scene" holding the nested armatures "Sun", "Cloud" and "Hero", and "Bird" nested
// inside "Hero", each with gesture animations, effect and animation commands and sound
// events. Between them every gesture is answered: the hero takes all seven, and the root swipes
// in every direction anywhere on the design area. Positions are scene units: the design area is 360
// × 640 times the scale.
class SkeletonBuilder {
public:
    SkeletonBuilder(const SampleItem &item, int scale);

    QJsonObject build() const;

private:
    QJsonObject scene() const;
    QJsonObject hero() const;
    QJsonObject bird() const;
    QJsonObject sun() const;
    QJsonObject cloud() const;

    QJsonObject transform(double x, double y, double rotation = 0, double scaleX = 1,
                          double scaleY = 1) const;

    const SampleItem &m_item;
    int m_scale;
};
