#pragma once

#include "engine/skeleton/ActionData.h"
#include "engine/skeleton/TransformData.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

// One entry of a slot's display list in the skin.
struct DisplayData {
    enum class Type { Image, Armature, Mesh, BoundingBox };

    Type type = Type::Image;
    QString name;
    // The atlas key of an image or mesh, or the armature name of a nested armature.
    QString path;
    TransformData transform;
    // Fractions of the untrimmed image size.
    QPointF pivot{0.5, 0.5};
    // Overrides for the nested armature's default actions (5.5 display actions or the
    // slot actions of 4.5/5.0).
    QList<ActionData> actions;
    // A mesh's setup shape in display space (the bounds of its vertices); meshes are drawn as
    // their texture stretched over it.
    QRectF meshBounds;
};
