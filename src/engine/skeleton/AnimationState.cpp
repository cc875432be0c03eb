/*
 * Runs one playhead through one animation and yields poses, events and a blend weight. The
 * constructor sorts the timelines into values that never change, stored once, and channels to
 * sample. advance() moves the time, collects the events passed on the way and lets placePlayhead()
 * derive the frame and the wrap flag that sampling depends on. The sampling methods skip their
 * work while time and completion are unchanged. advanceFade() updates the weight and returns the
 * seconds left for the playhead, so it has to run before advance().
 */
#include "engine/skeleton/AnimationState.h"

#include "engine/skeleton/ArmatureData.h"
#include "engine/skeleton/Bone.h"
#include "engine/skeleton/DragonBonesData.h"
#include "engine/skeleton/TimelineSampler.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Playhead positions come from summed frame steps and key positions from frame counts; this
// absorbs the rounding between the two.
constexpr double Epsilon = 1e-7;
// A step crossing more loops than this (a huge step on a short animation) skips the middle
// loops' keys instead of firing them all.
constexpr int MaxLoopsPerStep = 2;

} // namespace

// An animation of one frame or less is a single play whatever was asked for, so it completes
// instead of looping. The loop arithmetic divides by m_duration, which must therefore be above
// zero.
AnimationState::AnimationState(std::shared_ptr<const DragonBonesData> owner,
                               const ArmatureData &armature, const AnimationData &data,
                               int playTimes, double startFrame)
    : m_owner(std::move(owner))
    , m_data(&data)
    , m_playTimes(data.durationFrames <= 1 ? 1 : (playTimes < 0 ? data.playTimes : playTimes))
    , m_duration(data.durationSeconds()) {
    const double frame = std::isfinite(startFrame) ? startFrame : 0.0;
    // With 30 frames at 24 per second, frame 40 is clamped to 30 and gives 1.25 seconds. If the
    // animation loops, that is already frame 0 of the second loop.
    m_time = std::clamp(frame, 0.0, double(data.durationFrames)) / data.frameRate;
    if (m_playTimes > 0)
        m_time = std::min(m_time, m_playTimes * m_duration);
    // One entry per constraint, null where the animation has no timeline for it. The indices from
    // the data are used unchecked and must fit the armature.
    m_timelines.constraints.assign(size_t(armature.ikConstraints.size()), nullptr);
    for (const AnimationData::IkTimeline &timeline : data.ikTimelines)
        m_timelines.constraints[size_t(timeline.constraint)] = &timeline;
    m_cursors.constraints.resize(m_timelines.constraints.size());
    m_cursors.deforms.assign(size_t(data.deformTimelines.size()), 0);
    placePlayhead();
    buildBonePoses(armature);
    buildSlotPoses(armature);
}

// Two passes put the bones with more than one key first. If bone 0 has single keys, bone 1 no
// timeline and bone 2 several keys, bone 2 gets pose 0, bone 0 gets pose 1 and bone 1 keeps −1,
// which stands for the setup pose.
void AnimationState::buildBonePoses(const ArmatureData &armature) {
    // A later timeline for the same bone replaces an earlier one.
    std::vector<const AnimationData::BoneTimeline *> timelines(size_t(armature.bones.size()));
    for (const AnimationData::BoneTimeline &timeline : m_data->boneTimelines)
        timelines[size_t(timeline.bone)] = &timeline;
    const auto changes = [](const AnimationData::BoneTimeline &timeline) {
        return timeline.translate.size() > 1 || timeline.rotate.size() > 1 ||
               timeline.scale.size() > 1;
    };
    m_bonePoseIndex.assign(timelines.size(), -1);
    for (const bool changing : {true, false}) {
        for (size_t bone = 0; bone < timelines.size(); ++bone) {
            const AnimationData::BoneTimeline *timeline = timelines[bone];
            if (!timeline || changes(*timeline) != changing)
                continue;
            const int pose = int(m_bonePoses.size());
            m_bonePoseIndex[bone] = pose;
            // Channels refer to this entry by index, not by pointer, because the vector may move
            // its elements as it grows.
            m_bonePoses.push_back({int(bone), {}});
            const auto add = [&](const TweenTimeline &channel, std::vector<BoneChannel> &changes,
                                 auto first, auto second) {
                if (channel.isEmpty())
                    return;
                if (!channel.isConstant()) {
                    // A null clock marks a channel that runs on the animation's own time, so
                    // sampling can share one frame among all such channels.
                    changes.push_back({&channel,
                                       timeline->clock.isIdentity() ? nullptr : &timeline->clock,
                                       pose,
                                       int(bone),
                                       {}});
                    return;
                }
                // A constant channel is written here once and never sampled, so later code must
                // not reset the stored offsets. Its clock does not matter, as the value is the
                // same at every time.
                TransformData &offset = m_bonePoses.back().offset;
                offset.*first = channel.values(0)[0];
                offset.*second = channel.values(0)[1];
            };
            add(timeline->translate, m_translateChannels, &TransformData::x, &TransformData::y);
            add(timeline->rotate, m_rotateChannels, &TransformData::rotation, &TransformData::skew);
            add(timeline->scale, m_scaleChannels, &TransformData::scaleX, &TransformData::scaleY);
        }
    }
}

