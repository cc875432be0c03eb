#include "engine/skeleton/Armature.h"

#include "engine/EngineLogging.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Mesh.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Bone.h"
#include "engine/skeleton/DragonBonesData.h"
#include "engine/skeleton/IkSolver.h"
#include "engine/skeleton/Slot.h"
#include "engine/skeleton/TimelineSampler.h"
#include "engine/skeleton/WorldClock.h"

#include <algorithm>
#include <utility>

Armature::Armature(std::shared_ptr<const DragonBonesData> owner, const ArmatureData &data,
                   Armature *parent, Slot *parentSlot)
    : QObject(parent)
    , m_animation(std::make_unique<Animation>(*this))
    , m_data(&data)
    , m_owner(std::move(owner))
    , m_parentSlot(parentSlot)
    , m_display(new ArmatureDisplay) {
    m_display->setName(data.name);
    connect(m_display, &DisplayObject::disposed, this, &Armature::onDisplayDisposed);
    // Reserved once: the bones point at their parents within the storage.
    m_boneStorage.reserve(size_t(data.bones.size()));
    for (const BoneData &bone : data.bones) {
        Bone *parentBone = bone.parent >= 0 ? m_bones[bone.parent] : nullptr;
        m_boneStorage.emplace_back(bone, parentBone);
        m_bones.append(&m_boneStorage.back());
    }
    m_placements.resize(size_t(data.slots.size()));
    for (const SlotData &slot : data.slots) {
        Slot::Placement &placement = m_placements[m_slotStorage.size()];
        placement.bone = slot.bone;
        m_slotStorage.push_back(std::make_unique<Slot>(slot, m_bones[slot.bone], this, placement));
        m_slots.append(m_slotStorage.back().get());
        m_drawOrderIndices.append(int(m_drawOrderIndices.size()));
    }
    m_drawOrder = m_slots;
    m_ikWeights.assign(size_t(data.ikConstraints.size()), 1.0);
    m_ikBendPositive.assign(size_t(data.ikConstraints.size()), true);
}

struct Armature::StepGuard {
    explicit StepGuard(Armature &armature)
        : armature(armature)
        , outer(armature.m_steps) {
        armature.m_steps = this;
    }
    ~StepGuard() {
        if (!deleted)
            armature.m_steps = outer;
    }
    StepGuard(const StepGuard &) = delete;
    StepGuard &operator=(const StepGuard &) = delete;

    Armature &armature;
    StepGuard *outer;
    bool deleted = false;
};

Armature::~Armature() {
    for (StepGuard *step = m_steps; step; step = step->outer)
        step->deleted = true;
    // The displays deleted below must not reach back into slots that are going.
    m_destroying = true;
    // Nor may a display that outlives the armature fill from its storage.
    forgetPlaced();
    if (m_clock)
        m_clock->remove(this);
    // A container outside the display tree has no owner but this armature; deleting it takes
    // the shown displays (and nested containers) with it.
    if (m_display && !m_display->parent())
        delete m_display.data();
    // Nested armatures given another parent outlive this one.
    tellNested(nullptr);
    m_slotStorage.clear();
}

QString Armature::name() const {
    return m_data->name;
}

Slot *Armature::getSlot(const QString &name) const {
    for (Slot *slot : m_slots) {
        if (slot->name() == name)
            return slot;
    }
    return nullptr;
}

Bone *Armature::getBone(const QString &name) const {
    for (Bone *bone : m_bones) {
        if (bone->name() == name)
            return bone;
    }
    return nullptr;
}

void Armature::initialize() {
    for (Slot *slot : m_slots) {
        for (Slot::DisplayEntry &entry : slot->m_displays) {
            if (entry.mesh)
                m_meshEntries.push_back(&entry);
            entry.live = entry.object.data();
            if (entry.live)
                connect(entry.live, &QObject::destroyed, this, &Armature::onDisplayDestroyed);
            if (entry.armature)
                connect(entry.armature, &QObject::destroyed, this, &Armature::onDisplayDestroyed);
        }
        if (!slot->childArmatures().isEmpty())
            m_nesting.push_back({slot});
    }
    tellNested(&m_nestedAwake);
    for (Slot *slot : m_slots)
        setDisplayIndex(*slot, slot->data().displayIndex);
    m_poseDirty = true;
    updatePose();
    placeDisplays();
    m_initialized = true;
}

