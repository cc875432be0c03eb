#include "engine/skeleton/SkeletonParser.h"

#include "engine/EngineLogging.h"
#include "engine/skeleton/SkeletonJson.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <functional>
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

int frameRateOf(const QJsonObject &object, int fallback) {
    const int rate = SkeletonJson::integer(object, key("frameRate"), 0);
    return rate > 0 ? std::min(rate, 1000) : fallback;
}

struct Failure {
    QString message;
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
};

// Key starts from cumulative durations; keys starting after the animation's end are dropped.
QList<KeyStart> keyStarts(const QJsonArray &frames, int durationFrames) {
    QList<KeyStart> keys;
    double start = 0.0;
    for (const QJsonValue &value : frames) {
        if (start > durationFrames)
            break;
        const QJsonObject frame = value.toObject();
        keys.append({frame, start});
        start += SkeletonJson::frames(frame, key("duration"), 1);
    }
    return keys;
}

template <typename Key>
void setLengths(QList<Key> &keys, int durationFrames) {
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const double end = i + 1 < keys.size() ? keys[i + 1].start : durationFrames;
        keys[i].length = std::max(0.0, end - keys[i].start);
    }
}

using ValueReader = std::array<double, TweenKey::MaxValues> (*)(const QJsonObject &);

QList<TweenKey> tweenTimeline(const QJsonArray &frames, int durationFrames, ValueReader read) {
    QList<TweenKey> keys;
    for (const KeyStart &start : keyStarts(frames, durationFrames)) {
        TweenKey tweenKey;
        tweenKey.start = start.start;
        tweenKey.easing = KeyEasing::fromJson(start.frame);
        tweenKey.clockwise =
            SkeletonJson::integer(start.frame, key("clockwise"),
                                  SkeletonJson::integer(start.frame, key("tweenRotate"), 0));
        tweenKey.values = read(start.frame);
        keys.append(tweenKey);
    }
    setLengths(keys, durationFrames);
    return keys;
}

std::array<double, TweenKey::MaxValues> translateValues(const QJsonObject &frame) {
    return {SkeletonJson::number(frame, key("x"), 0.0), SkeletonJson::number(frame, key("y"), 0.0)};
}

std::array<double, TweenKey::MaxValues> rotateValues(const QJsonObject &frame) {
    return {SkeletonJson::number(frame, key("rotate"), 0.0) * Degree,
            SkeletonJson::number(frame, key("skew"), 0.0) * Degree};
}

std::array<double, TweenKey::MaxValues> scaleValues(const QJsonObject &frame) {
    return {SkeletonJson::number(frame, key("x"), 1.0), SkeletonJson::number(frame, key("y"), 1.0)};
}

std::array<double, TweenKey::MaxValues> legacyTranslate(const QJsonObject &frame) {
    return translateValues(frame.value(key("transform")).toObject());
}

std::array<double, TweenKey::MaxValues> legacyRotate(const QJsonObject &frame) {
    const QJsonObject transform = frame.value(key("transform")).toObject();
    const double skX = SkeletonJson::number(transform, key("skX"), 0.0) * Degree;
    const double skY = SkeletonJson::number(transform, key("skY"), 0.0) * Degree;
    return {skY, skX - skY};
}

std::array<double, TweenKey::MaxValues> legacyScale(const QJsonObject &frame) {
    const QJsonObject transform = frame.value(key("transform")).toObject();
    return {SkeletonJson::number(transform, key("scX"), 1.0),
            SkeletonJson::number(transform, key("scY"), 1.0)};
}

std::array<double, TweenKey::MaxValues> colorValues(const QJsonObject &color) {
    const SlotColorData data = SlotColorData::fromJson(color);
    std::array<double, TweenKey::MaxValues> values{};
    std::copy(data.values.cbegin(), data.values.cend(), values.begin());
    return values;
}

std::array<double, TweenKey::MaxValues> legacyColor(const QJsonObject &frame) {
    return colorValues(frame.value(key("color")).toObject());
}

