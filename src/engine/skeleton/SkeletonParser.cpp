#include "engine/skeleton/SkeletonParser.h"

#include "engine/skeleton/Bone.h"
#include "engine/skeleton/SkeletonJson.h"
#include "engine/skeleton/TransformData.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

constexpr double Degree = std::numbers::pi / 180.0;
// Each z-order key holds a whole draw order, so keys × slots is bounded to keep a small file
// from claiming gigabytes.
constexpr qsizetype MaxZOrderEntries = qsizetype(1) << 22;

QLatin1String key(const char *name) {
    return QLatin1String(name);
}

QJsonArray array(const QJsonObject &object, const char *name) {
    return object.value(key(name)).toArray();
}

// `fallback` when the object gives none; a rate that is not positive is the format's default
// 24, as the reference runtime reads it (so an armature's 0 is not its file's rate).
int frameRateOf(const QJsonObject &object, int fallback) {
    if (!SkeletonJson::has(object, key("frameRate")))
        return fallback;
    const int rate = SkeletonJson::integer(object, key("frameRate"), 0);
    return rate > 0 ? std::min(rate, 1000) : 24;
}

struct Failure {
    QString message;
};

// What parsing one armature needs besides its JSON: where problems go, and the sorted index
// of each bone in the JSON's own order (weights and bone poses count in that order).
struct ArmatureContext {
    DragonBonesData &data;
    ArmatureData &armature;
    QList<int> jsonBones;

    void problem(const QString &text) const { data.reportProblem(armature.name, text); }
};

std::optional<ActionData::Type> verb(const QString &name) {
    if (name == u"gotoAndPlay" || name == u"play")
        return ActionData::Type::Play;
    if (name == u"fadeIn")
        return ActionData::Type::FadeIn;
    if (name == u"gotoAndStop")
        return ActionData::Type::GotoAndStop;
    if (name == u"stop")
        return ActionData::Type::Stop;
    if (name == u"fadeOut")
        return ActionData::Type::FadeOut;
    return std::nullopt;
}

std::optional<ActionData::Type> typeCode(const QJsonValue &value) {
    if (value.isString()) {
        const QString name = value.toString();
        if (name == u"frame")
            return ActionData::Type::Frame;
        if (name == u"sound")
            return ActionData::Type::Sound;
        return verb(name);
    }
    switch (int(SkeletonJson::number(value, -1.0))) {
    case 0:
        return ActionData::Type::Play;
    case 10:
        return ActionData::Type::Frame;
    case 11:
        return ActionData::Type::Sound;
    default:
        return std::nullopt;
    }
}

// One action in any of the forms exporters use; `eventDefault` makes a bare {name} an event.
std::optional<ActionData> parseAction(const QJsonValue &value, bool eventDefault) {
    ActionData action;
    if (value.isString()) {
        action.name = value.toString();
        return action.name.isEmpty() ? std::nullopt : std::optional(action);
    }
    if (value.isArray()) {
        const QJsonArray items = value.toArray();
        const auto type = verb(items.at(0).toString());
        if (!type)
            return std::nullopt;
        action.type = *type;
        action.name = items.at(1).toString();
        action.time = SkeletonJson::number(items.at(2), -1.0);
        action.playTimes = int(SkeletonJson::number(items.at(3), -1.0));
        return action;
    }
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    if (SkeletonJson::has(object, key("type"))) {
        const auto type = typeCode(object.value(key("type")));
        if (!type)
            return std::nullopt;
        action.type = *type;
    } else {
        bool found = false;
        for (auto it = object.constBegin(); it != object.constEnd() && !found; ++it) {
            const auto type = verb(it.key());
            if (type && (it.value().isString() || it.value().isNull())) {
                action.type = *type;
                action.name = it.value().toString();
                found = true;
            }
        }
        if (!found && !eventDefault)
            return std::nullopt;
        if (!found)
            action.type = ActionData::Type::Frame;
    }
    if (action.name.isEmpty())
        action.name = SkeletonJson::string(object, key("name"));
    action.bone = SkeletonJson::string(object, key("bone"));
    action.slot = SkeletonJson::string(object, key("slot"));
    action.playTimes = SkeletonJson::integer(object, key("playTimes"), -1);
    if (action.isEvent() && action.name.isEmpty())
        return std::nullopt;
    return action;
}

QList<ActionData> parseActionList(const QJsonValue &value, bool eventDefault) {
    QList<ActionData> actions;
    if (!value.isArray())
        return actions;
    const QJsonArray items = value.toArray();
    // A lone ["gotoAndPlay", name] is one action, not a list of two.
    if (!items.isEmpty() && items.at(0).isString() && verb(items.at(0).toString())) {
        if (auto action = parseAction(value, eventDefault))
            actions.append(*action);
        return actions;
    }
    for (const QJsonValue &item : items) {
        if (auto action = parseAction(item, eventDefault))
            actions.append(*action);
    }
    return actions;
}

// Everything a timeline key can carry besides its values.
QList<ActionData> keyActions(const QJsonObject &frame) {
    QList<ActionData> actions;
    const QString event = SkeletonJson::string(frame, key("event"));
    if (!event.isEmpty())
        actions.append({ActionData::Type::Frame, event, {}, {}});
    actions.append(parseActionList(frame.value(key("events")), true));
    const QString sound = SkeletonJson::string(frame, key("sound"));
    if (!sound.isEmpty())
        actions.append({ActionData::Type::Sound, sound, {}, {}});
    const QJsonValue action = frame.value(key("action"));
    if (action.isString() && !action.toString().isEmpty())
        actions.append({ActionData::Type::Play, action.toString(), {}, {}});
    else if (action.isArray() || action.isObject())
        actions.append(parseActionList(QJsonArray{action}, false));
    actions.append(parseActionList(frame.value(key("actions")), false));
    return actions;
}

struct KeyStart {
    QJsonObject frame;
    double start;
    // A key of no duration before the last: it holds its value for its frame, untweened.
    bool instant = false;
};

// Timeline keys follow each other as the reference parser places them, frame by frame, so
// that a key of no duration before the last still takes a frame and pushes the later keys on;
// the animation's own action keys lie at their summed durations.
enum class Placement { Timeline, Actions };

