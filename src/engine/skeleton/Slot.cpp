#include "engine/skeleton/Slot.h"

#include "engine/display/DisplayObject.h"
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
