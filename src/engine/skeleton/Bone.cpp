#include "engine/skeleton/Bone.h"

#include "engine/skeleton/SinCos.h"

#include <cmath>
#include <numbers>

Bone::Bone(const BoneData &data, Bone *parent)
    : m_data(&data)
    , m_parent(parent)
    , m_inheritance(parent && data.inheritTranslation && data.inheritRotation && data.inheritScale
                        ? Inheritance::Whole
                        : Inheritance::Parts) {
    computeLocal();
    updateWorldMatrix();
}

void Bone::computeLocal() {
    const double rotation = this->rotation();
    const double skew = this->skew();
    if (rotation != m_axesRotation || skew != m_axesSkew) {
        const SinCos axes = SinCos::of(rotation, skew);
        setRotationAxis(rotation, axes.cos0, axes.sin0);
        m_axesSkew = skew;
        m_skewCos = axes.cos1;
        m_skewSin = axes.sin1;
    }
    composeLocal();
}

void Bone::updateLocals(std::span<Bone> bones) {
    // A bone whose rotation changed alone waits here for the next such bone.
    Bone *waiting = nullptr;
    double waitingRotation = 0.0;
    for (Bone &bone : bones) {
        if (!bone.m_poseChanged)
            continue;
        const double rotation = bone.rotation();
        if (bone.skew() != bone.m_axesSkew) {
            bone.computeLocal();
        } else if (rotation == bone.m_axesRotation) {
            bone.composeLocal();
        } else if (!waiting) {
            waiting = &bone;
            waitingRotation = rotation;
        } else {
            const SinCos axes = SinCos::of(waitingRotation, rotation);
            waiting->setRotationAxis(waitingRotation, axes.cos0, axes.sin0);
            waiting->composeLocal();
            bone.setRotationAxis(rotation, axes.cos1, axes.sin1);
            bone.composeLocal();
            waiting = nullptr;
        }
    }
    if (waiting)
        waiting->computeLocal();
}

namespace {

// The linear part turned by the angle of cosine `turnCos` and sine `turnSin`: how a bone
// takes its parent's rotation without measuring it as an angle.
Affine2Dd turned(const Affine2Dd &m, double turnCos, double turnSin) {
    return {m.a * turnCos - m.b * turnSin,
            m.b * turnCos + m.a * turnSin,
            m.c * turnCos - m.d * turnSin,
            m.d * turnCos + m.c * turnSin,
            m.tx,
            m.ty};
}

// The direction of the matrix's x axis: its rotation.
void xAxis(const Affine2Dd &m, double &cosine, double &sine) {
    const double length = std::sqrt(m.a * m.a + m.b * m.b);
    if (!(length > 0.0)) {
        cosine = 1.0;
        sine = 0.0;
        return;
    }
    const double inverse = 1.0 / length;
    cosine = m.a * inverse;
    sine = m.b * inverse;
}

} // namespace

Affine2Dd Bone::computeWorld() const {
    if (!m_parent)
        return m_local;
    const Affine2Dd &parent = m_parent->m_world;
    Affine2Dd world;
    if (m_data->inheritScale) {
        if (m_data->inheritRotation) {
            world = m_local.then(parent);
        } else {
            // Undone is the parent's rotation as the format's reference runtime decomposes it,
            // which is half a turn from its x axis when it keeps a negative x scale.
            double cosine, sine;
            xAxis(parent, cosine, sine);
            if (m_parent->keepsNegativeScaleX()) {
                cosine = -cosine;
                sine = -sine;
            }
            world = turned(m_local, cosine, -sine).then(parent);
        }
        if (!m_data->inheritTranslation) {
            world.tx = m_local.tx;
            world.ty = m_local.ty;
        }
        return world;
    }
    if (m_data->inheritRotation) {
        double cosine, sine;
        xAxis(parent, cosine, sine);
        // Under a mirrored parent the rotation runs the other way from the parent's x axis,
        // and the child is mirrored too unless it opts out of inheriting reflection.
        world = turned(parent.determinant() < 0.0 ? mirroredLocal() : m_local, cosine, sine);
    } else {
        world = m_local;
    }
    if (m_data->inheritTranslation) {
        world.tx = parent.mapX(m_local.tx, m_local.ty);
        world.ty = parent.mapY(m_local.tx, m_local.ty);
    }
    return world;
}

Affine2Dd Bone::mirroredLocal() const {
    const TransformData &setup = m_data->transform;
    const double rotation = -m_axesRotation;
    const double skew = m_axesSkew + (m_data->inheritReflection ? std::numbers::pi : 0.0);
    const SinCos axes = SinCos::of(rotation, rotation + skew);
    const double scaleX = setup.scaleX * m_offset.scaleX;
    const double scaleY = setup.scaleY * m_offset.scaleY;
    return {scaleX * axes.cos0, scaleX * axes.sin0, -scaleY * axes.sin1,
            scaleY * axes.cos1, m_local.tx,         m_local.ty};
}

bool Bone::keepsNegativeScaleX() const {
    if (m_data->transform.scaleX * m_offset.scaleX >= 0.0)
        return false;
    // A matrix inherited whole is decomposed again, keeping the negative scale only while its x
    // axis points left; otherwise the bone's own scale stands.
    return !(m_parent && m_data->inheritScale) || m_world.a < 0.0;
}