void Armature::startNested(const Slot &slot) {
    const Slot::DisplayEntry *entry = slot.shownEntry();
    if (!entry || !entry->armature)
        return;
    Armature &child = *entry->armature;
    Animation &animation = *child.animation();
    const AnimationState *last = animation.lastAnimationState();
    if (!entry->data->actions.isEmpty())
        runActions(entry->data->actions, child);
    // What the reference's play() does with a state it was given while hidden: resume a
    // stopped one, or play its animation again.
    else if (last && last->isPaused() && !last->isCompleted())
        animation.play();
    else if (last)
        animation.play(last->name());
    else if (!child.data().defaultActions.isEmpty())
        runActions(child.data().defaultActions, child);
    else if (!child.data().animations.isEmpty())
        animation.play(child.data().animations.first().name);
}

void Armature::setDisplayIndex(Slot &slot, int index) {
    if (index == slot.m_displayIndex)
        return;
    Armature *hidden = slot.m_shownArmature;
    forgetPlaced();
    slot.m_displayIndex = index;
    slot.updateShown();
    // As in the reference runtime, a nested armature put away forgets what it played, so that
    // it starts afresh, without a fade, when it is shown again.
    if (hidden && hidden != slot.m_shownArmature)
        hidden->animation()->reset();
    slot.m_placement->colorDirty = true;
    slot.m_placement->transformDirty = true;
    m_orderDirty = true;
    updateNesting();
    startNested(slot);
    if (slot.m_shownArmature)
        slot.m_shownArmature->m_shownThisStep = m_initialized;
}

void Armature::tellNested(bool *awake) {
    for (const Nesting &nesting : m_nesting) {
        for (const Slot::DisplayEntry &entry : nesting.slot->m_displays) {
            if (entry.armature)
                entry.armature->m_awakeInParent = awake;
        }
    }
}

void Armature::updateNesting() {
    for (Nesting &nesting : m_nesting) {
        Armature *shown = nesting.slot->m_shownArmature;
        if (shown != nesting.shown) {
            nesting.shown = shown;
            m_nestedAwake = true;
        }
    }
}

void Armature::setDrawOrder(const QList<int> &order) {
    const bool setup = order.size() != m_slots.size();
    if (setup ? m_setupOrder : order == m_drawOrderIndices)
        return;
    m_setupOrder = setup;
    m_drawOrderIndices.clear();
    for (qsizetype i = 0; i < m_slots.size(); ++i)
        m_drawOrderIndices.append(setup ? int(i) : order[i]);
    m_drawOrder.clear();
    for (int index : std::as_const(m_drawOrderIndices))
        m_drawOrder.append(m_slots[index]);
    m_orderDirty = true;
}

namespace {

// As in the format's reference runtime, the newest state alone drives slots, deforms and
// constraints. While it fades in, colours and deforms ease from their current values by the
// square of its weight on every step (this answers that factor, 1 otherwise), and displays
// and the draw order hold until it is fully in.
double fadeInEase(const AnimationState *state) {
    if (!state || !state->isFading() || state->isFadingOut())
        return 1.0;
    return state->weight() * state->weight();
}

} // namespace

