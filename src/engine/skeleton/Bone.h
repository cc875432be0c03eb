#pragma once

#include "engine/skeleton/BoneData.h"
#include "engine/skeleton/TransformData.h"

#include <QString>
#include <QTransform>

// A bone of a built armature: its animation offsets and its matrix in armature space.
class Bone {
public:
    Bone(const BoneData &data, Bone *parent);

    const BoneData &data() const { return *m_data; }
    QString name() const { return m_data->name; }
    Bone *parent() const { return m_parent; }
    // Offsets from the setup pose: x, y, rotation and skew add; scaleX/scaleY are factors.
    const TransformData &offset() const { return m_offset; }
    void setOffset(const TransformData &offset) {
        if (offset == m_offset)
            return;
        m_offset = offset;
        m_poseChanged = true;
    }
    // Armature space; valid after the armature's last update.
    const QTransform &globalTransform() const { return m_global; }

    // Recomputes the matrix from the parent's, which must be current.
    void updateGlobalTransform();
    // A constraint's result, replacing the matrix until the next update.
    void setGlobalTransform(const QTransform &global) { m_global = global; }
    // Whether the last update changed the matrix.
    bool worldChanged() const { return m_worldChanged; }
    // Recomputes the matrix only if the offset or the parent's matrix changed since the last
    // update, or when `always`; answers whether it did.
    bool updateIfChanged(bool always) {
        m_worldChanged = always || m_poseChanged || (m_parent && m_parent->m_worldChanged);
        m_poseChanged = false;
        if (m_worldChanged)
            updateGlobalTransform();
        return m_worldChanged;
    }

private:
    void computeGlobalTransform();
    // Whether the bone's world rotation, as the format's reference runtime keeps it, goes with
    // a negative x scale (and so lies half a turn from the matrix's x axis).
    bool keepsNegativeScaleX() const;

    const BoneData *m_data;
    Bone *m_parent;
    TransformData m_offset;
    QTransform m_global;
    bool m_poseChanged = true;
    bool m_worldChanged = true;
};