// Keys starting after the animation's end are dropped.
QList<KeyStart> keyStarts(const QJsonArray &frames, int durationFrames,
                          Placement placement = Placement::Timeline) {
    QList<KeyStart> keys;
    double start = 0.0;
    for (qsizetype i = 0; i < frames.size() && start <= durationFrames; ++i) {
        const QJsonObject frame = frames.at(i).toObject();
        const int duration = SkeletonJson::frames(frame, key("duration"), 1);
        const bool instant =
            placement == Placement::Timeline && duration == 0 && i + 1 < frames.size();
        keys.append({frame, start, instant});
        start += instant ? 1 : duration;
    }
    return keys;
}

// Frames from key `i` to the next key, or to the animation's end for the last.
int keyLength(const QList<KeyStart> &keys, qsizetype i, int durationFrames) {
    const double end = i + 1 < keys.size() ? keys[i + 1].start : durationFrames;
    return int(std::max(0.0, end - keys[i].start));
}

KeyEasing keyEasing(const QList<KeyStart> &keys, qsizetype i, int durationFrames) {
    return keys[i].instant ? KeyEasing::step()
                           : KeyEasing::fromJson(keys[i].frame, keyLength(keys, i, durationFrames));
}

template <typename Key>
void setLengths(QList<Key> &keys, int durationFrames) {
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const double end = i + 1 < keys.size() ? keys[i + 1].start : durationFrames;
        keys[i].length = std::max(0.0, end - keys[i].start);
    }
}

using KeyValues = std::array<double, TweenTimeline::MaxWidth>;
using ValueReader = KeyValues (*)(const QJsonObject &);

// Rotation keys (values rotation, skew) of the split 5.5 form or of the combined 4.x / 5.0
// `transform`; they differ in how the last key wraps to the first.
enum class Rotation { None, Split, Combined };

// Rotation keys become running angles, as the format's reference runtime reads them: a key
// lies the shortest way from the one before, or, when that one asks for turns, as many turns
// on, one fewer when the angle already lies past the previous one in the asked direction.
void placeRunningAngles(std::vector<TweenTimeline::Source> &keys) {
    constexpr double turn = 2.0 * std::numbers::pi;
    for (size_t i = 1; i < keys.size(); ++i) {
        const double previous = keys[i - 1].values[0];
        double &angle = keys[i].values[0];
        int turns = keys[i - 1].clockwise;
        if (turns == 0) {
            angle = previous + TransformData::normalizeAngle(angle - previous);
            continue;
        }
        if (turns > 0 ? angle >= previous : angle <= previous)
            turns += turns > 0 ? -1 : 1;
        angle += turn * turns;
    }
}

TweenTimeline tweenTimeline(const QJsonArray &frames, int durationFrames, int width,
                            ValueReader read, Rotation rotation = Rotation::None) {
    std::vector<TweenTimeline::Source> keys;
    const QList<KeyStart> starts = keyStarts(frames, durationFrames);
    for (qsizetype i = 0; i < starts.size(); ++i) {
        const KeyStart &start = starts[i];
        TweenTimeline::Source source;
        source.start = start.start;
        source.easing = keyEasing(starts, i, durationFrames);
        source.clockwise =
            SkeletonJson::integer(start.frame, key("clockwise"),
                                  SkeletonJson::integer(start.frame, key("tweenRotate"), 0));
        source.values = read(start.frame);
        keys.push_back(source);
    }
    if (rotation != Rotation::None)
        placeRunningAngles(keys);
    // The split keys' rotation wraps back to the first key the shortest way.
    return TweenTimeline(keys, width, durationFrames, rotation == Rotation::Split);
}

KeyValues translateValues(const QJsonObject &frame) {
    return {SkeletonJson::number(frame, key("x"), 0.0), SkeletonJson::number(frame, key("y"), 0.0)};
}

KeyValues rotateValues(const QJsonObject &frame) {
    return {SkeletonJson::number(frame, key("rotate"), 0.0) * Degree,
            SkeletonJson::number(frame, key("skew"), 0.0) * Degree};
}

KeyValues scaleValues(const QJsonObject &frame) {
    return {SkeletonJson::number(frame, key("x"), 1.0), SkeletonJson::number(frame, key("y"), 1.0)};
}

KeyValues legacyTranslate(const QJsonObject &frame) {
    return translateValues(frame.value(key("transform")).toObject());
}

KeyValues legacyRotate(const QJsonObject &frame) {
    const QJsonObject transform = frame.value(key("transform")).toObject();
    const double skX =
        TransformData::normalizeAngle(SkeletonJson::number(transform, key("skX"), 0.0) * Degree);
    const double skY =
        TransformData::normalizeAngle(SkeletonJson::number(transform, key("skY"), 0.0) * Degree);
    return {skY, skX - skY};
}

KeyValues legacyScale(const QJsonObject &frame) {
    const QJsonObject transform = frame.value(key("transform")).toObject();
    return {SkeletonJson::number(transform, key("scX"), 1.0),
            SkeletonJson::number(transform, key("scY"), 1.0)};
}

KeyValues colorValues(const QJsonObject &color) {
    const SlotColorData data = SlotColorData::fromJson(color);
    KeyValues values{};
    std::copy(data.values.cbegin(), data.values.cend(), values.begin());
    return values;
}

KeyValues legacyColor(const QJsonObject &frame) {
    return colorValues(frame.value(key("color")).toObject());
}

KeyValues splitColor(const QJsonObject &frame) {
    const QJsonValue value = frame.value(key("value"));
    return colorValues(value.isObject() ? value.toObject() : frame.value(key("color")).toObject());
}

// A timeline's `scale` (its length over the animation's) and `offset` (its shift, as a
// fraction of the animation); `owner` names what the timeline animates, for the problem list.
// Speeds past a thousandfold are taken as that.
AnimationData::TimelineClock timelineClock(const QJsonObject &timeline,
                                           const ArmatureContext &context, const QString &animation,
                                           const QString &owner) {
    AnimationData::TimelineClock clock;
    const double scale = SkeletonJson::number(timeline, key("scale"), 1.0);
    if (scale > 0.0)
        clock.speed = std::clamp(1.0 / scale, 1e-3, 1e3);
    else
        context.problem(
            u"animation \"%1\" has a timeline of %2 with a scale that is not positive, played unstretched"_s
                .arg(animation, owner));
    clock.offset = std::clamp(SkeletonJson::number(timeline, key("offset"), 0.0), -1e6, 1e6);
    return clock;
}

