/*
 * Keeps an armature's running states in one list, newest last, and turns them into bone offsets.
 * The play, goto and fade calls differ in the frame, play count, pause flag and fade time they
 * hand to start(), which replaces the list or adds to it while the older states fade out. Queries,
 * stop() and the slot state look at the newest state, whereas applyBonePoses() uses them all.
 * Pointers handed out belong to the list and dangle once their state is dropped.
 */
#include "engine/skeleton/Animation.h"

#include "engine/EngineLogging.h"
#include "engine/skeleton/Armature.h"
#include "engine/skeleton/Bone.h"
#include "engine/skeleton/Slot.h"

#include <algorithm>

Animation::Animation(Armature &armature)
    : m_armature(armature) {}

// The name is looked up before anything is touched, so an unknown one leaves the running states,
// the last name and the nested armatures as they were.
AnimationState *Animation::start(const QString &name, double frame, int playTimes, bool paused,
                                 double fadeInTime, Nested nested) {
    const ArmatureData &data = m_armature.data();
    const AnimationData *animation = data.animation(name);
    if (!animation) {
        qCWarning(lcEngineSkeleton) << "armature" << data.name << "has no animation" << name;
        return nullptr;
    }
    auto state =
        std::make_unique<AnimationState>(m_armature.m_owner, data, *animation, playTimes, frame);
    state->setPaused(paused);
    // An infinite time passes this test too, but fadeOut() and fadeIn() both treat it as no fade:
    // the old states drop to weight 0 and the new one gets full weight.
    const bool fades = fadeInTime > 0.0 && !m_states.empty();
    if (fades) {
        for (const auto &old : m_states)
            old->fadeOut(fadeInTime);
        removeFadedOut();
        state->fadeIn(fadeInTime);
    } else {
        m_states.clear();
    }
    m_states.push_back(std::move(state));
    m_lastAnimationName = name;
    m_armature.wake();
    // Nested figures that know the same animation follow their parent, as the public
    // runtimes of this format do, unless they hold a state of it already (even one that has
    // ended or stopped).
    if (nested == Nested::Keep)
        return m_states.back().get();
    for (Slot *slot : m_armature.m_slots) {
        Armature *child = slot->childArmature();
        if (!child || !child->animation()->hasAnimation(name))
            continue;
        // The child starts at frame 0, unpaused, with its own data's fade time and play count,
        // whatever frame or pause was asked for here. Its start() follows in turn, so the name
        // travels down through deeper armatures.
        const auto &held = child->animation()->states();
        if (std::none_of(held.cbegin(), held.cend(),
                         [&](const auto &each) { return each->name() == name; }))
            child->animation()->fadeIn(name);
    }
    return m_states.back().get();
}

void Animation::reset() {
    m_states.clear();
    m_lastAnimationName.clear();
}

void Animation::removeFadedOut() {
    std::erase_if(m_states, [](const auto &state) { return state->isFadedOut(); });
}

void Animation::applyBonePoses(std::vector<Bone> &bones) {
    // One state at full weight, the usual case, needs no blending.
    if (m_states.size() == 1 && m_states.front()->weight() >= 1.0) {
        m_states.front()->applyBones(bones.data());
        return;
    }
    // The blend overwrites what a state wrote to the bones directly, so the flag is cleared to
    // make the next applyBones() write every bone again.
    for (const auto &state : m_states) {
        state->sampleBones();
        state->setBonesApplied(false);
    }
    // Offsets add by weight; a scale factor f counts as 1 + w·(f − 1).
    for (size_t i = 0; i < bones.size(); ++i) {
        // A state without a timeline for the bone adds nothing, which pulls the result towards the
        // setup pose. With weights 0.25 and 0.75 and scaleX 2 and 1, the blend is 1 + 0.25 · 1 +
        // 0.75 · 0 = 1.25.
        TransformData blend;
        for (const auto &state : m_states) {
            const int index = state->bonePoseIndex(int(i));
            if (index < 0)
                continue;
            // A copy, so that normalizing the angles leaves the state's stored pose alone.
            TransformData pose = state->bonePoses()[size_t(index)].offset;
            // The reference runtime brings an outgoing state's angles, which rotation keys
            // may have carried past half a turn, back into one turn before blending them.
            if (state->isFadingOut()) {
                pose.rotation = TransformData::normalizeAngle(pose.rotation);
                pose.skew = TransformData::normalizeAngle(pose.skew);
            }
            const double w = state->weight();
            blend.x += w * pose.x;
            blend.y += w * pose.y;
            blend.rotation += w * pose.rotation;
            blend.skew += w * pose.skew;
            blend.scaleX += w * (pose.scaleX - 1.0);
            blend.scaleY += w * (pose.scaleY - 1.0);
        }
        bones[i].setOffset(blend);
    }
}

AnimationState *Animation::takeSlotState() {
    AnimationState *newest = lastAnimationState();
    for (const auto &state : m_states) {
        if (state.get() != newest)
            state->setSlotsApplied(false);
    }
    return newest;
}

AnimationState *Animation::play(const QString &name, int playTimes) {
    // Resuming keeps the state's own play count and ignores `playTimes`. If the newest state is
    // not paused, an empty name restarts the default animation from frame 0.
    if (name.isEmpty()) {
        AnimationState *last = lastAnimationState();
        if (last && last->isPaused()) {
            last->setPaused(false);
            m_armature.wake();
            return last;
        }
        const QString fallback = m_armature.defaultAnimationName();
        return fallback.isEmpty() ? nullptr : start(fallback, 0.0, playTimes, false);
    }
    return start(name, 0.0, playTimes, false);
}

AnimationState *Animation::gotoAndPlayByFrame(const QString &name, double frame, int playTimes,
                                              Nested nested) {
    return start(name, frame, playTimes, false, 0.0, nested);
}

AnimationState *Animation::gotoAndPlayByTime(const QString &name, double seconds, int playTimes) {
    const AnimationData *animation = m_armature.data().animation(name);
    // At 24 frames per second, 0.5 seconds become frame 12. An unknown name passes 0 and is turned
    // down by start().
    return start(name, animation ? seconds * animation->frameRate : 0.0, playTimes, false);
}

AnimationState *Animation::gotoAndStopByFrame(const QString &name, double frame) {
    // Stopped poses are those of a single play, as in the reference runtime: the last key
    // holds instead of tweening back to the first.
    return start(name, frame, 1, true);
}

AnimationState *Animation::fadeIn(const QString &name, double fadeInTime, int playTimes) {
    const AnimationData *animation = m_armature.data().animation(name);
    // For an unknown name the negative time stays, which is harmless because start() returns
    // before using it.
    const double seconds = fadeInTime < 0.0 && animation ? animation->fadeInTime : fadeInTime;
    return start(name, 0.0, playTimes, false, seconds);
}

void Animation::stop(const QString &name) {
    AnimationState *last = lastAnimationState();
    // Naming an animation that is merely fading out does nothing, since the newest state alone is
    // compared.
    if (last && (name.isEmpty() || name == last->name())) {
        last->setPaused(true);
        m_armature.wake();
    }
}

// A paused state is neither playing nor completed unless it had already ended, and with no state
// both queries answer false.
bool Animation::isPlaying() const {
    const AnimationState *last = lastAnimationState();
    return last && !last->isCompleted() && !last->isPaused();
}

bool Animation::isCompleted() const {
    const AnimationState *last = lastAnimationState();
    return last && last->isCompleted();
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
