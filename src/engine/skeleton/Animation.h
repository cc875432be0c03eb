#pragma once

#include "engine/skeleton/AnimationData.h"
#include "engine/skeleton/AnimationState.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class Armature;
class Bone;

// Playback control of one armature. Plays replace what the armature was playing at once;
// fadeIn() cross-fades from it instead: the states it replaces fade out over the same time,
// and the pose is their weighted blend until they are gone.
class Animation {
public:
    // Whether the nested armatures that have an animation of the name started here start it
    // too, as the public runtimes of this format have them do, or keep what they play.
    enum class Nested { Follow, Keep };

    explicit Animation(Armature &armature);

    // `playTimes` −1 takes the data's value, 0 loops. Unknown names change nothing and answer
    // nullptr. An empty name resumes a stopped state, or starts the default animation.
    AnimationState *play(const QString &name = {}, int playTimes = -1);
    AnimationState *gotoAndPlayByFrame(const QString &name, double frame = 0.0, int playTimes = -1,
                                       Nested nested = Nested::Follow);
    AnimationState *gotoAndPlayByTime(const QString &name, double seconds = 0.0,
                                      int playTimes = -1);
    // Shows the pose at `frame` of a single play and holds it.
    AnimationState *gotoAndStopByFrame(const QString &name, double frame = 0.0);
    // `fadeInTime` −1 takes the animation's; the first animation of an armature, and a time of
    // 0 or less, start at once.
    AnimationState *fadeIn(const QString &name, double fadeInTime = -1.0, int playTimes = -1);
    // Holds the current pose; an empty name or the current animation's name stops it.
    void stop(const QString &name = {});
    // Forgets every state; the pose stays as it was until something plays.
    void reset();

    bool isPlaying() const;
    bool isCompleted() const;
    QString lastAnimationName() const { return m_lastAnimationName; }
    AnimationState *lastAnimationState() const {
        return m_states.empty() ? nullptr : m_states.back().get();
    }
    // Every state that still shapes the pose, the newest last.
    const std::vector<std::unique_ptr<AnimationState>> &states() const { return m_states; }
    QStringList animationNames() const;
    bool hasAnimation(const QString &name) const;

private:
    friend class Armature;

    AnimationState *start(const QString &name, double frame, int playTimes, bool paused,
                          double fadeInTime = 0.0, Nested nested = Nested::Follow);
    // Drops the states whose fade-out has ended.
    void removeFadedOut();
    // Sets every bone's offsets from the states: one state at full weight as it is, several as
    // their weighted blend.
    void applyBonePoses(std::vector<Bone> &bones);
    // The state that drives slots, deforms and constraints: the newest, as in the format's
    // reference runtime. The others no longer hold the slots.
    AnimationState *takeSlotState();

    Armature &m_armature;
    std::vector<std::unique_ptr<AnimationState>> m_states;
    QString m_lastAnimationName;
};
