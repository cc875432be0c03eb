#include "engine/skeleton/Slot.h"

#include "engine/display/DisplayObject.h"
#include "engine/display/Mesh.h"
#include "engine/skeleton/Armature.h"
#include "engine/skeleton/Bone.h"

Slot::Slot(const SlotData &data, Bone *parent, Armature *armature, Placement &placement)
    : m_placement(&placement)
    , m_parent(parent)
    , m_data(&data)
    , m_armature(armature)
    , m_color(data.color) {}

Slot::~Slot() {
    // The shown object may outlive the slot in a container that is not the armature's.
    if (DisplayEntry *entry = shownEntry(); entry && entry->object)
        entry->object->unbindMatrix();
    // Display objects outside any container have no QObject owner but this slot; nested
    // armatures' containers belong to their armatures.
    for (DisplayEntry &entry : m_displays) {
        if (entry.object && !entry.armature && !entry.object->parent())
            delete entry.object.data();
    }
}

const Slot::DisplayEntry *Slot::shownEntry() const {
    if (m_displayIndex < 0 || size_t(m_displayIndex) >= m_displays.size())
        return nullptr;
    return &m_displays[size_t(m_displayIndex)];
}

Slot::DisplayEntry *Slot::shownEntry() {
    if (m_displayIndex < 0 || size_t(m_displayIndex) >= m_displays.size())
        return nullptr;
    return &m_displays[size_t(m_displayIndex)];
}

namespace {

// The weighted sum of each vertex's bone matrices applied to its bone-local points, plus the
// deform offsets when `Deformed`.
template <bool Deformed>
void skin(const MeshData &data, const Bone *bones, const float *deform, float *out) {
    const MeshData::Influence *pull = data.influences.data();
    const int *counts = data.influenceCounts.data();
    const size_t vertices = data.influenceCounts.size();
    for (size_t vertex = 0; vertex < vertices; ++vertex) {
        double x = 0.0, y = 0.0;
        for (int k = counts[vertex]; k > 0; --k, ++pull) {
            const Affine2Dd &m = bones[pull->bone].worldMatrix();
            double lx = pull->x, ly = pull->y;
            if constexpr (Deformed) {
                lx += deform[0];
                ly += deform[1];
                deform += 2;
            }
            x += pull->weight * (m.a * lx + m.c * ly + m.tx);
            y += pull->weight * (m.b * lx + m.d * ly + m.ty);
        }
        out[2 * vertex] = float(x);
        out[2 * vertex + 1] = float(y);
    }
}

} // namespace

void Slot::updateMesh(DisplayEntry &entry, const Bone *bones) {
    const MeshData &data = entry.data->mesh;
    float *out = entry.mesh->positions().data();
    const float *deform = entry.deformed ? entry.deform.data() : nullptr;
    if (!data.skinned) {
        for (size_t i = 0; i < data.vertices.size(); ++i)
            out[i] = data.vertices[i] + (deform ? deform[i] : 0.0f);
    } else if (deform) {
        skin<true>(data, bones, deform, out);
    } else {
        skin<false>(data, bones, nullptr, out);
    }
    entry.mesh->positionsChanged();
}

void Slot::updateShown() {
    DisplayEntry *entry = shownEntry();
    DisplayObject *object = entry ? entry->live : nullptr;
    if (object != m_shownObject) {
        if (m_shownObject)
            m_shownObject->unbindMatrix();
        if (object)
            object->bindMatrix(&m_placement->matrix);
        m_shownObject = object;
    }
    m_shownMesh = entry && entry->mesh ? entry : nullptr;
    m_shownArmature = entry ? entry->armature.data() : nullptr;
    m_placement->local = entry ? entry->local : Affine2D();
    m_placement->shown = object;
    m_placement->mesh = m_shownMesh;
}

void Slot::forget(const QObject *object) {
    for (DisplayEntry &entry : m_displays) {
        if (entry.live == object) {
            entry.live = nullptr;
            entry.mesh = nullptr;
        }
    }
    // Gone, so not to be unbound.
    if (m_shownObject == object)
        m_shownObject = nullptr;
    updateShown();
}

DisplayObject *Slot::display() const {
    const DisplayEntry *entry = shownEntry();
    if (!entry || !entry->object || entry->object->isDisposed())
        return nullptr;
    return entry->object;
}

Armature *Slot::childArmature() const {
    const DisplayEntry *entry = shownEntry();
    if (!entry || !entry->armature || entry->armature->isDisposed())
        return nullptr;
    return entry->armature;
}

QList<Armature *> Slot::childArmatures() const {
    QList<Armature *> armatures;
    for (const DisplayEntry &entry : m_displays) {
        if (entry.armature && !entry.armature->isDisposed() &&
            !armatures.contains(entry.armature.data()))
            armatures.append(entry.armature);
    }
    return armatures;
}

void Slot::setColor(const SlotColorData &color) {
    if (color == m_color)
        return;
    m_color = color;
    m_placement->colorDirty = true;
}