void Armature::updateDeforms(AnimationState *state) {
    for (Slot::DisplayEntry *entry : std::as_const(m_meshEntries))
        entry->geometryDirty = entry->geometryDirty || entry->deformed;
    const auto ease = float(fadeInEase(state));
    std::vector<Slot::DisplayEntry *> touched;
    const auto &timelines = state->data().deformTimelines;
    std::vector<float> target;
    for (qsizetype t = 0; t < timelines.size(); ++t) {
        const AnimationData::DeformTimeline &timeline = timelines[t];
        Slot::DisplayEntry &entry =
            std::as_const(m_slots)[timeline.slot]->m_displays[size_t(timeline.display)];
        if (!entry.mesh || int(entry.deform.size()) != timeline.size)
            continue;
        const bool first = std::find(touched.begin(), touched.end(), &entry) == touched.end();
        if (first)
            touched.push_back(&entry);
        // Eased, the offsets go to a scratch buffer first; otherwise straight to the mesh.
        if (ease < 1.0f)
            target.assign(entry.deform.size(), 0.0f);
        else if (first)
            std::fill(entry.deform.begin(), entry.deform.end(), 0.0f);
        TimelineSampler::accumulateDeform(timeline, state->frameOn(timeline.clock), state->wraps(),
                                          1.0f, ease < 1.0f ? target.data() : entry.deform.data(),
                                          &state->cursors().deforms[size_t(t)]);
        if (ease < 1.0f) {
            for (size_t i = 0; i < target.size(); ++i)
                entry.deform[i] += (target[i] - entry.deform[i]) * ease;
        }
        entry.deformed = true;
        entry.geometryDirty = true;
    }
    // A mesh the state does not deform returns to its own shape.
    for (Slot::DisplayEntry *entry : std::as_const(m_meshEntries)) {
        if (!entry->deformed || std::find(touched.begin(), touched.end(), entry) != touched.end())
            continue;
        for (float &delta : entry->deform)
            delta -= delta * ease;
        entry->deformed = ease < 1.0f;
    }
}

void Armature::updatePose() {
    if (!m_poseDirty)
        return;
    const auto &states = m_animation->m_states;
    AnimationState *state = m_animation->takeSlotState();
    const double stateFrame = state ? state->currentFrame() : 0.0;
    const bool wraps = state && state->wraps();
    const double ease = fadeInEase(state);
    m_animation->applyBonePoses(m_boneStorage);
    // Slots keep what was set last. While the state fades in, every slot's colour eases toward
    // the state's and displays hold; then, unless the state set them all before, every slot
    // takes its animated or setup display and colour, and after that only those that change.
    if (state)
        state->sampleSlots();
    const bool all = !state || ease < 1.0 || !state->slotsApplied();
    const qsizetype count = all ? m_slots.size() : state->changingSlotPoses();
    for (qsizetype i = 0; i < count; ++i) {
        const AnimationState::SlotPose *pose = nullptr;
        if (state) {
            const int index = all ? state->slotPoseIndex(int(i)) : int(i);
            pose = index >= 0 ? &state->slotPoses()[size_t(index)] : nullptr;
        }
        Slot &slot = *std::as_const(m_slots)[all ? i : pose->slot];
        if (ease < 1.0) {
            const SlotColorData &color = pose && pose->hasColor ? pose->color : slot.data().color;
            SlotColorData eased = slot.m_color;
            for (int c = 0; c < SlotColorData::ChannelCount; ++c)
                eased.values[size_t(c)] +=
                    (color.values[size_t(c)] - eased.values[size_t(c)]) * ease;
            slot.setColor(eased);
            slot.m_setupColor = false;
            continue;
        }
        if (pose && pose->hasColor) {
            slot.setColor(pose->color);
            slot.m_setupColor = false;
        } else if (!slot.m_setupColor) {
            slot.setColor(slot.data().color);
            slot.m_setupColor = true;
        }
        setDisplayIndex(slot,
                        pose && pose->hasDisplay ? pose->displayIndex : slot.data().displayIndex);
    }
    if (state) {
        state->setSlotsApplied(ease >= 1.0);
        updateDeforms(state);
    }
    const QList<IkConstraintData> &constraints = m_data->ikConstraints;
    for (qsizetype i = 0; i < constraints.size(); ++i) {
        const AnimationData::IkTimeline *timeline =
            state ? state->timelines().constraints[size_t(i)] : nullptr;
        double values[2] = {constraints[i].weight, constraints[i].bendPositive ? 1.0 : 0.0};
        if (timeline) {
            TweenTimeline::Cursor &cursor = state->cursors().constraints[size_t(i)];
            TimelineSampler::sample<2>(timeline->keys, state->frameOn(timeline->clock), wraps,
                                       cursor, values);
            // The bend does not tween.
            values[1] = cursor.values[1];
        }
        m_ikWeights[size_t(i)] = std::clamp(values[0], 0.0, 1.0);
        m_ikBendPositive[size_t(i)] = values[1] > 0.5;
    }
    QList<int> order;
    if (state && !state->data().zOrder.isEmpty()) {
        const QList<AnimationData::ZOrderKey> &keys = state->data().zOrder;
        order =
            keys[TimelineSampler::activeKey(keys, stateFrame, state->cursors().zOrder)].drawOrder;
    }
    if (ease >= 1.0)
        setDrawOrder(order);
    // Completed or stopped states hold their pose, so it needs no further evaluation.
    m_poseDirty = std::any_of(states.cbegin(), states.cend(), [](const auto &s) {
        return s->isFading() || (!s->isCompleted() && !s->isPaused());
    });
    updateTransforms();
}