// Orders the poses as for the bones, but also records how many can change. With slot 0 constant
// and slots 1 and 2 changing, the poses are those of slots 1, 2 and 0, and m_changingSlots is 2.
void AnimationState::buildSlotPoses(const ArmatureData &armature) {
    std::vector<const AnimationData::SlotTimeline *> timelines(size_t(armature.slots.size()));
    for (const AnimationData::SlotTimeline &timeline : m_data->slotTimelines)
        timelines[size_t(timeline.slot)] = &timeline;
    m_slotPoseIndex.assign(timelines.size(), -1);
    for (const bool changing : {true, false}) {
        for (size_t slot = 0; slot < timelines.size(); ++slot) {
            const AnimationData::SlotTimeline *timeline = timelines[slot];
            if (!timeline)
                continue;
            const bool display = timeline->display.size() > 1;
            const bool color = !timeline->color.isEmpty() && !timeline->color.isConstant();
            if ((display || color) != changing)
                continue;
            const int pose = int(m_slotPoses.size());
            m_slotPoseIndex[slot] = pose;
            SlotPose &slotPose = m_slotPoses.emplace_back();
            slotPose.slot = int(slot);
            slotPose.hasDisplay = !timeline->display.isEmpty();
            slotPose.hasColor = !timeline->color.isEmpty();
            // The first key is the final value for a constant slot; for a changing one it is a
            // starting value that sampleSlots() overwrites.
            if (slotPose.hasDisplay)
                slotPose.displayIndex = timeline->display.first().displayIndex;
            if (slotPose.hasColor) {
                const double *values = timeline->color.values(0);
                std::copy(values, values + SlotColorData::ChannelCount,
                          slotPose.color.values.begin());
            }
            if (changing)
                m_slotChannels.push_back({timeline, pose, display, color, 0, {}});
        }
        if (changing)
            m_changingSlots = qsizetype(m_slotPoses.size());
    }
}

// The frame is read once for all channels, and a channel with its own clock replaces it. The wrap
// flag comes from the animation's playhead in both cases.
template <typename Use>
void AnimationState::sampleChannels(std::vector<BoneChannel> &channels, Use use) {
    const double frame = currentFrame();
    const bool wrap = wraps();
    for (BoneChannel &channel : channels) {
        double values[2];
        TimelineSampler::sample<2>(*channel.timeline,
                                   channel.clock ? frameOn(*channel.clock) : frame, wrap,
                                   channel.cursor, values);
        use(channel, values[0], values[1]);
    }
}

// Hands each sampled pair to `use` with the two TransformData members it belongs to as template
// arguments. This lets sampleBones() and applyBones() share the walk while storing into different
// places.
template <typename Use>
void AnimationState::sampleBoneChannels(Use use) {
    sampleChannels(m_translateChannels, [&](const BoneChannel &channel, double x, double y) {
        use.template operator()<&TransformData::x, &TransformData::y>(channel, x, y);
    });
    sampleChannels(m_rotateChannels, [&](const BoneChannel &channel, double rotation, double skew) {
        use.template operator()<&TransformData::rotation, &TransformData::skew>(channel, rotation,
                                                                                skew);
    });
    sampleChannels(m_scaleChannels, [&](const BoneChannel &channel, double x, double y) {
        use.template operator()<&TransformData::scaleX, &TransformData::scaleY>(channel, x, y);
    });
}

void AnimationState::sampleBones() {
    // Completion is compared as well as time because placePlayhead() derives the frame and the
    // wrap flag from both.
    if (m_time == m_bonesTime && m_completed == m_bonesCompleted)
        return;
    m_bonesTime = m_time;
    m_bonesCompleted = m_completed;
    sampleBoneChannels([this]<auto First, auto Second>(const BoneChannel &channel, double first,
                                                       double second) {
        TransformData &offset = m_bonePoses[size_t(channel.pose)].offset;
        offset.*First = first;
        offset.*Second = second;
    });
}

