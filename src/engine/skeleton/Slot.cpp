#include "engine/skeleton/Slot.h"

#include "engine/display/DisplayObject.h"
#include "engine/display/Mesh.h"
#include "engine/skeleton/Armature.h"
#include "engine/skeleton/Bone.h"

Slot::Slot(const SlotData &data, Bone *parent, Armature *armature)
    : m_data(&data)
    , m_parent(parent)
    , m_armature(armature)
    , m_color(data.color) {}

Slot::~Slot() {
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

void Slot::updateMesh(DisplayEntry &entry, const QList<Bone *> &bones) {
    const MeshData &data = entry.data->mesh;
    std::vector<float> &out = entry.mesh->positions();
    const float *deform = entry.deformed ? entry.deform.data() : nullptr;
    if (!data.skinned) {
        for (size_t i = 0; i < data.vertices.size(); ++i)
            out[i] = data.vertices[i] + (deform ? deform[i] : 0.0f);
        entry.mesh->positionsChanged();
        return;
    }
    const MeshData::Influence *pull = data.influences.data();
    for (size_t vertex = 0; vertex < data.influenceCounts.size(); ++vertex) {
        double x = 0.0, y = 0.0;
        for (int k = data.influenceCounts[vertex]; k > 0; --k, ++pull) {
            const QTransform &m = bones[pull->bone]->globalTransform();
            double lx = pull->x, ly = pull->y;
            if (deform) {
                const size_t influence = size_t(pull - data.influences.data());
                lx += deform[2 * influence];
                ly += deform[2 * influence + 1];
            }
            x += pull->weight * (m.m11() * lx + m.m21() * ly + m.dx());
            y += pull->weight * (m.m12() * lx + m.m22() * ly + m.dy());
        }
        out[2 * vertex] = float(x);
        out[2 * vertex + 1] = float(y);
    }
    entry.mesh->positionsChanged();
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

QTransform Slot::globalTransform() const {
    const DisplayEntry *entry = shownEntry();
    // A skinned mesh's vertices are already in armature space.
    if (entry && entry->data && entry->data->type == DisplayData::Type::Mesh &&
        entry->data->mesh.skinned)
        return QTransform();
    const QTransform display =
        entry && entry->data ? entry->data->transform.matrix() : QTransform();
    return display * m_parent->globalTransform();
}

void Slot::setColor(const SlotColorData &color) {
    if (color == m_color)
        return;
    m_color = color;
    m_colorDirty = true;
}
