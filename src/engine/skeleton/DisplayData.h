#pragma once

#include "engine/skeleton/ActionData.h"
#include "engine/skeleton/TransformData.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QtGlobal>

#include <vector>

// A mesh's geometry, checked and prepared when the data is read.
struct MeshData {
    // One bone's pull on one vertex of a skinned mesh: the vertex in that bone's setup space.
    struct Influence {
        int bone = 0;
        float weight = 0.0f;
        float x = 0.0f;
        float y = 0.0f;
        // Turns a vertex delta of a deform key (slot-pose space) into this bone's space.
        float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f;
    };

    // x, y pairs in display space (unskinned) or slot-pose space (skinned).
    std::vector<float> vertices;
    // u, v pairs within the texture region, one per vertex.
    std::vector<float> uvs;
    // Index triples, each naming existing vertices.
    std::vector<quint32> triangles;
    // Skinned meshes: per vertex the number of its influences, then all influences in order.
    bool skinned = false;
    std::vector<int> influenceCounts;
    std::vector<Influence> influences;

    int vertexCount() const { return int(vertices.size() / 2); }
    // Floats of one deform key: a delta per vertex, or per influence when skinned.
    int deformSize() const { return int(skinned ? influences.size() * 2 : vertices.size()); }
};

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
    MeshData mesh;
};