// Writes straight to the bones and leaves m_bonePoses unsampled, which is why it keeps its own
// record of time and completion. While m_bonesApplied is set, nothing else may change the bones'
// offsets, because later calls rewrite the changing channels alone.
void AnimationState::applyBones(Bone *bones) {
    if (!m_bonesApplied) {
        // Every bone once: the poses that cannot change, and the setup pose for the bones the
        // animation leaves alone. The channels that change are sampled onto them below.
        for (size_t bone = 0; bone < m_bonePoseIndex.size(); ++bone) {
            const int index = m_bonePoseIndex[bone];
            // The stored offset of a changing channel may be out of date here; the sampling below
            // replaces it in the same call.
            bones[bone].setOffset(index < 0 ? TransformData() : m_bonePoses[size_t(index)].offset);
        }
    } else if (m_time == m_appliedTime && m_completed == m_appliedCompleted) {
        return;
    }
    m_bonesApplied = true;
    m_appliedTime = m_time;
    m_appliedCompleted = m_completed;
    sampleBoneChannels([bones]<auto First, auto Second>(const BoneChannel &channel, double first,
                                                        double second) {
        bones[channel.bone].setOffsets<First, Second>(first, second);
    });
}

void AnimationState::sampleSlots() {
    if (m_time == m_slotsTime && m_completed == m_slotsCompleted)
        return;
    m_slotsTime = m_time;
    m_slotsCompleted = m_completed;
    const bool wrap = wraps();
    for (SlotChannel &channel : m_slotChannels) {
        SlotPose &pose = m_slotPoses[size_t(channel.pose)];
        const AnimationData::TimelineClock &clock = channel.timeline->clock;
        const double frame = clock.isIdentity() ? currentFrame() : frameOn(clock);
        if (channel.display) {
            const auto &keys = channel.timeline->display;
            // The display switches at its key and is never tweened, unlike the color below.
            pose.displayIndex =
                keys[TimelineSampler::activeKey(keys, frame, channel.displayCursor)].displayIndex;
        }
        if (channel.color) {
            double values[SlotColorData::ChannelCount];
            TimelineSampler::sample<SlotColorData::ChannelCount>(channel.timeline->color, frame,
                                                                 wrap, channel.colorCursor, values);
            std::copy(values, values + SlotColorData::ChannelCount, pose.color.values.begin());
        }
    }
}

void AnimationState::fadeIn(double seconds) {
    // Written as a negation so that NaN, too, ends up at full weight without a fade.
    if (!(seconds > 0.0) || !std::isfinite(seconds)) {
        m_fade = Fade::None;
        m_weight = 1.0;
        return;
    }
    m_fade = Fade::In;
    m_fadeTime = seconds;
    m_fadeElapsed = 0.0;
    m_fadeFrom = 0.0;
    m_weight = 0.0;
}

void AnimationState::fadeOut(double seconds) {
    m_fade = Fade::Out;
    m_fadeTime = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    m_fadeElapsed = 0.0;
    // Starting from the present weight avoids a jump when a fade-in is cut short: at weight 0.4
    // and a fade-out of 2 seconds, the weight is 0.2 after one second.
    m_fadeFrom = m_weight;
    if (m_fadeTime <= 0.0)
        m_weight = 0.0;
}

// While a fade-in of 0.5 seconds runs in steps of 0.25, the first step gives weight 0.5 and
// returns 0; the second gives weight 1 and returns 0.25.
double AnimationState::advanceFade(double seconds) {
    const double step = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    if (m_fade == Fade::None)
        return step;
    m_fadeElapsed += step;
    const double progress = m_fadeTime > 0.0 ? std::min(1.0, m_fadeElapsed / m_fadeTime) : 1.0;
    if (m_fade == Fade::Out) {
        m_weight = m_fadeFrom * (1.0 - progress);
        // A state that is fading out gets no more time, so its pose holds still while its weight
        // sinks.
        return 0.0;
    }
    m_weight = progress;
    if (progress < 1.0)
        return 0.0;
    m_fade = Fade::None;
    // The playhead starts on the step that completes the fade, as the reference runtimes do.
    return step;
}

// Must follow every change of m_time or m_completed. With two plays of 1.25 seconds at 24 frames
// per second, a time of 1.5 is loop 1, 0.25 seconds in, so frame 6.
void AnimationState::placePlayhead() {
    const int loop = currentLoop();
    // The last play does not wrap, so its final key holds instead of tweening back to the first.
    m_wraps = !m_completed && (m_playTimes == 0 || loop < m_playTimes - 1);
    const double local = m_time - loop * m_duration;
    // The clamp also catches a time just short of a loop boundary: Epsilon already counts it to
    // the next loop, which makes `local` slightly negative.
    m_frame = m_completed
                  ? m_data->durationFrames
                  : std::clamp(local * m_data->frameRate, 0.0, double(m_data->durationFrames));
}