void mergeActions(QList<AnimationData::ActionKey> &timeline, double start,
                  QList<ActionData> actions, const QString &bone, const QString &slot) {
    if (actions.isEmpty())
        return;
    for (ActionData &action : actions) {
        if (action.bone.isEmpty() && action.slot.isEmpty()) {
            action.bone = bone;
            action.slot = slot;
        }
    }
    timeline.append({start, actions});
}

QList<AnimationData::DisplayKey> displayTimeline(const QJsonArray &frames, int durationFrames,
                                                 const char *indexKey) {
    QList<AnimationData::DisplayKey> keys;
    for (const KeyStart &start : keyStarts(frames, durationFrames))
        keys.append({start.start, SkeletonJson::integer(start.frame, key(indexKey), 0)});
    const bool constant = std::all_of(keys.cbegin(), keys.cend(), [&](const auto &k) {
        return k.displayIndex == keys.first().displayIndex;
    });
    if (constant && keys.size() > 1)
        keys.resize(1);
    return keys;
}

QList<int> drawOrder(const QJsonArray &pairs, int slotCount) {
    if (pairs.isEmpty())
        return {};
    QList<int> order(slotCount, -1);
    QList<bool> placed(slotCount, false);
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2) {
        const int slot = int(SkeletonJson::number(pairs.at(i), -1.0));
        const int target = slot + int(SkeletonJson::number(pairs.at(i + 1), 0.0));
        if (slot < 0 || slot >= slotCount || target < 0 || target >= slotCount || placed[slot] ||
            order[target] != -1)
            continue;
        order[target] = slot;
        placed[slot] = true;
    }
    int next = 0;
    for (int &position : order) {
        if (position != -1)
            continue;
        while (placed[next])
            ++next;
        position = next;
        placed[next] = true;
    }
    return order;
}

// One deform key's offsets in the mesh's deform layout: per vertex, or per influence (in the
// influence's bone space) for a skinned mesh. Floats outside the key's range are 0.
void deformValues(const QJsonObject &frame, const MeshData &mesh, float *out) {
    const QJsonValue raw =
        frame.contains(key("vertices")) ? frame.value(key("vertices")) : frame.value(key("value"));
    const QJsonArray values = raw.toArray();
    const qsizetype offset = std::max(0, SkeletonJson::integer(frame, key("offset"), 0));
    const auto at = [&](qsizetype index) {
        const qsizetype i = index - offset;
        return i >= 0 && i < values.size() ? float(SkeletonJson::number(values.at(i), 0.0)) : 0.0f;
    };
    if (!mesh.skinned) {
        for (qsizetype i = 0; i < qsizetype(mesh.vertices.size()); ++i)
            out[i] = at(i);
        return;
    }
    size_t influence = 0;
    for (int vertex = 0; vertex < mesh.vertexCount(); ++vertex) {
        const float dx = at(2 * vertex), dy = at(2 * vertex + 1);
        for (int k = 0; k < mesh.influenceCounts[size_t(vertex)]; ++k, ++influence) {
            const MeshData::Influence &pull = mesh.influences[influence];
            out[2 * influence] = pull.a * dx + pull.c * dy;
            out[2 * influence + 1] = pull.b * dx + pull.d * dy;
        }
    }
}

void parseDeformTimelines(const QJsonObject &object, const ArmatureContext &context,
                          AnimationData &animation) {
    const ArmatureData &armature = context.armature;
    const int duration = animation.durationFrames;
    for (const QJsonValue &value : array(object, "ffd")) {
        const QJsonObject timeline = value.toObject();
        const QString slotName = SkeletonJson::string(timeline, key("slot"));
        const QString displayName = SkeletonJson::string(timeline, key("name"));
        const int slot = armature.slotIndex(slotName);
        int display = -1;
        if (slot >= 0) {
            const auto &displays = armature.slots[slot].displays;
            for (qsizetype i = 0; i < displays.size() && display < 0; ++i) {
                if (displays[i] && displays[i]->type == DisplayData::Type::Mesh &&
                    displays[i]->name == displayName)
                    display = int(i);
            }
        }
        if (display < 0) {
            context.problem(
                u"animation \"%1\" deforms mesh \"%2\" of slot \"%3\", which does not exist"_s.arg(
                    animation.name, displayName, slotName));
            continue;
        }
        const MeshData &mesh = armature.slots[slot].displays[display]->mesh;
        AnimationData::DeformTimeline deform;
        deform.slot = slot;
        deform.display = display;
        deform.size = mesh.deformSize();
        deform.clock =
            timelineClock(timeline, context, animation.name, u"slot \"%1\"'s mesh"_s.arg(slotName));
        const QList<KeyStart> starts = keyStarts(array(timeline, "frame"), duration);
        deform.values.resize(size_t(starts.size()) * size_t(deform.size));
        bool tooLong = false;
        for (qsizetype i = 0; i < starts.size(); ++i) {
            const QJsonObject &frame = starts[i].frame;
            deform.keys.append({starts[i].start, 0.0, keyEasing(starts, i, duration)});
            deformValues(frame, mesh, deform.values.data() + i * deform.size);
            const qsizetype end = std::max(0, SkeletonJson::integer(frame, key("offset"), 0)) +
                                  array(frame, "vertices").size();
            tooLong = tooLong || end > qsizetype(mesh.vertices.size());
        }
        if (tooLong)
            context.problem(
                u"animation \"%1\" deforms mesh \"%2\" of slot \"%3\" past its last vertex; the rest is ignored"_s
                    .arg(animation.name, displayName, slotName));
        setLengths(deform.keys, duration);
        if (!deform.keys.isEmpty())
            animation.deformTimelines.append(std::move(deform));
    }
}

KeyValues ikValues(const QJsonObject &frame) {
    return {std::clamp(SkeletonJson::number(frame, key("weight"), 1.0), 0.0, 1.0),
            SkeletonJson::boolean(frame, key("bendPositive"), true) ? 1.0 : 0.0};
}

