#include "engine/skeleton/Bone.h"

#include "engine/skeleton/SinCos.h"

#include <cmath>

Bone::Bone(const BoneData &data, Bone *parent)
    : m_data(&data)
    , m_parent(parent) {
    computeLocal();
    updateWorldMatrix();
}

void Bone::computeLocal() {
    const TransformData &setup = m_data->transform;
    const float rotation = setup.rotation + m_offset.rotation;
    const float skew = setup.skew + m_offset.skew;
    if (rotation != m_axesRotation || skew != m_axesSkew) {
        const SinCos axes = SinCos::of(rotation, rotation + skew);
        m_cosX = axes.cos0;
        m_sinX = axes.sin0;
        m_cosY = axes.cos1;
        m_sinY = axes.sin1;
        m_axesRotation = rotation;
        m_axesSkew = skew;
    }
    const float scaleX = setup.scaleX * m_offset.scaleX;
    const float scaleY = setup.scaleY * m_offset.scaleY;
    m_local = {scaleX * m_cosX, scaleX * m_sinX,      -scaleY * m_sinY,
               scaleY * m_cosY, setup.x + m_offset.x, setup.y + m_offset.y};
}

void Bone::updateWorldMatrix() {
    computeWorld();
    // Past this a bone's space cannot be drawn; bounding it keeps the products below it finite.
    // NaN fails the comparison too. What hangs on the bone collapses to a point.
    constexpr float MaxEntry = 1e9f;
    if (!m_world.isBoundedBy(MaxEntry))
        m_world = Affine2D{0, 0, 0, 0, 0, 0};
}

namespace {

// The linear part turned by the angle of cosine `turnCos` and sine `turnSin`: how a bone
// takes its parent's rotation without measuring it as an angle.
Affine2D turned(const Affine2D &m, float turnCos, float turnSin) {
    return {m.a * turnCos - m.b * turnSin,
            m.b * turnCos + m.a * turnSin,
            m.c * turnCos - m.d * turnSin,
            m.d * turnCos + m.c * turnSin,
            m.tx,
            m.ty};
}

// The direction of the matrix's x axis: its rotation.
void xAxis(const Affine2D &m, float &cosine, float &sine) {
    const float length = std::sqrt(m.a * m.a + m.b * m.b);
    if (!(length > 0.0f)) {
        cosine = 1.0f;
        sine = 0.0f;
        return;
    }
    const float inverse = 1.0f / length;
    cosine = m.a * inverse;
    sine = m.b * inverse;
}

} // namespace

void Bone::computeWorld() {
    if (!m_parent) {
        m_world = m_local;
        return;
    }
    const Affine2D &parent = m_parent->m_world;
    if (m_data->inheritScale) {
        if (m_data->inheritRotation) {
            m_world = m_local.then(parent);
        } else {
            float cosine, sine;
            xAxis(parent, cosine, sine);
            m_world = turned(m_local, cosine, -sine).then(parent);
        }
        if (!m_data->inheritTranslation) {
            m_world.tx = m_local.tx;
            m_world.ty = m_local.ty;
        }
        return;
    }
    if (m_data->inheritRotation) {
        float cosine, sine;
        xAxis(parent, cosine, sine);
        m_world = turned(m_local, cosine, sine);
    } else {
        m_world = m_local;
    }
    if (m_data->inheritTranslation) {
        m_world.tx = parent.mapX(m_local.tx, m_local.ty);
        m_world.ty = parent.mapY(m_local.tx, m_local.ty);
    }
}