// With a length of 1.25 seconds at 24 frames per second, an offset of 0.5 turns time 0.25 into
// 0.875, which is frame 21.
double AnimationState::frameOn(const AnimationData::TimelineClock &clock) const {
    if (clock.isIdentity())
        return currentFrame();
    // As the reference runtime runs such a timeline: its own time, wrapped into one loop until
    // the plays are over, then at the end.
    const double time = m_time * clock.speed + clock.offset * m_duration;
    // The end is judged by the timeline's own time, so at speed 2 a single play reaches its last
    // frame halfway through the animation and stays there.
    if (m_playTimes > 0 && std::abs(time) >= m_playTimes * m_duration)
        return time < 0.0 ? 0.0 : m_data->durationFrames;
    double local = std::fmod(std::abs(time), m_duration);
    // Negative time counts back from the end of the loop: −0.25 in a loop of 1.25 seconds is 1.0.
    if (time < 0.0)
        local = m_duration - local;
    return std::clamp(local * m_data->frameRate, 0.0, double(m_data->durationFrames));
}

int AnimationState::currentLoop() const {
    const int loop = int(std::floor(m_time / m_duration + Epsilon));
    // At the very end of two plays the division gives 2, one past the last loop, so it is held at
    // 1.
    return m_playTimes > 0 ? std::min(loop, m_playTimes - 1) : loop;
}

void AnimationState::appendLoopKeys(int loop, double from, double to, bool inclusive,
                                    QList<Event> &events) const {
    const double loopStart = loop * m_duration;
    for (const AnimationData::ActionKey &key : m_data->actionKeys) {
        const double at = loopStart + key.start / m_data->frameRate;
        // A step covers the keys after `from` up to and including `to`, so a key exactly between
        // two steps fires once, in the earlier one. An inclusive step also takes the key at
        // `from`, without which the keys on the starting frame would be lost.
        const bool after = inclusive ? at >= from - Epsilon : at > from + Epsilon;
        if (!after || at > to + Epsilon)
            continue;
        for (const ActionData &action : key.actions)
            events.append({Event::Kind::Action, action});
    }
}

void AnimationState::advance(double seconds, QList<Event> &events) {
    // A paused state does not even report its start; that event waits for the first advance after
    // it is resumed.
    if (m_completed || m_paused)
        return;
    const bool first = !m_started;
    if (first) {
        m_started = true;
        events.append({Event::Kind::Start, {}});
    }
    // Infinity lets the clamping and the completion test below work for endless loops without a
    // special case.
    const double total =
        m_playTimes > 0 ? m_playTimes * m_duration : std::numeric_limits<double>::infinity();
    double previous = m_time;
    // A negative or non-finite step counts as zero, yet the first call still reports the start and
    // the keys on the starting frame.
    const double step = std::isfinite(seconds) ? std::max(0.0, seconds) * m_data->timeScale : 0.0;
    const double current = std::min(m_time + step, total);
    const int lastLoop = m_playTimes > 0 ? m_playTimes - 1 : std::numeric_limits<int>::max();
    int loop = int(std::floor(previous / m_duration + Epsilon));
    // The limit is applied in double, before the conversion to int, so a huge time cannot overflow
    // the loop number.
    const int endLoop = std::min(double(lastLoop), std::floor(current / m_duration + Epsilon));
    bool inclusive = first;
    // A step from loop 0 to loop 10 resumes at the start of loop 8. The remaining keys and loop
    // events of loops 0 to 7 are dropped, and the inclusive start keeps the keys on frame 0 of
    // loop 8.
    if (endLoop - loop > MaxLoopsPerStep) {
        loop = endLoop - MaxLoopsPerStep;
        previous = loop * m_duration;
        inclusive = true;
    }
    for (; loop <= endLoop; ++loop) {
        appendLoopKeys(loop, previous, current, inclusive, events);
        const double boundary = (loop + 1) * m_duration;
        // A boundary that the previous step already landed on is not reported again. The end of
        // the last play counts as a boundary too, so LoopComplete comes just before Complete.
        if (boundary > previous + Epsilon && boundary <= current + Epsilon)
            events.append({Event::Kind::LoopComplete, {}});
    }
    m_time = current;
    if (current >= total - Epsilon) {
        // Snapping to the exact end removes the rounding left by summed steps. As a completed
        // state returns at the top, Complete is reported once.
        m_time = total;
        m_completed = true;
        events.append({Event::Kind::Complete, {}});
    }
    placePlayhead();
}