void parseIkTimelines(const QJsonObject &object, const ArmatureContext &context,
                      AnimationData &animation) {
    const QList<IkConstraintData> &constraints = context.armature.ikConstraints;
    for (const QJsonValue &value : array(object, "ik")) {
        const QJsonObject timeline = value.toObject();
        const QString name = SkeletonJson::string(timeline, key("name"));
        const auto found = std::find_if(constraints.cbegin(), constraints.cend(),
                                        [&](const IkConstraintData &c) { return c.name == name; });
        if (found == constraints.cend()) {
            context.problem(
                u"animation \"%1\" has a timeline for unknown IK constraint \"%2\""_s.arg(
                    animation.name, name));
            continue;
        }
        AnimationData::IkTimeline ik{
            int(found - constraints.cbegin()),
            tweenTimeline(array(timeline, "frame"), animation.durationFrames, 2, ikValues),
            timelineClock(timeline, context, animation.name, u"IK constraint \"%1\""_s.arg(name))};
        if (!ik.keys.isEmpty())
            animation.ikTimelines.append(ik);
    }
}

AnimationData parseAnimation(const QJsonObject &object, const ArmatureContext &context) {
    const ArmatureData &armature = context.armature;
    AnimationData animation;
    animation.name = SkeletonJson::string(object, key("name"));
    animation.frameRate = armature.frameRate;
    animation.durationFrames = std::max(1, SkeletonJson::frames(object, key("duration"), 1));
    animation.playTimes = std::max(0, SkeletonJson::integer(object, key("playTimes"), 1));
    if (animation.durationFrames == 1)
        animation.playTimes = 1;
    animation.fadeInTime = SkeletonJson::number(object, key("fadeInTime"), 0.0);
    if (animation.fadeInTime < 0.0) {
        context.problem(u"animation \"%1\" has a negative fadeInTime, played without a fade"_s.arg(
            animation.name));
        animation.fadeInTime = 0.0;
    }
    // A speed past a thousandfold either way is taken as that: nothing beyond is watchable, and
    // the bound keeps the playhead's arithmetic finite.
    const double scale = SkeletonJson::number(object, key("scale"), 1.0);
    if (scale > 0.0)
        animation.timeScale = std::clamp(1.0 / scale, 1e-3, 1e3);
    else
        context.problem(
            u"animation \"%1\" has a scale that is not positive, played at its own speed"_s.arg(
                animation.name));
    const int duration = animation.durationFrames;

    for (const KeyStart &start : keyStarts(array(object, "frame"), duration, Placement::Actions))
        mergeActions(animation.actionKeys, start.start, keyActions(start.frame), {}, {});

    for (const QJsonValue &value : array(object, "bone")) {
        const QJsonObject timeline = value.toObject();
        const QString boneName = SkeletonJson::string(timeline, key("name"));
        const int bone = armature.boneIndex(boneName);
        if (bone < 0) {
            context.problem(u"animation \"%1\" has a timeline for unknown bone \"%2\""_s.arg(
                animation.name, boneName));
            continue;
        }
        AnimationData::BoneTimeline boneTimeline{
            bone,
            {},
            {},
            {},
            timelineClock(timeline, context, animation.name, u"bone \"%1\""_s.arg(boneName))};
        const bool split = timeline.contains(key("translateFrame")) ||
                           timeline.contains(key("rotateFrame")) ||
                           timeline.contains(key("scaleFrame"));
        if (split) {
            boneTimeline.translate =
                tweenTimeline(array(timeline, "translateFrame"), duration, 2, translateValues);
            boneTimeline.rotate = tweenTimeline(array(timeline, "rotateFrame"), duration, 2,
                                                rotateValues, Rotation::Split);
            boneTimeline.scale =
                tweenTimeline(array(timeline, "scaleFrame"), duration, 2, scaleValues);
        } else {
            const QJsonArray frames = array(timeline, "frame");
            boneTimeline.translate = tweenTimeline(frames, duration, 2, legacyTranslate);
            boneTimeline.rotate =
                tweenTimeline(frames, duration, 2, legacyRotate, Rotation::Combined);
            boneTimeline.scale = tweenTimeline(frames, duration, 2, legacyScale);
            // As the reference parser targets them: the slot named like the bone, if any.
            const QString slotName = armature.slotIndex(boneName) >= 0 ? boneName : QString();
            for (const KeyStart &start : keyStarts(frames, duration))
                mergeActions(animation.actionKeys, start.start, keyActions(start.frame), boneName,
                             slotName);
        }
        animation.boneTimelines.append(boneTimeline);
    }

    for (const QJsonValue &value : array(object, "slot")) {
        const QJsonObject timeline = value.toObject();
        const QString slotName = SkeletonJson::string(timeline, key("name"));
        const int slot = armature.slotIndex(slotName);
        if (slot < 0) {
            context.problem(u"animation \"%1\" has a timeline for unknown slot \"%2\""_s.arg(
                animation.name, slotName));
            continue;
        }
        AnimationData::SlotTimeline slotTimeline{
            slot,
            {},
            {},
            timelineClock(timeline, context, animation.name, u"slot \"%1\""_s.arg(slotName))};
        const bool split =
            timeline.contains(key("displayFrame")) || timeline.contains(key("colorFrame"));
        if (split) {
            const QJsonArray displayFrames = array(timeline, "displayFrame");
            slotTimeline.display = displayTimeline(displayFrames, duration, "value");
            slotTimeline.color = tweenTimeline(array(timeline, "colorFrame"), duration,
                                               SlotColorData::ChannelCount, splitColor);
            for (const KeyStart &start : keyStarts(displayFrames, duration))
                mergeActions(animation.actionKeys, start.start, keyActions(start.frame), {},
                             slotName);
        } else {
            const QJsonArray frames = array(timeline, "frame");
            slotTimeline.display = displayTimeline(frames, duration, "displayIndex");
            slotTimeline.color =
                tweenTimeline(frames, duration, SlotColorData::ChannelCount, legacyColor);
            for (const KeyStart &start : keyStarts(frames, duration))
                mergeActions(animation.actionKeys, start.start, keyActions(start.frame), {},
                             slotName);
        }
        animation.slotTimelines.append(slotTimeline);
    }

    const QJsonArray zOrderFrames =
        object.value(key("zOrder")).toObject().value(key("frame")).toArray();
    qsizetype zOrderEntries = 0;
    for (const KeyStart &start : keyStarts(zOrderFrames, duration)) {
        QList<int> order = drawOrder(array(start.frame, "zOrder"), int(armature.slots.size()));
        zOrderEntries += order.size();
        if (zOrderEntries > MaxZOrderEntries) {
            context.problem(
                u"animation \"%1\" has a z-order timeline too large to hold, dropped"_s.arg(
                    animation.name));
            animation.zOrder.clear();
            break;
        }
        animation.zOrder.append({start.start, order});
    }

    parseDeformTimelines(object, context, animation);
    parseIkTimelines(object, context, animation);
    for (const char *unplayed : {"timeline", "surface", "path"}) {
        if (!array(object, unplayed).isEmpty())
            context.problem(u"animation \"%1\" has \"%2\" timelines, which are not played"_s.arg(
                animation.name, QLatin1String(unplayed)));
    }

    std::stable_sort(animation.actionKeys.begin(), animation.actionKeys.end(),
                     [](const auto &a, const auto &b) { return a.start < b.start; });
    return animation;
}

struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine from(const QTransform &m) {
        return {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()};
    }
    double determinant() const { return a * d - b * c; }
    bool invertible() const {
        return std::abs(determinant()) > 1e-12 && std::isfinite(determinant());
    }
    Affine inverted() const {
        const double det = determinant();
        return {
            d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }
    QPointF map(double x, double y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
};

Affine affineAt(const QJsonArray &numbers, qsizetype first) {
    const auto n = [&](qsizetype i, double fallback) {
        return SkeletonJson::number(numbers.at(first + i), fallback);
    };
    return {n(0, 1), n(1, 0), n(2, 0), n(3, 1), n(4, 0), n(5, 0)};
}

// Setup-pose matrices of the bones in armature space, the bind pose of a bone that a skinned
// mesh names without giving its pose.
QList<Affine> setupMatrices(const ArmatureData &armature) {
    std::vector<std::unique_ptr<Bone>> bones;
    QList<Affine> matrices;
    for (const BoneData &data : armature.bones) {
        bones.push_back(std::make_unique<Bone>(
            data, data.parent >= 0 ? bones[size_t(data.parent)].get() : nullptr));
        matrices.append(Affine::from(bones.back()->globalTransform()));
    }
    return matrices;
}

void parseSkinning(const QJsonObject &object, const ArmatureContext &context, const QString &where,
                   MeshData &mesh) {
    const QJsonArray weights = array(object, "weights");
    const Affine slotPose = affineAt(array(object, "slotPose"), 0);
    QHash<int, Affine> bonePoses;
    const QJsonArray poses = array(object, "bonePose");
    for (qsizetype i = 0; i + 6 < poses.size(); i += 7)
        bonePoses.insert(int(SkeletonJson::number(poses.at(i), -1.0)), affineAt(poses, i + 1));
    const QList<Affine> setup = setupMatrices(context.armature);
    mesh.skinned = true;
    bool missingBone = false, missingPose = false, countMismatch = false;
    qsizetype at = 0;
    for (int vertex = 0; vertex < mesh.vertexCount(); ++vertex) {
        const QPointF point =
            slotPose.map(mesh.vertices[size_t(2 * vertex)], mesh.vertices[size_t(2 * vertex + 1)]);
        int count = at < weights.size() ? int(SkeletonJson::number(weights.at(at++), 0.0)) : 0;
        if (at >= weights.size() && vertex + 1 < mesh.vertexCount())
            countMismatch = true;
        count = std::clamp(count, 0, int((weights.size() - at) / 2));
        std::vector<MeshData::Influence> pulls;
        double total = 0.0;
        for (int k = 0; k < count; ++k, at += 2) {
            const int jsonBone = int(SkeletonJson::number(weights.at(at), -1.0));
            const double weight = SkeletonJson::number(weights.at(at + 1), 0.0);
            if (jsonBone < 0 || jsonBone >= context.jsonBones.size()) {
                missingBone = true;
                continue;
            }
            const int bone = context.jsonBones[jsonBone];
            Affine pose = bonePoses.value(jsonBone, setup[bone]);
            if (!bonePoses.contains(jsonBone) || !pose.invertible()) {
                missingPose = true;
                pose = setup[bone];
            }
            if (!pose.invertible())
                continue;
            const Affine inverse = pose.inverted();
            const QPointF local = inverse.map(point.x(), point.y());
            // Deltas turn through the linear parts only: slot pose, then the bone's inverse.
            const Affine linear{inverse.a * slotPose.a + inverse.c * slotPose.b,
                                inverse.b * slotPose.a + inverse.d * slotPose.b,
                                inverse.a * slotPose.c + inverse.c * slotPose.d,
                                inverse.b * slotPose.c + inverse.d * slotPose.d};
            pulls.push_back({bone, float(weight), float(local.x()), float(local.y()),
                             float(linear.a), float(linear.b), float(linear.c), float(linear.d)});
            total += weight;
        }
        if (pulls.empty()) {
            // Held where the slot pose puts it, on the armature's first bone.
            const Affine inverse =
                setup.isEmpty() || !setup[0].invertible() ? Affine{} : setup[0].inverted();
            const QPointF local = inverse.map(point.x(), point.y());
            pulls.push_back({0, 1.0f, float(local.x()), float(local.y())});
            total = 1.0;
        }
        if (missingBone && total > 0.0 && std::abs(total - 1.0) > 1e-3) {
            for (MeshData::Influence &pull : pulls)
                pull.weight = float(pull.weight / total);
        }
        mesh.influenceCounts.push_back(int(pulls.size()));
        mesh.influences.insert(mesh.influences.end(), pulls.begin(), pulls.end());
    }
    if (at != weights.size())
        countMismatch = true;
    if (missingBone)
        context.problem(
            u"%1 has weights naming bones that do not exist; they are left out"_s.arg(where));
    if (missingPose)
        context.problem(
            u"%1 has weights on bones without a usable bonePose; their setup pose is used"_s.arg(
                where));
    if (countMismatch)
        context.problem(u"%1 has weights that disagree with its vertex count"_s.arg(where));
}

void parseMesh(const QJsonObject &object, const ArmatureContext &context, const QString &slotName,
               DisplayData &display) {
    const QString where = u"mesh \"%1\" of slot \"%2\""_s.arg(display.name, slotName);
    MeshData &mesh = display.mesh;
    const QJsonArray vertices = array(object, "vertices");
    for (qsizetype i = 0; i + 1 < vertices.size(); i += 2) {
        mesh.vertices.push_back(float(SkeletonJson::number(vertices.at(i), 0.0)));
        mesh.vertices.push_back(float(SkeletonJson::number(vertices.at(i + 1), 0.0)));
    }
    if (mesh.vertices.empty()) {
        context.problem(SkeletonJson::has(object, key("share"))
                            ? u"%1 shares another mesh's geometry, which is not played"_s.arg(where)
                            : u"%1 has no vertices"_s.arg(where));
        return;
    }
    const int count = mesh.vertexCount();
    const QJsonArray uvs = array(object, "uvs");
    // Exporters round region edges a hair past 0 and 1; sampling clamps those anyway.
    constexpr double UvTolerance = 0.01;
    bool outside = false;
    for (qsizetype i = 0; i < 2 * count; ++i) {
        const double uv = SkeletonJson::number(uvs.at(i), 0.0);
        outside = outside || uv < -UvTolerance || uv > 1.0 + UvTolerance;
        mesh.uvs.push_back(float(std::clamp(uv, 0.0, 1.0)));
    }
    if (uvs.size() != 2 * count)
        context.problem(
            u"%1 has %2 UV numbers for %3 vertices"_s.arg(where).arg(uvs.size()).arg(count));
    if (outside)
        context.problem(u"%1 has UVs outside 0–1, clamped to its region"_s.arg(where));
    const QJsonArray triangles = array(object, "triangles");
    bool pastEnd = triangles.size() % 3 != 0;
    for (qsizetype i = 0; i + 2 < triangles.size(); i += 3) {
        quint32 corners[3];
        bool valid = true;
        for (int k = 0; k < 3; ++k) {
            const double index = SkeletonJson::number(triangles.at(i + k), -1.0);
            valid = valid && index >= 0 && index < count;
            corners[k] = valid ? quint32(index) : 0;
        }
        if (valid)
            mesh.triangles.insert(mesh.triangles.end(), std::begin(corners), std::end(corners));
        pastEnd = pastEnd || !valid;
    }
    if (pastEnd)
        context.problem(
            u"%1 has triangles indexing past its vertices; they are not drawn"_s.arg(where));
    if (!array(object, "weights").isEmpty())
        parseSkinning(object, context, where, mesh);
}

std::optional<DisplayData> parseDisplay(const QJsonValue &value,
                                        const QList<ActionData> &slotActions,
                                        const QString &slotName, const ArmatureContext &context) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    DisplayData display;
    const QJsonValue type = object.value(key("type"));
    const QString typeName = type.isString() ? type.toString() : QString();
    const int typeNumber = type.isDouble() ? int(type.toDouble()) : -1;
    if (type.isUndefined() || type.isNull() || typeName == u"image" || typeNumber == 0) {
        display.type = DisplayData::Type::Image;
    } else if (typeName == u"armature" || typeNumber == 1) {
        display.type = DisplayData::Type::Armature;
    } else if (typeName == u"mesh" || typeNumber == 2) {
        display.type = DisplayData::Type::Mesh;
    } else if (typeName == u"boundingBox" || typeNumber == 3) {
        display.type = DisplayData::Type::BoundingBox;
    } else {
        context.problem(u"slot \"%1\" has a display of unknown type %2, not shown"_s.arg(
            slotName, type.isString() ? type.toString() : QString::number(type.toDouble())));
        return std::nullopt;
    }
    display.name = SkeletonJson::string(object, key("name"));
    display.path = SkeletonJson::string(object, key("path"));
    if (display.path.isEmpty())
        display.path = display.name;
    display.transform = TransformData::fromJson(object.value(key("transform")).toObject());
    // As the reference runtime reads it: the centre without a pivot, 0 for a coordinate a
    // given pivot leaves out.
    if (SkeletonJson::has(object, key("pivot"))) {
        const QJsonObject pivot = object.value(key("pivot")).toObject();
        display.pivot = QPointF(SkeletonJson::number(pivot, key("x"), 0.0),
                                SkeletonJson::number(pivot, key("y"), 0.0));
    }
    display.actions = parseActionList(object.value(key("actions")), false);
    if (display.type == DisplayData::Type::Mesh)
        parseMesh(object, context, slotName, display);
    if (display.actions.isEmpty() && display.type == DisplayData::Type::Armature)
        display.actions = slotActions;
    return display;
}

