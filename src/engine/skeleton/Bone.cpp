#include "engine/skeleton/Bone.h"

#include <cmath>
#include <numbers>

Bone::Bone(const BoneData &data, Bone *parent)
    : m_data(&data)
    , m_parent(parent) {
    updateGlobalTransform();
}

namespace {

// Past this a bone's space cannot be drawn; bounding it keeps the products below it finite.
constexpr double MaxEntry = 1e9;

bool drawable(const QTransform &m) {
    return std::abs(m.m11()) <= MaxEntry && std::abs(m.m12()) <= MaxEntry &&
           std::abs(m.m21()) <= MaxEntry && std::abs(m.m22()) <= MaxEntry &&
           std::abs(m.dx()) <= MaxEntry && std::abs(m.dy()) <= MaxEntry;
}

} // namespace

void Bone::updateGlobalTransform() {
    computeGlobalTransform();
    // NaN fails the comparison too. What hangs on the bone collapses to a point.
    if (!drawable(m_global))
        m_global = QTransform(0, 0, 0, 0, 0, 0);
}

void Bone::computeGlobalTransform() {
    const TransformData &setup = m_data->transform;
    TransformData local;
    local.x = setup.x + m_offset.x;
    local.y = setup.y + m_offset.y;
    local.rotation = setup.rotation + m_offset.rotation;
    local.skew = setup.skew + m_offset.skew;
    local.scaleX = setup.scaleX * m_offset.scaleX;
    local.scaleY = setup.scaleY * m_offset.scaleY;
    if (!m_parent) {
        m_global = local.matrix();
        return;
    }
    const QTransform &parent = m_parent->m_global;
    // The parent's rotation as the direction of its x axis.
    const auto parentAxis = [&parent](double &cosine, double &sine) {
        const double length = std::sqrt(parent.m11() * parent.m11() + parent.m12() * parent.m12());
        cosine = length > 0.0 ? parent.m11() / length : 1.0;
        sine = length > 0.0 ? parent.m12() / length : 0.0;
    };
    if (m_data->inheritScale) {
        QTransform own;
        if (m_data->inheritRotation) {
            own = local.matrix();
        } else {
            // Undone is the parent's rotation as the format's reference runtime decomposes it,
            // which is half a turn from its x axis when it keeps a negative x scale.
            double cosine, sine;
            parentAxis(cosine, sine);
            if (m_parent->keepsNegativeScaleX()) {
                cosine = -cosine;
                sine = -sine;
            }
            own = local.matrixTurned(cosine, -sine);
        }
        m_global = TransformData::then(own, parent);
        if (!m_data->inheritTranslation)
            m_global.setMatrix(m_global.m11(), m_global.m12(), 0, m_global.m21(), m_global.m22(), 0,
                               local.x, local.y, 1);
        return;
    }
    if (m_data->inheritTranslation) {
        const double x = parent.m11() * local.x + parent.m21() * local.y + parent.dx();
        const double y = parent.m12() * local.x + parent.m22() * local.y + parent.dy();
        local.x = x;
        local.y = y;
    }
    if (!m_data->inheritRotation) {
        m_global = local.matrix();
        return;
    }
    // Under a mirrored parent the rotation runs the other way from the parent's x axis, and
    // the child is mirrored too unless it opts out of inheriting reflection.
    if (parent.determinant() < 0.0) {
        local.rotation = -local.rotation;
        if (m_data->inheritReflection)
            local.skew += std::numbers::pi;
    }
    double cosine, sine;
    parentAxis(cosine, sine);
    m_global = local.matrixTurned(cosine, sine);
}

bool Bone::keepsNegativeScaleX() const {
    if (m_data->transform.scaleX * m_offset.scaleX >= 0.0)
        return false;
    // A matrix inherited whole is decomposed again, keeping the negative scale only while its x
    // axis points left; otherwise the bone's own scale stands.
    return !(m_parent && m_data->inheritScale) || m_global.m11() < 0.0;
}
