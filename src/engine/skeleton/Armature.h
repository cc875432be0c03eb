#pragma once

#include "engine/display/Animatable.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/ArmatureData.h"
#include "engine/skeleton/ArmatureDisplay.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

#include "engine/skeleton/Slot.h"
#include "engine/skeleton/WorldClock.h"

class Animation;
class Bone;
struct DragonBonesData;

// A built armature. Its display is a container holding the shown display of every slot in
// draw order; a nested armature's container sits in its slot's place.
//
// Events are emitted by the armature whose animation holds them, never by its parents: to
// hear a whole figure, connect to every armature reached through Slot::childArmature().
// They are emitted at the end of advanceTime(), after the pose and the play actions of that
// step, in timeline order.
//
// Ownership: the factory hands a root armature to the caller; nested armatures belong to
// their parent. dispose() leaves the world clock, disposes the display and deletes the
// armature later, so it may be called from one of its own signals.
class Armature : public QObject, public Animatable {
    Q_OBJECT

public:
    ~Armature() override;

    QString name() const;
    const ArmatureData &data() const { return *m_data; }
    DisplayObjectContainer *display() const { return m_display.data(); }
    Animation *animation() const { return m_animation.get(); }
    // Slots in the current draw order, bottom first.
    const QList<Slot *> &getSlots() const { return m_drawOrder; }
    Slot *getSlot(const QString &name) const;
    const QList<Bone *> &getBones() const { return m_bones; }
    Bone *getBone(const QString &name) const;
    // The slot showing this armature, for a nested one.
    Slot *parentSlot() const { return m_parentSlot; }
    WorldClock *clock() const { return m_clock; }
    // The animation named by the data's first default action, or empty.
    QString defaultAnimationName() const { return m_data->defaultAnimationName(); }

    // One step: animation, pose, nested armatures, play actions, then events.
    void advanceTime(double seconds) override;
    void dispose();
    bool isDisposed() const { return m_disposed; }
    // Neither this armature nor a nested one it shows would change on a step: every state is
    // completed or paused and none fades, until something starts or seeks an animation.
    bool isStill() const;

Q_SIGNALS:
    // A frame event; `bone`/`slot` name the timeline key it sat on, if any.
    void frameEvent(const QString &name, Armature *armature, const QString &bone,
                    const QString &slot, const QString &animationName);
    void soundEvent(const QString &name, Armature *armature);
    void animationStart(const QString &animationName, Armature *armature);
    void animationLoopComplete(const QString &animationName, Armature *armature);
    void animationComplete(const QString &animationName, Armature *armature);

private:
    friend class Animation;
    friend class SkeletonFactory;
    friend class WorldClock;

    Armature(std::shared_ptr<const DragonBonesData> owner, const ArmatureData &data,
             Armature *parent, Slot *parentSlot);
    // Shows the setup pose and starts the nested armatures shown at build.
    void initialize();
    void updatePose();
    void updateDeforms(AnimationState *state);
    void applyConstraints();
    void updateTransforms();
    void setDisplayIndex(Slot &slot, int index);
    void setDrawOrder(const QList<int> &order);
    void placeDisplays();
    // Tells the display which of its children are the slots' and where each keeps its state.
    void tellPlaced();
    void forgetPlaced();
    static void runActions(const QList<ActionData> &actions, Armature &target);
    void startNested(const Slot &slot);
    void runPlayAction(const ActionData &action);
    void deliver(const AnimationState::Event &event, const QString &animationName);
    void onDisplayDisposed();
    void onDisplayDestroyed(QObject *object);

    // A slot with a nested armature among its displays, and the armature it shows.
    struct Nesting {
        Slot *slot = nullptr;
        Armature *shown = nullptr;
    };

    // At rest, every state is completed or paused, none fades, the displays are placed and
    // nothing is nested: a step has nothing to do.
    bool atRest() const { return !m_poseDirty && !m_orderDirty && m_nesting.empty(); }
    // Every change to the states that may end the rest comes here, so that the parent steps
    // this armature again.
    void wake() {
        m_poseDirty = true;
        if (m_awakeInParent)
            *m_awakeInParent = true;
    }
    // Points every nested armature's wake-up flag at `awake` (nullptr: none).
    void tellNested(bool *awake);
    // After a slot's shown display changed.
    void updateNesting();

    // Members in the order a step reads them, so that it reads few cache lines of the
    // armature; what it does not read comes last.
    bool m_disposed = false;
    bool m_poseDirty = true;
    bool m_orderDirty = true;
    // Some shown nested armature may not be at rest.
    bool m_nestedAwake = true;
    bool m_displayAlive = true;
    bool m_setupOrder = true;
    QPointer<WorldClock> m_clock;
    std::unique_ptr<Animation> m_animation;
    const ArmatureData *m_data;
    // Storage kept from one step's events to the next.
    QList<AnimationState::Event> m_events;
    // In setup order.
    std::vector<Nesting> m_nesting;
    // Contiguous, in setup order, so that skinning reads bone matrices by index.
    std::vector<Bone> m_boneStorage;
    // Per slot in setup order; sized once, since the slots and their shown displays point in.
    std::vector<Slot::Placement> m_placements;
    // Setup order.
    QList<Slot *> m_slots;
    // Every mesh display of every slot, shown or not.
    std::vector<Slot::DisplayEntry *> m_meshEntries;
    // Per IK constraint, this frame's weight and bend.
    std::vector<double> m_ikWeights;
    std::vector<bool> m_ikBendPositive;
    QList<int> m_drawOrderIndices;
    QList<Slot *> m_drawOrder;
    std::vector<std::unique_ptr<Slot>> m_slotStorage;
    QList<Bone *> m_bones;
    // The parent's m_nestedAwake, if this armature is nested.
    bool *m_awakeInParent = nullptr;
    // Goes before the members above, none of which reads the data when it goes.
    std::shared_ptr<const DragonBonesData> m_owner;
    Slot *m_parentSlot;
    QPointer<ArmatureDisplay> m_display;
    bool m_initialized = false;
    // A display key showed this nested armature during its parent's current step.
    bool m_shownThisStep = false;
    bool m_destroying = false;
    // The steps under way on this armature, innermost first, told when it is deleted from a
    // signal it emits.
    struct StepGuard;
    StepGuard *m_steps = nullptr;
};