std::optional<Failure> parseBones(const QJsonArray &values, ArmatureData &armature,
                                  QList<int> &jsonBones) {
    struct Raw {
        BoneData data;
        QString parent;
    };
    QList<Raw> raw;
    QHash<QString, int> byName;
    for (const QJsonValue &value : values) {
        const QJsonObject object = value.toObject();
        Raw bone;
        bone.data.name = SkeletonJson::string(object, key("name"));
        bone.parent = SkeletonJson::string(object, key("parent"));
        if (byName.contains(bone.data.name))
            return Failure{u"bone \"%1\" appears twice in armature \"%2\""_s.arg(bone.data.name,
                                                                                 armature.name)};
        bone.data.transform = TransformData::fromJson(object.value(key("transform")).toObject());
        bone.data.inheritTranslation =
            SkeletonJson::boolean(object, key("inheritTranslation"), true);
        bone.data.inheritRotation = SkeletonJson::boolean(object, key("inheritRotation"), true);
        bone.data.inheritScale = SkeletonJson::boolean(object, key("inheritScale"), true);
        bone.data.inheritReflection = SkeletonJson::boolean(object, key("inheritReflection"), true);
        bone.data.length = SkeletonJson::number(object, key("length"), 0.0);
        byName.insert(bone.data.name, int(raw.size()));
        raw.append(bone);
    }
    for (const Raw &bone : raw) {
        if (!bone.parent.isEmpty() && !byName.contains(bone.parent))
            return Failure{u"bone \"%1\" of armature \"%2\" has unknown parent \"%3\""_s.arg(
                bone.data.name, armature.name, bone.parent)};
    }
    // Parent-first order: emit a bone once its parent is out; a pass without progress is a cycle.
    QHash<QString, int> placed;
    while (placed.size() < raw.size()) {
        const qsizetype before = placed.size();
        for (const Raw &bone : raw) {
            if (placed.contains(bone.data.name))
                continue;
            if (!bone.parent.isEmpty() && !placed.contains(bone.parent))
                continue;
            BoneData data = bone.data;
            data.parent = bone.parent.isEmpty() ? -1 : placed.value(bone.parent);
            placed.insert(data.name, int(armature.bones.size()));
            armature.bones.append(data);
        }
        if (placed.size() == before)
            return Failure{u"bones of armature \"%1\" form a parent cycle"_s.arg(armature.name)};
    }
    for (const Raw &bone : raw)
        jsonBones.append(placed.value(bone.data.name));
    return std::nullopt;
}

