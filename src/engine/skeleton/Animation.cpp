#include "engine/skeleton/Animation.h"

#include "engine/EngineLogging.h"
#include "engine/skeleton/Armature.h"
#include "engine/skeleton/Slot.h"

Animation::Animation(Armature &armature)
    : m_armature(armature) {}

AnimationState *Animation::start(const QString &name, double frame, int playTimes, bool paused) {
    const ArmatureData &data = m_armature.data();
    const AnimationData *animation = data.animation(name);
    if (!animation) {
        qCWarning(lcEngineSkeleton) << "armature" << data.name << "has no animation" << name;
        return nullptr;
    }
    m_state = std::make_unique<AnimationState>(m_armature.m_owner, *animation, playTimes, frame);
    m_state->setPaused(paused);
    m_lastAnimationName = name;
    m_boneTimelines.fill(nullptr, data.bones.size());
    m_slotTimelines.fill(nullptr, data.slots.size());
    for (const AnimationData::BoneTimeline &timeline : animation->boneTimelines)
        m_boneTimelines[timeline.bone] = &timeline;
    for (const AnimationData::SlotTimeline &timeline : animation->slotTimelines)
        m_slotTimelines[timeline.slot] = &timeline;
    m_armature.m_poseDirty = true;
    // Nested figures that know the same animation follow their parent, as the public
    // runtimes of this format do.
    for (Slot *slot : m_armature.m_slots) {
        Armature *child = slot->childArmature();
        if (child && child->animation()->hasAnimation(name) &&
            !(child->animation()->lastAnimationName() == name && child->animation()->isPlaying()))
            child->animation()->fadeIn(name);
    }
    return m_state.get();
}

AnimationState *Animation::play(const QString &name, int playTimes) {
    if (name.isEmpty()) {
        if (m_state && m_state->isPaused()) {
            m_state->setPaused(false);
            m_armature.m_poseDirty = true;
            return m_state.get();
        }
        const QString fallback = m_armature.defaultAnimationName();
        return fallback.isEmpty() ? nullptr : start(fallback, 0.0, playTimes, false);
    }
    return start(name, 0.0, playTimes, false);
}

AnimationState *Animation::gotoAndPlayByFrame(const QString &name, double frame, int playTimes) {
    return start(name, frame, playTimes, false);
}

AnimationState *Animation::gotoAndPlayByTime(const QString &name, double seconds, int playTimes) {
    const AnimationData *animation = m_armature.data().animation(name);
    return start(name, animation ? seconds * animation->frameRate : 0.0, playTimes, false);
}

AnimationState *Animation::gotoAndStopByFrame(const QString &name, double frame) {
    return start(name, frame, -1, true);
}

AnimationState *Animation::fadeIn(const QString &name, double fadeInTime, int playTimes) {
    Q_UNUSED(fadeInTime);
    return start(name, 0.0, playTimes, false);
}

void Animation::stop(const QString &name) {
    if (m_state && (name.isEmpty() || name == m_state->name())) {
        m_state->setPaused(true);
        m_armature.m_poseDirty = true;
    }
}

bool Animation::isPlaying() const {
    return m_state && !m_state->isCompleted() && !m_state->isPaused();
}

bool Animation::isCompleted() const {
    return m_state && m_state->isCompleted();
}

QStringList Animation::animationNames() const {
    QStringList names;
    for (const AnimationData &animation : m_armature.data().animations)
        names.append(animation.name);
    return names;
}

bool Animation::hasAnimation(const QString &name) const {
    return m_armature.data().animation(name) != nullptr;
}
