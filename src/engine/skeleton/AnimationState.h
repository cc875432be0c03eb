#pragma once

#include "engine/skeleton/ActionData.h"
#include "engine/skeleton/AnimationData.h"
#include "engine/skeleton/SlotColorData.h"
#include "engine/skeleton/TransformData.h"

#include <QList>
#include <QString>

#include <limits>
#include <memory>
#include <vector>

class Bone;
struct ArmatureData;
struct DragonBonesData;

// The playhead of one animation on one armature: loops, completion, the action keys the
// playhead crosses, and the poses the animation's bone and slot timelines give there.
class AnimationState {
public:
    struct Event {
        enum class Kind { Start, LoopComplete, Complete, Action };
        Kind kind = Kind::Start;
        ActionData action;
    };

    // A bone's offsets from the setup pose at the playhead.
    struct BonePose {
        int bone = 0;
        TransformData offset;
    };
    // What a slot timeline decides at the playhead.
    struct SlotPose {
        int slot = 0;
        bool hasDisplay = false;
        bool hasColor = false;
        int displayIndex = 0;
        SlotColorData color;
    };

    // The animation's IK timelines by the armature's constraint index.
    struct Timelines {
        std::vector<const AnimationData::IkTimeline *> constraints;
    };
    // The key each IK timeline, each deform timeline and the draw order found last.
    struct Cursors {
        std::vector<TweenTimeline::Cursor> constraints;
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
    double currentFrame() const { return m_frame; }
    // The frame a timeline on its own `clock` is at (currentFrame() on the animation's).
    double frameOn(const AnimationData::TimelineClock &clock) const;
    int currentLoop() const;
    bool wraps() const { return m_wraps; }
    // Total seconds played since the start of the first loop.
    double totalTime() const { return m_time; }
    const Timelines &timelines() const { return m_timelines; }
    Cursors &cursors() { return m_cursors; }

    // Evaluates the bone timelines at the playhead. Channels that cannot change were evaluated
    // once, when the state was made; the others are evaluated once per playhead position.
    void sampleBones();
    // One pose per bone timeline, the bones whose pose can change first.
    const std::vector<BonePose> &bonePoses() const { return m_bonePoses; }
    // The index into bonePoses() of an armature bone, −1 for a bone the animation leaves alone.
    int bonePoseIndex(int bone) const { return m_bonePoseIndex[size_t(bone)]; }
    // Whether the armature's bones hold this state's poses (the pose of every bone, including
    // those left alone), so that poses which cannot change need no setting again.
    void setBonesApplied(bool applied) { m_bonesApplied = applied; }
    // For a state playing alone at full weight: its poses straight onto the armature's bones
    // (in setup order), without going through bonePoses(). Once they are on, a call sets
    // again only what the bone timelines change, and only if the playhead moved.
    void applyBones(Bone *bones);

    // The same for slot timelines.
    void sampleSlots();
    const std::vector<SlotPose> &slotPoses() const { return m_slotPoses; }
    qsizetype changingSlotPoses() const { return m_changingSlots; }
    int slotPoseIndex(int slot) const { return m_slotPoseIndex[size_t(slot)]; }
    bool slotsApplied() const { return m_slotsApplied; }
    void setSlotsApplied(bool applied) { m_slotsApplied = applied; }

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

    // A bone channel that can change: which timeline, for which pose.
    struct BoneChannel {
        const TweenTimeline *timeline;
        // The timeline's own clock, or nullptr for the animation's.
        const AnimationData::TimelineClock *clock;
        int pose;
        int bone;
        TweenTimeline::Cursor cursor;
    };
    // Samples every channel of `channels`, handing each with its two values to `use`.
    template <typename Use>
    void sampleChannels(std::vector<BoneChannel> &channels, Use use);
    // Samples the bone timelines, handing the translation, rotation and scale channels with
    // their values to the members of `use`.
    template <typename Use>
    void sampleBoneChannels(Use use);
    struct SlotChannel {
        const AnimationData::SlotTimeline *timeline;
        int pose;
        bool display;
        bool color;
        qsizetype displayCursor = 0;
        TweenTimeline::Cursor colorCursor;
    };
    // Works out currentFrame() and wraps() after the playhead moved.
    void placePlayhead();
    void buildBonePoses(const ArmatureData &armature);
    void buildSlotPoses(const ArmatureData &armature);

    std::shared_ptr<const DragonBonesData> m_owner;
    const AnimationData *m_data;
    Timelines m_timelines;
    Cursors m_cursors;
    std::vector<BonePose> m_bonePoses;
    std::vector<int> m_bonePoseIndex;
    std::vector<BoneChannel> m_translateChannels;
    std::vector<BoneChannel> m_rotateChannels;
    std::vector<BoneChannel> m_scaleChannels;
    std::vector<SlotPose> m_slotPoses;
    std::vector<int> m_slotPoseIndex;
    std::vector<SlotChannel> m_slotChannels;
    qsizetype m_changingSlots = 0;
    // The playhead the poses were last evaluated at (a timeline on its own clock may differ
    // between loops where the animation's frame does not); NaN before the first time.
    double m_bonesTime = std::numeric_limits<double>::quiet_NaN();
    bool m_bonesCompleted = false;
    // The same for the poses applyBones() set on the bones.
    double m_appliedTime = std::numeric_limits<double>::quiet_NaN();
    bool m_appliedCompleted = false;
    double m_slotsTime = std::numeric_limits<double>::quiet_NaN();
    bool m_slotsCompleted = false;
    bool m_bonesApplied = false;
    bool m_slotsApplied = false;
    Fade m_fade = Fade::None;
    double m_fadeTime = 0.0;
    double m_fadeElapsed = 0.0;
    double m_fadeFrom = 1.0;
    double m_weight = 1.0;
    int m_playTimes;
    double m_duration;
    double m_time = 0.0;
    double m_frame = 0.0;
    bool m_wraps = false;
    bool m_started = false;
    bool m_completed = false;
    bool m_paused = false;
};