void Armature::applyConstraints() {
    const QList<IkConstraintData> &constraints = m_data->ikConstraints;
    for (qsizetype i = 0; i < constraints.size(); ++i) {
        const IkConstraintData &ik = constraints[i];
        const double weight = m_ikWeights[size_t(i)];
        if (weight <= 0.0)
            continue;
        const Affine2Dd &targetMatrix = m_boneStorage[size_t(ik.target)].worldMatrix();
        const QPointF target(targetMatrix.tx, targetMatrix.ty);
        Bone &bone = m_boneStorage[size_t(ik.bone)];
        Affine2Dd boneMatrix = bone.worldMatrix();
        if (ik.root == ik.bone) {
            IkSolver::aimOne(boneMatrix, target, weight);
        } else {
            Bone &root = m_boneStorage[size_t(ik.root)];
            Affine2Dd rootMatrix = root.worldMatrix();
            const Bone *above = root.parent();
            const bool mirrored = above && above->worldMatrix().determinant() < 0.0;
            IkSolver::aimTwo(rootMatrix, boneMatrix, bone.data().length, target,
                             m_ikBendPositive[size_t(i)], mirrored, weight);
            root.setWorldMatrix(rootMatrix);
        }
        bone.setWorldMatrix(boneMatrix);
        for (int dependent : ik.dependents)
            m_boneStorage[size_t(dependent)].updateWorldMatrix();
    }
}

void Armature::updateTransforms() {
    // Constraints rewrite matrices after the pass, so with any the pass cannot skip a bone.
    const bool always = !m_data->ikConstraints.isEmpty();
    Bone::updateLocals(m_boneStorage);
    bool anyChanged = false;
    for (Bone &bone : m_boneStorage)
        anyChanged = bone.updateWorld(always) || anyChanged;
    applyConstraints();
    if (!m_displayAlive)
        return;
    const Bone *bones = m_boneStorage.data();
    for (size_t i = 0; i < m_placements.size(); ++i) {
        Slot::Placement &placement = m_placements[i];
        if (!placement.shown)
            continue;
        const Bone &bone = bones[placement.bone];
        const bool moved = placement.transformDirty || bone.worldChanged();
        placement.transformDirty = false;
        Slot::DisplayEntry *mesh = placement.mesh ? m_slotStorage[i]->m_shownMesh : nullptr;
        if (mesh && mesh->data->mesh.skinned) {
            if (moved)
                placement.matrix.set(Affine2D());
            if (anyChanged || moved || mesh->geometryDirty)
                Slot::updateMesh(*mesh, bones);
            mesh->geometryDirty = false;
        } else {
            if (moved)
                placement.matrix.set(placement.local.then(Affine2D::from(bone.worldMatrix())));
            if (mesh && mesh->geometryDirty) {
                Slot::updateMesh(*mesh, bones);
                mesh->geometryDirty = false;
            }
        }
        if (!placement.colorDirty)
            continue;
        placement.colorDirty = false;
        const Slot &slot = *m_slotStorage[i];
        const SlotColorData &color = slot.m_color;
        ColorTransform transform;
        transform.alphaMultiplier = float(color.alphaMultiplier());
        transform.redMultiplier = float(color.redMultiplier());
        transform.greenMultiplier = float(color.greenMultiplier());
        transform.blueMultiplier = float(color.blueMultiplier());
        transform.alphaOffset = float(color.values[SlotColorData::AlphaOffset] / 255.0);
        transform.redOffset = float(color.values[SlotColorData::RedOffset] / 255.0);
        transform.greenOffset = float(color.values[SlotColorData::GreenOffset] / 255.0);
        transform.blueOffset = float(color.values[SlotColorData::BlueOffset] / 255.0);
        slot.m_shownObject->setColorTransform(transform);
    }
}

