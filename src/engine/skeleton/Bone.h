#pragma once

#include "engine/display/Affine2D.h"
#include "engine/skeleton/BoneData.h"
#include "engine/skeleton/TransformData.h"

#include <QString>
#include <QTransform>

#include <limits>
#include <span>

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
    // Sets the offsets a channel animates (x and y, rotation and skew, or the two scales).
    template <auto First, auto Second>
    void setOffsets(double first, double second) {
        if (m_offset.*First == first && m_offset.*Second == second)
            return;
        m_offset.*First = first;
        m_offset.*Second = second;
        m_poseChanged = true;
    }
    // Armature space; valid after the armature's last update.
    QTransform globalTransform() const { return m_world.toTransform(); }
    const Affine2Dd &worldMatrix() const { return m_world; }

    // An update is two passes over the armature's bones. First the bones' own matrices, of
    // those whose offsets changed: they depend on nothing else, so the sines of two bones'
    // rotations come from one evaluation...
    static void updateLocals(std::span<Bone> bones);
    // ...then, parents first, the matrix in armature space, recomputed only if the offset or
    // the parent's matrix changed since the last update, or when `always`; answers whether it
    // did.
    bool updateWorld(bool always) {
        m_worldChanged = always || m_poseChanged || (m_parent && m_parent->m_worldChanged);
        m_poseChanged = false;
        if (m_worldChanged)
            updateWorldMatrix();
        return m_worldChanged;
    }
    // Recomputes the matrix in armature space from the parent's, which must be current.
    void updateWorldMatrix() {
        Affine2Dd world =
            m_inheritance == Inheritance::Whole ? m_local.then(m_parent->m_world) : computeWorld();
        if (!isDrawable(world)) [[unlikely]]
            world = Affine2Dd{0, 0, 0, 0, 0, 0};
        m_world = world;
    }
    // A constraint's result, replacing the matrix until the next update.
    void setWorldMatrix(const Affine2Dd &world) { m_world = world; }
    // Whether the last update changed the matrix.
    bool worldChanged() const { return m_worldChanged; }

private:
    // How the bone takes its parent's matrix: whole (the usual case), or in parts.
    enum class Inheritance : unsigned char { Whole, Parts };

    // The rotation and skew of the offset on the setup pose.
    double rotation() const { return m_data->transform.rotation + m_offset.rotation; }
    double skew() const { return m_data->transform.skew + m_offset.skew; }
    // The own matrix from the axes, once they are taken at the current rotation and skew.
    void composeLocal() {
        const TransformData &setup = m_data->transform;
        // The y axis lies the skew on from the x axis.
        const double cosY = m_cosX * m_skewCos - m_sinX * m_skewSin;
        const double sinY = m_sinX * m_skewCos + m_cosX * m_skewSin;
        const double scaleX = setup.scaleX * m_offset.scaleX;
        const double scaleY = setup.scaleY * m_offset.scaleY;
        m_local = {scaleX * m_cosX, scaleX * m_sinX,      -scaleY * sinY,
                   scaleY * cosY,   setup.x + m_offset.x, setup.y + m_offset.y};
    }
    void setRotationAxis(double rotation, double cosine, double sine) {
        m_axesRotation = rotation;
        m_cosX = cosine;
        m_sinX = sine;
    }
    // The own matrix of this bone alone.
    void computeLocal();
    // The other ways than whole: a root, or a bone that leaves out part of its parent's.
    Affine2Dd computeWorld() const;
    // Past this a bone's space cannot be drawn; bounding it keeps the products below it
    // finite. NaN and infinities fail too. What hangs on such a bone collapses to a point.
    // The six entries are compared in pairs, without a branch each.
    static bool isDrawable(const Affine2Dd &m) {
        using Pair = double __attribute__((vector_size(16)));
        using Bits = long long __attribute__((vector_size(16)));
        constexpr double MaxEntry = 1e9;
        // All but the sign bit.
        constexpr long long magnitudeBits = std::numeric_limits<long long>::max();
        const auto magnitude = [](double x, double y) {
            return (Pair)((Bits)Pair{x, y} & (Bits){magnitudeBits, magnitudeBits});
        };
        const Pair limit = {MaxEntry, MaxEntry};
        const Bits within = (magnitude(m.a, m.b) <= limit) & (magnitude(m.c, m.d) <= limit) &
                            (magnitude(m.tx, m.ty) <= limit);
        return (within[0] & within[1]) != 0;
    }
    // The own matrix as it hangs under a mirrored parent: the rotation reversed and, unless
    // the bone opts out of inheriting reflection, the y axis a half turn round.
    Affine2Dd mirroredLocal() const;
    // Whether the bone's world rotation, as the format's reference runtime keeps it, goes with
    // a negative x scale (and so lies half a turn from the matrix's x axis).
    bool keepsNegativeScaleX() const;

    const BoneData *m_data;
    Bone *m_parent;
    TransformData m_offset;
    // Setup pose and offset combined, in the parent's space.
    Affine2Dd m_local;
    // The direction of the local x axis and the skew's cosine and sine, for the rotation and
    // skew they were taken at, so that a bone that only moves or scales needs no sine.
    double m_axesRotation = std::numeric_limits<double>::quiet_NaN();
    double m_axesSkew = std::numeric_limits<double>::quiet_NaN();
    double m_cosX = 1.0, m_sinX = 0.0, m_skewCos = 1.0, m_skewSin = 0.0;
    Affine2Dd m_world;
    Inheritance m_inheritance;
    bool m_poseChanged = true;
    bool m_worldChanged = true;
};
