#pragma once

#include "engine/skeleton/ActionData.h"
#include "engine/skeleton/AnimationData.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

struct ArmatureData;
struct DragonBonesData;

// The playhead of one animation on one armature: loops, completion and the action keys the
// playhead crosses.
class AnimationState {
public:
    struct Event {
        enum class Kind { Start, LoopComplete, Complete, Action };
        Kind kind = Kind::Start;
        ActionData action;
    };

    // The animation's timelines by the armature's bone, slot and constraint indices.
    struct Timelines {
        std::vector<const AnimationData::BoneTimeline *> bones;
        std::vector<const AnimationData::SlotTimeline *> slots;
        std::vector<const AnimationData::IkTimeline *> constraints;
    };

    // The key each timeline found last, so that advancing needs no search: three per bone
    // (translate, rotate, scale), two per slot (display, colour), one per constraint and per
    // deform timeline, and one for the draw order.
    struct Cursors {
        std::vector<qsizetype> bones;
        std::vector<qsizetype> slots;
        std::vector<qsizetype> constraints;
        std::vector<qsizetype> deforms;
        qsizetype zOrder = 0;
    };

    // `playTimes` −1 takes the data's; `startFrame` is clamped into the animation.
    AnimationState(std::shared_ptr<const DragonBonesData> owner, const ArmatureData &armature,
                   const AnimationData &data, int playTimes, double startFrame);

    const AnimationData &data() const { return *m_data; }
    QString name() const { return m_data->name; }
    int playTimes() const { return m_playTimes; }

    // Moves the playhead and appends, in order, the lifecycle events and the actions of every
    // key crossed: keys in (previous, current], and on the first update also the key at the
    // start position.
    void advance(double seconds, QList<Event> &events);

    bool isCompleted() const { return m_completed; }
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused) { m_paused = paused; }
    // Position within the current loop, in frames, and whether another loop follows (the
    // wrap rule of the last key).
    double currentFrame() const;
    // The frame a timeline on its own `clock` is at (currentFrame() on the animation's).
    double frameOn(const AnimationData::TimelineClock &clock) const;
    int currentLoop() const;
    bool wraps() const;
    // Total seconds played since the start of the first loop.
    double totalTime() const { return m_time; }
    const Timelines &timelines() const { return m_timelines; }
    Cursors &cursors() { return m_cursors; }

    // Cross-fades. The weight rises from 0 to 1 over a fade-in, and falls from its current
    // value to 0 over a fade-out. The playhead holds while the state fades either way, as in
    // the format's reference runtimes, so the new animation starts from its first frame once
    // it is fully in.
    void fadeIn(double seconds);
    void fadeOut(double seconds);
    double weight() const { return m_weight; }
    bool isFading() const { return m_fade != Fade::None; }
    bool isFadingOut() const { return m_fade == Fade::Out; }
    bool isFadedOut() const { return m_fade == Fade::Out && m_weight <= 0.0; }
    // Moves the fade on; answers the seconds of the step left for the playhead (all of it
    // when not fading, the part after a fade-in ends, none while fading out).
    double advanceFade(double seconds);

private:
    void appendLoopKeys(int loop, double from, double to, bool inclusive,
                        QList<Event> &events) const;

    enum class Fade { None, In, Out };

    std::shared_ptr<const DragonBonesData> m_owner;
    const AnimationData *m_data;
    Timelines m_timelines;
    Cursors m_cursors;
    Fade m_fade = Fade::None;
    double m_fadeTime = 0.0;
    double m_fadeElapsed = 0.0;
    double m_fadeFrom = 1.0;
    double m_weight = 1.0;
    int m_playTimes;
    double m_duration;
    double m_time = 0.0;
    bool m_started = false;
    bool m_completed = false;
    bool m_paused = false;
};