void Armature::placeDisplays() {
    if (!m_orderDirty || !m_displayAlive || !m_display)
        return;
    m_orderDirty = false;
    for (Slot *slot : std::as_const(m_slots)) {
        DisplayObject *shown = slot->display();
        if (slot->m_placed && slot->m_placed != shown && slot->m_placed->parent() == m_display)
            m_display->removeChild(slot->m_placed);
        slot->m_placed = shown;
    }
    // Slot displays take the bottom of the container; anything a user added stays above them.
    int position = 0;
    for (Slot *slot : std::as_const(m_drawOrder)) {
        DisplayObject *shown = slot->m_placed.data();
        if (!shown)
            continue;
        if (m_display->childAt(position) != shown) {
            if (shown->parent() == m_display)
                m_display->setChildIndex(shown, position);
            else
                m_display->addChildAt(shown, position);
        }
        ++position;
    }
    tellPlaced();
}

void Armature::tellPlaced() {
    std::vector<ArmatureDisplay::Placed> placed;
    placed.reserve(size_t(m_drawOrder.size()));
    for (const Slot *slot : std::as_const(m_drawOrder)) {
        const DisplayObject *shown = slot->m_placed.data();
        if (!shown)
            continue;
        // Only the shown object is bound to the slot's storage.
        const bool bound = shown == slot->m_shownObject;
        placed.push_back({shown, bound ? &slot->m_placement->matrix : nullptr});
    }
    m_display->setPlaced(std::move(placed));
}

void Armature::forgetPlaced() {
    if (m_display)
        m_display->clearPlaced();
}

void Armature::runActions(const QList<ActionData> &actions, Armature &target) {
    Animation &animation = *target.animation();
    for (const ActionData &action : actions) {
        const AnimationData *data = target.data().animation(action.name);
        const double frame = data && action.time > 0.0 ? action.time * data->frameRate : 0.0;
        switch (action.type) {
        case ActionData::Type::Play:
            // Without a start time, as the reference runtimes do: a fade over the animation's
            // own fadeInTime (none for the first animation an armature plays).
            if (action.time < 0.0)
                animation.fadeIn(action.name, -1.0, action.playTimes);
            else
                animation.gotoAndPlayByFrame(action.name, frame, action.playTimes);
            break;
        case ActionData::Type::FadeIn:
            animation.fadeIn(action.name, -1.0, action.playTimes);
            break;
        case ActionData::Type::GotoAndStop:
            animation.gotoAndStopByFrame(action.name, frame);
            break;
        case ActionData::Type::Stop:
        case ActionData::Type::FadeOut:
            animation.stop(action.name);
            break;
        case ActionData::Type::Frame:
        case ActionData::Type::Sound:
            break;
        }
    }
}

void Armature::runPlayAction(const ActionData &action) {
    if (!action.slot.isEmpty()) {
        const Slot *slot = getSlot(action.slot);
        if (Armature *child = slot ? slot->childArmature() : nullptr)
            runActions({action}, *child);
        return;
    }
    if (!action.bone.isEmpty()) {
        for (const Slot *slot : std::as_const(m_slots)) {
            Armature *child = slot->childArmature();
            if (child && slot->parent()->name() == action.bone)
                runActions({action}, *child);
        }
        return;
    }
    runActions({action}, *this);
}