std::array<double, TweenKey::MaxValues> splitColor(const QJsonObject &frame) {
    const QJsonValue value = frame.value(key("value"));
    return colorValues(value.isObject() ? value.toObject() : frame.value(key("color")).toObject());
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

AnimationData parseAnimation(const QJsonObject &object, const ArmatureData &armature) {
    AnimationData animation;
    animation.name = SkeletonJson::string(object, key("name"));
    animation.frameRate = armature.frameRate;
    animation.durationFrames = std::max(1, SkeletonJson::frames(object, key("duration"), 1));
    animation.playTimes = std::max(0, SkeletonJson::integer(object, key("playTimes"), 1));
    if (animation.durationFrames == 1)
        animation.playTimes = 1;
    animation.fadeInTime = std::max(0.0, SkeletonJson::number(object, key("fadeInTime"), 0.0));
    const int duration = animation.durationFrames;

    for (const KeyStart &start : keyStarts(array(object, "frame"), duration))
        mergeActions(animation.actionKeys, start.start, keyActions(start.frame), {}, {});

    for (const QJsonValue &value : array(object, "bone")) {
        const QJsonObject timeline = value.toObject();
        const QString boneName = SkeletonJson::string(timeline, key("name"));
        const int bone = armature.boneIndex(boneName);
        if (bone < 0) {
            qCWarning(lcEngineSkeleton) << "animation" << animation.name
                                        << "skips the timeline of unknown bone" << boneName;
            continue;
        }
        AnimationData::BoneTimeline boneTimeline{bone, {}, {}, {}};
        const bool split = timeline.contains(key("translateFrame")) ||
                           timeline.contains(key("rotateFrame")) ||
                           timeline.contains(key("scaleFrame"));
        if (split) {
            boneTimeline.translate =
                tweenTimeline(array(timeline, "translateFrame"), duration, translateValues);
            boneTimeline.rotate =
                tweenTimeline(array(timeline, "rotateFrame"), duration, rotateValues);
            boneTimeline.scale =
                tweenTimeline(array(timeline, "scaleFrame"), duration, scaleValues);
        } else {
            const QJsonArray frames = array(timeline, "frame");
            boneTimeline.translate = tweenTimeline(frames, duration, legacyTranslate);
            boneTimeline.rotate = tweenTimeline(frames, duration, legacyRotate);
            boneTimeline.scale = tweenTimeline(frames, duration, legacyScale);
            for (const KeyStart &start : keyStarts(frames, duration))
                mergeActions(animation.actionKeys, start.start, keyActions(start.frame), boneName,
                             {});
        }
        animation.boneTimelines.append(boneTimeline);
    }

    for (const QJsonValue &value : array(object, "slot")) {
        const QJsonObject timeline = value.toObject();
        const QString slotName = SkeletonJson::string(timeline, key("name"));
        const int slot = armature.slotIndex(slotName);
        if (slot < 0) {
            qCWarning(lcEngineSkeleton) << "animation" << animation.name
                                        << "skips the timeline of unknown slot" << slotName;
            continue;
        }
        AnimationData::SlotTimeline slotTimeline{slot, {}, {}};
        const bool split =
            timeline.contains(key("displayFrame")) || timeline.contains(key("colorFrame"));
        if (split) {
            const QJsonArray displayFrames = array(timeline, "displayFrame");
            slotTimeline.display = displayTimeline(displayFrames, duration, "value");
            slotTimeline.color = tweenTimeline(array(timeline, "colorFrame"), duration, splitColor);
            for (const KeyStart &start : keyStarts(displayFrames, duration))
                mergeActions(animation.actionKeys, start.start, keyActions(start.frame), {},
                             slotName);
        } else {
            const QJsonArray frames = array(timeline, "frame");
            slotTimeline.display = displayTimeline(frames, duration, "displayIndex");
            slotTimeline.color = tweenTimeline(frames, duration, legacyColor);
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
            qCWarning(lcEngineSkeleton)
                << "animation" << animation.name << "drops a z-order timeline too large to hold";
            animation.zOrder.clear();
            break;
        }
        animation.zOrder.append({start.start, order});
    }

    std::stable_sort(animation.actionKeys.begin(), animation.actionKeys.end(),
                     [](const auto &a, const auto &b) { return a.start < b.start; });
    return animation;
}

std::optional<DisplayData> parseDisplay(const QJsonValue &value,
                                        const QList<ActionData> &slotActions,
                                        const QString &slotName) {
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
        qCWarning(lcEngineSkeleton)
            << "slot" << slotName << "skips a display of unknown type" << type;
        return std::nullopt;
    }
    display.name = SkeletonJson::string(object, key("name"));
    display.path = SkeletonJson::string(object, key("path"));
    if (display.path.isEmpty())
        display.path = display.name;
    display.transform = TransformData::fromJson(object.value(key("transform")).toObject());
    const QJsonObject pivot = object.value(key("pivot")).toObject();
    display.pivot = QPointF(SkeletonJson::number(pivot, key("x"), 0.5),
                            SkeletonJson::number(pivot, key("y"), 0.5));
    display.actions = parseActionList(object.value(key("actions")), false);
    if (display.type == DisplayData::Type::Mesh) {
        const QJsonArray vertices = array(object, "vertices");
        QPolygonF shape;
        for (qsizetype i = 0; i + 1 < vertices.size(); i += 2)
            shape.append(QPointF(SkeletonJson::number(vertices.at(i), 0.0),
                                 SkeletonJson::number(vertices.at(i + 1), 0.0)));
        display.meshBounds = shape.boundingRect();
    }
    if (display.actions.isEmpty() && display.type == DisplayData::Type::Armature)
        display.actions = slotActions;
    return display;
}

