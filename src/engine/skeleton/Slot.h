#pragma once

#include "engine/display/Affine2D.h"
#include "engine/display/BoundMatrix.h"
#include "engine/skeleton/SlotColorData.h"
#include "engine/skeleton/SlotData.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QTransform>

#include <vector>

class Armature;
class Bone;
class DisplayObject;
class Mesh;

// A slot of a built armature: which of its displays shows, with what colour, where.
// Display objects not currently shown belong to the slot; the shown one belongs to the
// armature's display container.
class Slot {
public:
    // What a step reads and writes of a slot, kept by the armature for all its slots side by
    // side in setup order; the rest of the slot is read only when its display or colour
    // changes, or for a mesh.
    struct Placement {
        // The shown display's matrix, bound to it.
        BoundMatrix matrix;
        // The shown entry's display space to bone space.
        Affine2D local;
        // The parent bone's index in the armature's bones.
        int bone = 0;
        // A display object shows, and it is a mesh.
        bool shown = false;
        bool mesh = false;
        // The shown display changed, so its matrix must be set even if the bone stood still.
        bool transformDirty = true;
        bool colorDirty = true;
    };

    // `placement` belongs to the armature and outlives the slot.
    Slot(const SlotData &data, Bone *parent, Armature *armature, Placement &placement);
    ~Slot();
    Slot(const Slot &) = delete;
    Slot &operator=(const Slot &) = delete;

    const SlotData &data() const { return *m_data; }
    QString name() const { return m_data->name; }
    Bone *parent() const { return m_parent; }
    Armature *armature() const { return m_armature; }

    // −1 or an index without a drawable display shows nothing.
    int displayIndex() const { return m_displayIndex; }
    // The shown display object: an Image, a mesh, or a nested armature's container.
    DisplayObject *display() const;
    // The nested armature shown now, if the shown display is one.
    Armature *childArmature() const;
    // Every nested armature of the display list, shown or not.
    QList<Armature *> childArmatures() const;
    const SlotColorData &color() const { return m_color; }

private:
    friend class Armature;
    friend class SkeletonFactory;

    struct DisplayEntry {
        const DisplayData *data = nullptr;
        QPointer<DisplayObject> object;
        QPointer<Armature> armature;
        // `object` while it exists (the armature clears both when it is destroyed), read
        // every frame without the guard's cost.
        DisplayObject *live = nullptr;
        // The object when it is a mesh; valid while `live` is.
        Mesh *mesh = nullptr;
        // Display space to bone space, including an image's pivot offset.
        Affine2D local;
        // A mesh's deform offsets (MeshData::deformSize floats), all 0 without a deform.
        std::vector<float> deform;
        bool deformed = false;
        bool geometryDirty = true;
    };
    const DisplayEntry *shownEntry() const;
    DisplayEntry *shownEntry();
    // Copies what the per-frame pass needs of the shown entry into the slot and its placement,
    // binding the shown object's matrix to the placement.
    void updateShown();
    // Drops every use of an object being destroyed.
    void forget(const QObject *object);
    void setColor(const SlotColorData &color);
    // Writes the shown mesh's vertices: its own plus deform for a plain mesh (in display
    // space), or the weighted bone matrices for a skinned one (in armature space). `bones`
    // is the armature's bones in setup order.
    static void updateMesh(DisplayEntry &entry, const Bone *bones);

    // The shown entry as a step reads it, without reaching into the entry: its object while
    // that exists (its matrix bound to the placement), and the entry when it is a mesh.
    DisplayObject *m_shownObject = nullptr;
    DisplayEntry *m_shownMesh = nullptr;
    Armature *m_shownArmature = nullptr;
    Placement *m_placement;
    Bone *m_parent;
    // The colour is the setup colour, so a state without a colour timeline has nothing to set.
    bool m_setupColor = true;
    const SlotData *m_data;
    Armature *m_armature;
    std::vector<DisplayEntry> m_displays;
    int m_displayIndex = -1;
    SlotColorData m_color;
    // The display object currently placed in the armature's container, if any.
    QPointer<DisplayObject> m_placed;
};