void Armature::deliver(const AnimationState::Event &event, const QString &animationName) {
    switch (event.kind) {
    case AnimationState::Event::Kind::Start:
        Q_EMIT animationStart(animationName, this);
        break;
    case AnimationState::Event::Kind::LoopComplete:
        Q_EMIT animationLoopComplete(animationName, this);
        break;
    case AnimationState::Event::Kind::Complete:
        Q_EMIT animationComplete(animationName, this);
        break;
    case AnimationState::Event::Kind::Action:
        if (event.action.type == ActionData::Type::Frame)
            Q_EMIT frameEvent(event.action.name, this, event.action.bone, event.action.slot,
                              animationName);
        else if (event.action.type == ActionData::Type::Sound)
            Q_EMIT soundEvent(event.action.name, this);
        break;
    }
}

void Armature::advanceTime(double seconds) {
    if (m_disposed || atRest())
        return;
    // The list of the last step, emptied, so that a step allocates nothing; a step that runs
    // within this one (from a signal) takes a list of its own.
    QList<AnimationState::Event> events = std::exchange(m_events, {});
    events.clear();
    // A clean pose means that every state is completed or paused and none fades: updatePose()
    // leaves it clean only then, and every change to the states makes it dirty. Such a step,
    // as that of a nested armature whose animation has ended, has nothing to advance.
    AnimationState *state = nullptr;
    if (m_poseDirty) {
        state = m_animation->lastAnimationState();
        // Fading states hold their playheads; the newest one plays on once it is fully in.
        double playhead = seconds;
        for (const auto &each : m_animation->m_states) {
            if (!each->isFading())
                continue;
            const double left = each->advanceFade(seconds);
            if (each.get() == state)
                playhead = left;
        }
        m_animation->removeFadedOut();
        if (state && playhead > 0.0 && !state->isCompleted() && !state->isPaused())
            state->advance(playhead, events);
        updatePose();
    }
    placeDisplays();
    if (events.isEmpty() && !m_nestedAwake) {
        m_events = std::move(events);
        return;
    }
    const QString animationName = state && !events.isEmpty() ? state->name() : QString();
    const StepGuard step(*this);
    // As at the end of the reference's step, play actions run before the world clock moves the
    // nested armatures on, so that one told to play starts on this step.
    for (const AnimationState::Event &event : events) {
        if (event.kind == AnimationState::Event::Kind::Action && !event.action.isEvent())
            runPlayAction(event.action);
    }
    // Children at rest stay so until woken; a disposed one returns at once.
    if (m_nestedAwake) {
        m_nestedAwake = false;
        for (const Nesting &nesting : m_nesting) {
            Armature *child = nesting.shown;
            if (!child)
                continue;
            // One shown on this step joins the reference's clock after it has run: it shows
            // its first pose now and moves on from the next step.
            child->advanceTime(std::exchange(child->m_shownThisStep, false) ? 0.0 : seconds);
            if (step.deleted || m_disposed)
                return;
            if (nesting.shown && !nesting.shown->atRest())
                m_nestedAwake = true;
        }
    }
    for (const AnimationState::Event &event : events) {
        deliver(event, animationName);
        if (step.deleted || m_disposed)
            return;
    }
    m_events = std::move(events);
}

bool Armature::isStill() const {
    if (m_disposed)
        return true;
    if (m_poseDirty || m_orderDirty)
        return false;
    return std::all_of(m_nesting.begin(), m_nesting.end(), [](const Nesting &nesting) {
        return !nesting.shown || nesting.shown->isStill();
    });
}

void Armature::dispose() {
    if (m_disposed)
        return;
    m_disposed = true;
    if (m_clock)
        m_clock->remove(this);
    for (Armature *child : findChildren<Armature *>(Qt::FindDirectChildrenOnly))
        child->dispose();
    if (m_display && m_displayAlive)
        m_display->dispose();
    deleteLater();
}

void Armature::onDisplayDisposed() {
    m_displayAlive = false;
}

void Armature::onDisplayDestroyed(QObject *object) {
    if (m_destroying)
        return;
    forgetPlaced();
    for (Slot *slot : std::as_const(m_slots))
        slot->forget(object);
    updateNesting();
}
