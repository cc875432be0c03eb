#include "engine/skeleton/Bone.h"

#include "engine/skeleton/SinCos.h"

#include <cmath>

Bone::Bone(const BoneData &data, Bone *parent)
    : m_data(&data)
    , m_parent(parent) {
    updateWorldMatrix();
}

void Bone::updateWorldMatrix() {
    computeWorldMatrix();
    // Past this a bone's space cannot be drawn; bounding it keeps the products below it finite.
    // NaN fails the comparison too. What hangs on the bone collapses to a point.
    constexpr float MaxEntry = 1e9f;
    if (!m_world.isBoundedBy(MaxEntry))
        m_world = Affine2D{0, 0, 0, 0, 0, 0};
}

void Bone::computeWorldMatrix() {
    const TransformData &setup = m_data->transform;
    const float x = setup.x + m_offset.x;
    const float y = setup.y + m_offset.y;
    const float rotation = setup.rotation + m_offset.rotation;
    const float skew = setup.skew + m_offset.skew;
    const float scaleX = setup.scaleX * m_offset.scaleX;
    const float scaleY = setup.scaleY * m_offset.scaleY;
    if (rotation != m_axesRotation || skew != m_axesSkew) {
        const SinCos axes = SinCos::of(rotation, rotation + skew);
        m_cosX = axes.cos0;
        m_sinX = axes.sin0;
        m_cosY = axes.cos1;
        m_sinY = axes.sin1;
        m_axesRotation = rotation;
        m_axesSkew = skew;
    }
    float cosX = m_cosX, sinX = m_sinX, cosY = m_cosY, sinY = m_sinY;
    const auto turn = [&](float turnCos, float turnSin) {
        const float turnedCosX = cosX * turnCos - sinX * turnSin;
        const float turnedSinX = sinX * turnCos + cosX * turnSin;
        const float turnedCosY = cosY * turnCos - sinY * turnSin;
        const float turnedSinY = sinY * turnCos + cosY * turnSin;
        cosX = turnedCosX;
        sinX = turnedSinX;
        cosY = turnedCosY;
        sinY = turnedSinY;
    };
    const auto local = [&](float originX, float originY) {
        return Affine2D{scaleX * cosX, scaleX * sinX, -scaleY * sinY,
                        scaleY * cosY, originX,       originY};
    };
    if (!m_parent) {
        m_world = local(x, y);
        return;
    }
    const Affine2D &parent = m_parent->m_world;
    // The parent's rotation as the direction of its x axis.
    const auto parentAxis = [&parent](float &cosine, float &sine) {
        const float length = std::sqrt(parent.a * parent.a + parent.b * parent.b);
        cosine = length > 0.0f ? parent.a / length : 1.0f;
        sine = length > 0.0f ? parent.b / length : 0.0f;
    };
    if (m_data->inheritScale) {
        if (!m_data->inheritRotation) {
            float cosine, sine;
            parentAxis(cosine, sine);
            turn(cosine, -sine);
        }
        m_world = local(x, y).then(parent);
        if (!m_data->inheritTranslation) {
            m_world.tx = x;
            m_world.ty = y;
        }
        return;
    }
    float originX = x, originY = y;
    if (m_data->inheritTranslation) {
        originX = parent.mapX(x, y);
        originY = parent.mapY(x, y);
    }
    if (m_data->inheritRotation) {
        float cosine, sine;
        parentAxis(cosine, sine);
        turn(cosine, sine);
    }
    m_world = local(originX, originY);
}
