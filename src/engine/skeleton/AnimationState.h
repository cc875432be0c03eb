#pragma once

#include "engine/skeleton/ActionData.h"
#include "engine/skeleton/AnimationData.h"

#include <QList>
#include <QString>

#include <memory>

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

    // `playTimes` −1 takes the data's; `startFrame` is clamped into the animation.
    AnimationState(std::shared_ptr<const DragonBonesData> owner, const AnimationData &data,
                   int playTimes, double startFrame);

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
    int currentLoop() const;
    bool wraps() const;
    // Total seconds played since the start of the first loop.
    double totalTime() const { return m_time; }

private:
    void appendLoopKeys(int loop, double from, double to, bool inclusive,
                        QList<Event> &events) const;

    std::shared_ptr<const DragonBonesData> m_owner;
    const AnimationData *m_data;
    int m_playTimes;
    double m_duration;
    double m_time = 0.0;
    bool m_started = false;
    bool m_completed = false;
    bool m_paused = false;
};
