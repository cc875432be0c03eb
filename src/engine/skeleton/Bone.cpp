#include "engine/skeleton/Bone.h"

#include <cmath>

Bone::Bone(const BoneData &data, Bone *parent)
    : m_data(&data)
    , m_parent(parent) {
    updateGlobalTransform();
}

void Bone::updateGlobalTransform() {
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
    const auto parentRotation = [&parent] { return std::atan2(parent.m12(), parent.m11()); };
    if (m_data->inheritScale) {
        if (!m_data->inheritRotation)
            local.rotation -= parentRotation();
        m_global = TransformData::then(local.matrix(), parent);
        if (!m_data->inheritTranslation)
            m_global.setMatrix(m_global.m11(), m_global.m12(), 0, m_global.m21(), m_global.m22(), 0,
                               local.x, local.y, 1);
        return;
    }
    if (m_data->inheritTranslation) {
        const QPointF position = parent.map(QPointF(local.x, local.y));
        local.x = position.x();
        local.y = position.y();
    }
    if (m_data->inheritRotation)
        local.rotation += parentRotation();
    m_global = local.matrix();
}