std::optional<Failure> parseBones(const QJsonArray &values, ArmatureData &armature) {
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

void parseSkin(const QJsonArray &skins, ArmatureData &armature,
               const QHash<QString, QList<ActionData>> &slotActions) {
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
            qCWarning(lcEngineSkeleton)
                << "skin skips unknown slot" << slotName << "of" << armature.name;
            continue;
        }
        QList<std::optional<DisplayData>> &displays = armature.slots[slot].displays;
        displays.clear();
        for (const QJsonValue &display : array(entry, "display"))
            displays.append(parseDisplay(display, slotActions.value(slotName), slotName));
    }
}

std::optional<Failure> parseArmature(const QJsonObject &object, int fileFrameRate, bool explicitZ,
                                     ArmatureData &armature) {
    armature.name = SkeletonJson::string(object, key("name"));
    armature.frameRate = frameRateOf(object, fileFrameRate);
    if (auto failure = parseBones(array(object, "bone"), armature))
        return failure;
    QHash<QString, QList<ActionData>> slotActions;
    if (auto failure = parseSlots(array(object, "slot"), explicitZ, armature, slotActions))
        return failure;
    parseSkin(array(object, "skin"), armature, slotActions);
    for (const QJsonValue &value : array(object, "animation")) {
        AnimationData animation = parseAnimation(value.toObject(), armature);
        if (armature.animation(animation.name)) {
            qCWarning(lcEngineSkeleton) << "armature" << armature.name
                                        << "keeps the first animation named" << animation.name;
            continue;
        }
        armature.animations.append(animation);
    }
    armature.defaultActions = parseActionList(object.value(key("defaultActions")), false);
    if (armature.defaultActions.isEmpty())
        armature.defaultActions = parseActionList(object.value(key("actions")), false);
    if (!object.value(key("ik")).toArray().isEmpty())
        qCInfo(lcEngineSkeleton) << "armature" << armature.name
                                 << "has IK constraints, drawn without them";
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
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = u"skeleton JSON is malformed at offset %1: %2"_s.arg(parseError.offset)
                         .arg(parseError.errorString());
        return std::nullopt;
    }
    return parse(document, error);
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
        if (auto failure = parseArmature(value.toObject(), data.frameRate, explicitZ, armature))
            return fail(failure->message);
        if (data.armature(armature.name)) {
            qCWarning(lcEngineSkeleton)
                << "skeleton" << data.name << "keeps the first armature named" << armature.name;
            continue;
        }
        data.armatures.append(armature);
    }
    if (auto failure = checkNesting(data))
        return fail(failure->message);
    return data;
}
