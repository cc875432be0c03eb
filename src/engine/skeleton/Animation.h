#pragma once

#include "engine/skeleton/AnimationData.h"
#include "engine/skeleton/AnimationState.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class Armature;

// Playback control of one armature. One animation plays at a time: every play replaces the
// current state. Fades switch at once (no cross-fade).
class Animation {
public:
    explicit Animation(Armature &armature);

    // `playTimes` −1 takes the data's value, 0 loops. Unknown names change nothing and answer
    // nullptr. An empty name resumes a stopped state, or starts the default animation.
    AnimationState *play(const QString &name = {}, int playTimes = -1);
    AnimationState *gotoAndPlayByFrame(const QString &name, double frame = 0.0, int playTimes = -1);
    AnimationState *gotoAndPlayByTime(const QString &name, double seconds = 0.0,
                                      int playTimes = -1);
    // Shows the pose at `frame` and holds it.
    AnimationState *gotoAndStopByFrame(const QString &name, double frame = 0.0);
    AnimationState *fadeIn(const QString &name, double fadeInTime = -1.0, int playTimes = -1);
    // Holds the current pose; an empty name or the current animation's name stops it.
    void stop(const QString &name = {});

    bool isPlaying() const;
    bool isCompleted() const;
    QString lastAnimationName() const { return m_lastAnimationName; }
    AnimationState *lastAnimationState() const { return m_state.get(); }
    QStringList animationNames() const;
    bool hasAnimation(const QString &name) const;

private:
    friend class Armature;

    AnimationState *start(const QString &name, double frame, int playTimes, bool paused);

    Armature &m_armature;
    std::unique_ptr<AnimationState> m_state;
    QString m_lastAnimationName;
    // Per bone and per slot of the armature, the playing animation's timeline or nullptr.
    QList<const AnimationData::BoneTimeline *> m_boneTimelines;
    QList<const AnimationData::SlotTimeline *> m_slotTimelines;
};
