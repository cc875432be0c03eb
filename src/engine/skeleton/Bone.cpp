#include "engine/skeleton/Bone.h"

#include <algorithm>
#include <cmath>
#include <iterator>

Bone::Bone(const BoneData &data, Bone *parent)
    : m_data(&data)
    , m_parent(parent) {
    updateGlobalTransform();
}

namespace {

// Past this a bone's space cannot be drawn; bounding it keeps the products below it finite.
constexpr double MaxEntry = 1e9;

bool drawable(const QTransform &m) {
    const double entries[] = {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()};
    return std::all_of(std::begin(entries), std::end(entries),
                       [](double v) { return std::abs(v) <= MaxEntry; });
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