std::optional<Failure> parseSlots(const QJsonArray &values, bool explicitZ, ArmatureData &armature,
                                  QHash<QString, QList<ActionData>> &slotActions) {
    QList<std::pair<double, SlotData>> ordered;
    for (const QJsonValue &value : values) {
        const QJsonObject object = value.toObject();
        SlotData slot;
        slot.name = SkeletonJson::string(object, key("name"));
        const QString parent = SkeletonJson::string(object, key("parent"));
        slot.bone = armature.boneIndex(parent);
        if (slot.bone < 0)
            return Failure{u"slot \"%1\" of armature \"%2\" hangs on unknown bone \"%3\""_s.arg(
                slot.name, armature.name, parent)};
        if (armature.slotIndex(slot.name) >= 0 ||
            std::any_of(ordered.cbegin(), ordered.cend(),
                        [&](const auto &s) { return s.second.name == slot.name; }))
            return Failure{
                u"slot \"%1\" appears twice in armature \"%2\""_s.arg(slot.name, armature.name)};
        slot.displayIndex = SkeletonJson::integer(object, key("displayIndex"), 0);
        slot.color = SlotColorData::fromJson(object.value(key("color")).toObject());
        const QJsonValue blend = object.value(key("blendMode"));
        const QString blendName = blend.toString();
        const int blendNumber = blend.isDouble() ? int(blend.toDouble()) : -1;
        if (blendName == u"add" || blendNumber == 1)
            slot.blendMode = SlotData::BlendMode::Add;
        else if (blendName == u"multiply" || blendNumber == 10)
            slot.blendMode = SlotData::BlendMode::Multiply;
        else if (blendName == u"screen" || blendNumber == 12)
            slot.blendMode = SlotData::BlendMode::Screen;
        else if (blendName == u"erase" || blendNumber == 5)
            slot.blendMode = SlotData::BlendMode::Erase;
        slotActions.insert(slot.name, parseActionList(object.value(key("actions")), false));
        const double order = explicitZ
                                 ? SkeletonJson::number(object, key("z"), double(ordered.size()))
                                 : double(ordered.size());
        ordered.append({order, slot});
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &entry : ordered)
        armature.slots.append(entry.second);
    return std::nullopt;
}

void parseSkin(const QJsonArray &skins, const ArmatureContext &context,
               const QHash<QString, QList<ActionData>> &slotActions) {
    ArmatureData &armature = context.armature;
    QJsonObject chosen = skins.at(0).toObject();
    for (const QJsonValue &value : skins) {
        const QString name = SkeletonJson::string(value.toObject(), key("name"));
        if (name.isEmpty() || name == u"default") {
            chosen = value.toObject();
            break;
        }
    }
    for (const QJsonValue &value : array(chosen, "slot")) {
        const QJsonObject entry = value.toObject();
        const QString slotName = SkeletonJson::string(entry, key("name"));
        const int slot = armature.slotIndex(slotName);
        if (slot < 0) {
            context.problem(u"the skin has displays for unknown slot \"%1\""_s.arg(slotName));
            continue;
        }
        QList<std::optional<DisplayData>> &displays = armature.slots[slot].displays;
        displays.clear();
        // The slot's actions (4.5 / 5.0) override the nested armature it shows at setup only,
        // as the reference parser hands them out.
        const int setupIndex = armature.slots[slot].displayIndex;
        for (const QJsonValue &display : array(entry, "display"))
            displays.append(parseDisplay(display,
                                         displays.size() == setupIndex ? slotActions.value(slotName)
                                                                       : QList<ActionData>{},
                                         slotName, context));
    }
}

// Bones hanging below `root`, parent-first, leaving out `skip` itself (its transform is the
// constraint's result) but not its children.
QList<int> bonesBelow(const ArmatureData &armature, int root, int skip) {
    QList<bool> below(armature.bones.size(), false);
    below[root] = true;
    QList<int> dependents;
    for (qsizetype i = root + 1; i < armature.bones.size(); ++i) {
        const int parent = armature.bones[i].parent;
        if (parent >= 0 && below[parent]) {
            below[i] = true;
            if (i != skip)
                dependents.append(int(i));
        }
    }
    return dependents;
}

void parseIk(const QJsonArray &values, const ArmatureContext &context) {
    ArmatureData &armature = context.armature;
    for (const QJsonValue &value : values) {
        const QJsonObject object = value.toObject();
        IkConstraintData ik;
        ik.name = SkeletonJson::string(object, key("name"));
        const QString boneName = SkeletonJson::string(object, key("bone"));
        const QString targetName = SkeletonJson::string(object, key("target"));
        ik.bone = armature.boneIndex(boneName);
        ik.target = armature.boneIndex(targetName);
        if (ik.bone < 0 || ik.target < 0) {
            context.problem(
                u"IK constraint \"%1\" names bone \"%2\" or target \"%3\", which do not exist"_s
                    .arg(ik.name, boneName, targetName));
            continue;
        }
        const int chain = SkeletonJson::integer(object, key("chain"), 0);
        const int parent = armature.bones[ik.bone].parent;
        ik.root = chain > 0 && parent >= 0 ? parent : ik.bone;
        if (chain > 1 || (chain == 1 && parent < 0))
            context.problem(
                u"IK constraint \"%1\" asks for a chain of %2 bones; %3 are bent"_s.arg(ik.name)
                    .arg(chain + 1)
                    .arg(ik.root == ik.bone ? 1 : 2));
        ik.bendPositive = SkeletonJson::boolean(object, key("bendPositive"), true);
        ik.weight = std::clamp(SkeletonJson::number(object, key("weight"), 1.0), 0.0, 1.0);
        // A target that moves with the chain would chase itself.
        for (int bone = ik.target; bone >= 0; bone = armature.bones[bone].parent) {
            if (bone == ik.root || bone == ik.bone) {
                ik.root = -1;
                break;
            }
        }
        if (ik.root < 0) {
            context.problem(
                u"IK constraint \"%1\" has its target \"%2\" inside its own chain; it is not applied"_s
                    .arg(ik.name, targetName));
            continue;
        }
        ik.dependents = bonesBelow(armature, ik.root, ik.bone);
        armature.ikConstraints.append(ik);
    }
    // Solved parent before child, as the reference runtime solves each when it reaches the
    // chain's root: a chain below another bends from where that one put it.
    std::stable_sort(
        armature.ikConstraints.begin(), armature.ikConstraints.end(),
        [](const IkConstraintData &a, const IkConstraintData &b) { return a.root < b.root; });
}

std::optional<Failure> parseArmature(const QJsonObject &object, int fileFrameRate, bool explicitZ,
                                     DragonBonesData &data, ArmatureData &armature) {
    armature.name = SkeletonJson::string(object, key("name"));
    armature.frameRate = frameRateOf(object, fileFrameRate);
    ArmatureContext context{data, armature, {}};
    if (auto failure = parseBones(array(object, "bone"), armature, context.jsonBones))
        return failure;
    QHash<QString, QList<ActionData>> slotActions;
    if (auto failure = parseSlots(array(object, "slot"), explicitZ, armature, slotActions))
        return failure;
    parseIk(array(object, "ik"), context);
    parseSkin(array(object, "skin"), context, slotActions);
    for (const char *unplayed : {"path", "constraint"}) {
        if (!array(object, unplayed).isEmpty())
            context.problem(
                u"has \"%1\" constraints, which are not played"_s.arg(QLatin1String(unplayed)));
    }
    for (const QJsonValue &value : array(object, "animation")) {
        AnimationData animation = parseAnimation(value.toObject(), context);
        if (armature.animation(animation.name)) {
            context.problem(
                u"has two animations named \"%1\"; the first is played"_s.arg(animation.name));
            continue;
        }
        armature.animations.append(animation);
    }
    armature.defaultActions = parseActionList(object.value(key("defaultActions")), false);
    if (armature.defaultActions.isEmpty())
        armature.defaultActions = parseActionList(object.value(key("actions")), false);
    return std::nullopt;
}

// Depth-first walk of the nested-armature references; a reference back to an armature on the
// current path would instance without end.
std::optional<Failure> checkNesting(const DragonBonesData &data) {
    QHash<QString, int> state;
    std::function<std::optional<Failure>(const ArmatureData &)> visit =
        [&](const ArmatureData &armature) -> std::optional<Failure> {
        state.insert(armature.name, 1);
        for (const SlotData &slot : armature.slots) {
            for (const auto &display : slot.displays) {
                if (!display || display->type != DisplayData::Type::Armature)
                    continue;
                const ArmatureData *nested = data.armature(display->path);
                if (!nested)
                    continue;
                const int seen = state.value(nested->name);
                if (seen == 1)
                    return Failure{u"armature \"%1\" nests itself through \"%2\""_s.arg(
                        nested->name, armature.name)};
                if (seen == 0) {
                    if (auto failure = visit(*nested))
                        return failure;
                }
            }
        }
        state.insert(armature.name, 2);
        return std::nullopt;
    };
    for (const ArmatureData &armature : data.armatures) {
        if (state.value(armature.name) == 0) {
            if (auto failure = visit(armature))
                return failure;
        }
    }
    return std::nullopt;
}

bool supportedVersion(const QString &version) {
    static const QStringList known{u"4.0"_s, u"4.5"_s, u"5.0"_s, u"5.5"_s};
    return known.contains(version);
}

} // namespace

std::optional<DragonBonesData> SkeletonParser::parse(const QByteArray &json, QString *error) {
    const std::optional<QJsonDocument> document = SkeletonJson::document(json, u"skeleton", error);
    return document ? parse(*document, error) : std::nullopt;
}

std::optional<DragonBonesData> SkeletonParser::parse(const QJsonDocument &document,
                                                     QString *error) {
    const auto fail = [error](const QString &message) -> std::optional<DragonBonesData> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    if (!document.isObject())
        return fail(u"skeleton JSON is not an object"_s);
    const QJsonObject root = document.object();
    DragonBonesData data;
    data.name = SkeletonJson::string(root, key("name"));
    data.version = SkeletonJson::string(root, key("version"));
    const QString compatible = SkeletonJson::string(root, key("compatibleVersion"));
    if (!supportedVersion(data.version) && !supportedVersion(compatible))
        return fail(u"skeleton version \"%1\" is not supported"_s.arg(data.version));
    const QString effective = supportedVersion(compatible) ? compatible : data.version;
    // Before 5.5 an explicit "z" on a slot decides the setup draw order.
    const bool explicitZ = effective != u"5.5";
    data.frameRate = frameRateOf(root, 24);
    const QJsonArray armatures = array(root, "armature");
    if (armatures.isEmpty())
        return fail(u"skeleton has no armature"_s);
    for (const QJsonValue &value : armatures) {
        if (!value.isObject())
            return fail(u"skeleton has an armature that is not an object"_s);
        ArmatureData armature;
        if (auto failure =
                parseArmature(value.toObject(), data.frameRate, explicitZ, data, armature))
            return fail(failure->message);
        if (data.armature(armature.name)) {
            data.reportProblem(armature.name, u"appears twice; the first is played"_s);
            continue;
        }
        data.armatures.append(armature);
    }
    if (auto failure = checkNesting(data))
        return fail(failure->message);
    return data;
}
