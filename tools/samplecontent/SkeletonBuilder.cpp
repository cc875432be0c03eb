#include "SkeletonBuilder.h"

#include "SceneArt.h"
#include "SoundMaker.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

constexpr int FrameRate = 24;

struct Bone {
    QString name;
    QString parent;
    QJsonObject transform;
};

struct Slot {
    QString name;
    QString bone;
    // An atlas region name, or the name of a nested armature.
    QString display;
    bool armature = false;
    QJsonObject displayTransform;
};

// One key of a timeline: how long it lasts and what it holds; the last key has duration 0.
struct Key {
    int duration;
    QJsonObject transform;
};

QJsonObject boneTimeline(const QString &bone, const QList<Key> &keys) {
    QJsonArray frames;
    for (const Key &key : keys) {
        QJsonObject frame{{u"duration"_s, key.duration}, {u"transform"_s, key.transform}};
        if (key.duration > 0)
            frame.insert(u"tweenEasing"_s, 0);
        frames.append(frame);
    }
    return QJsonObject{{u"name"_s, bone}, {u"frame"_s, frames}};
}

// An action key: frame events (effect and animation commands) and an optional sound event.
QJsonObject actionKey(int duration, const QStringList &events, const QString &sound = {}) {
    QJsonObject key{{u"duration"_s, duration}};
    if (!events.isEmpty()) {
        QJsonArray list;
        for (const QString &event : events)
            list.append(QJsonObject{{u"name"_s, event}});
        key.insert(u"events"_s, list);
    }
    if (!sound.isEmpty())
        key.insert(u"sound"_s, sound);
    return key;
}

QJsonObject animation(const QString &name, int duration, int playTimes,
                      const QList<QJsonObject> &bones, const QList<QJsonObject> &actions = {}) {
    QJsonObject object{{u"name"_s, name}, {u"duration"_s, duration}, {u"playTimes"_s, playTimes}};
    QJsonArray boneList;
    for (const QJsonObject &bone : bones)
        boneList.append(bone);
    object.insert(u"bone"_s, boneList);
    if (!actions.isEmpty()) {
        QJsonArray frames;
        for (const QJsonObject &action : actions)
            frames.append(action);
        object.insert(u"frame"_s, frames);
    }
    return object;
}

QJsonObject armature(const QString &name, const QList<Bone> &bones, const QList<Slot> &slots,
                     const QList<QJsonObject> &animations, const QString &defaultAnimation) {
    QJsonArray boneList;
    for (const Bone &bone : bones) {
        QJsonObject object{{u"name"_s, bone.name}, {u"transform"_s, bone.transform}};
        if (!bone.parent.isEmpty())
            object.insert(u"parent"_s, bone.parent);
        boneList.append(object);
    }
    QJsonArray slotList;
    QJsonArray skinSlots;
    for (const Slot &slot : slots) {
        slotList.append(QJsonObject{{u"name"_s, slot.name}, {u"parent"_s, slot.bone}});
        QJsonObject display{{u"name"_s, slot.display}};
        if (slot.armature)
            display.insert(u"type"_s, u"armature"_s);
        if (!slot.displayTransform.isEmpty())
            display.insert(u"transform"_s, slot.displayTransform);
        skinSlots.append(QJsonObject{{u"name"_s, slot.name}, {u"display"_s, QJsonArray{display}}});
    }
    QJsonArray animationList;
    for (const QJsonObject &object : animations)
        animationList.append(object);
    return QJsonObject{
        {u"name"_s, name},
        {u"type"_s, u"Armature"_s},
        {u"frameRate"_s, FrameRate},
        {u"bone"_s, boneList},
        {u"slot"_s, slotList},
        {u"skin"_s, QJsonArray{QJsonObject{{u"name"_s, u""_s}, {u"slot"_s, skinSlots}}}},
        {u"animation"_s, animationList},
        {u"defaultActions"_s, QJsonArray{QJsonObject{{u"gotoAndPlay"_s, defaultAnimation}}}}};
}

const QString Boing = SoundMaker::fileName(SoundMaker::Effect::Boing);
const QString Pop = SoundMaker::fileName(SoundMaker::Effect::Pop);
const QString Tweet = SoundMaker::fileName(SoundMaker::Effect::Tweet);
const QString Chime = SoundMaker::fileName(SoundMaker::Effect::Chime);
const QString Giggle = SoundMaker::fileName(SoundMaker::Effect::Giggle);

} // namespace

SkeletonBuilder::SkeletonBuilder(const SampleItem &item, int scale)
    : m_item(item)
    , m_scale(scale) {}

QJsonObject SkeletonBuilder::transform(double x, double y, double rotation, double scaleX,
                                       double scaleY) const {
    QJsonObject object;
    if (x != 0)
        object.insert(u"x"_s, x * m_scale);
    if (y != 0)
        object.insert(u"y"_s, y * m_scale);
    if (rotation != 0) {
        object.insert(u"skX"_s, rotation);
        object.insert(u"skY"_s, rotation);
    }
    if (scaleX != 1)
        object.insert(u"scX"_s, scaleX);
    if (scaleY != 1)
        object.insert(u"scY"_s, scaleY);
    return object;
}

QJsonObject SkeletonBuilder::build() const {
    return QJsonObject{{u"name"_s, QString(u"item"_s + m_item.itemid)},
                       {u"version"_s, u"5.0"_s},
                       {u"frameRate"_s, FrameRate},
                       {u"armature"_s, QJsonArray{scene(), hero(), bird(), sun(), cloud()}}};
}

QJsonObject SkeletonBuilder::scene() const {
    const QJsonObject rest = transform(0, 0);
    const QList<Bone> bones = {{u"root"_s, {}, rest},
                               {u"ground"_s, u"root"_s, transform(0, 255)},
                               {u"sun"_s, u"root"_s, transform(-110, -230)},
                               {u"cloud"_s, u"root"_s, transform(95, -180)},
                               {u"star1"_s, u"root"_s, transform(125, -60, 15)},
                               {u"star2"_s, u"root"_s, transform(-140, -105, -10)},
                               {u"hero"_s, u"root"_s, transform(-20, 172)}};
    // The root's own bone carries the backdrop, which covers the 360 × 640 design area.
    const QList<Slot> slots = {
        {u"backdrop"_s, u"root"_s, u"backdrop"_s, false,
         transform(0, 0, 0, 360 / SceneArt::BackdropSide, 640 / SceneArt::BackdropSide)},
        {u"ground"_s, u"ground"_s, u"ground"_s, false, {}},
        {u"sun"_s, u"sun"_s, u"Sun"_s, true, {}},
        {u"cloud"_s, u"cloud"_s, u"Cloud"_s, true, {}},
        {u"star1"_s, u"star1"_s, u"star"_s, false, {}},
        {u"star2"_s, u"star2"_s, u"star"_s, false, {}},
        {u"hero"_s, u"hero"_s, u"Hero"_s, true, {}}};
    const auto twinkle = [&](const QString &bone) {
        return boneTimeline(bone, {{12, rest}, {12, transform(0, 0, 0, 1.4, 1.4)}, {0, rest}});
    };
    return armature(
        u"scene"_s, bones, slots,
        {animation(u"intro"_s, 72, 1, {twinkle(u"star1"_s), twinkle(u"star2"_s)},
                   {actionKey(24, {m_item.openingEffect}), actionKey(24, {u"play(hero,wave)"_s}),
                    actionKey(12, {}, Chime), actionKey(12, {u"play(cloud,drift)"_s})}),
         animation(u"swipe_up"_s, 24, 1, {twinkle(u"star1"_s)},
                   {actionKey(24, {u"show(bubble, 2)"_s}, Pop)}),
         animation(u"swipe_down"_s, 24, 1, {twinkle(u"star2"_s)},
                   {actionKey(24, {u"show(snow, 3)"_s}, Chime)}),
         animation(u"swipe_left"_s, 24, 1, {twinkle(u"star1"_s), twinkle(u"star2"_s)},
                   {actionKey(24, {u"show(star, 2)"_s}, Pop)}),
         animation(u"swipe_right"_s, 24, 1, {twinkle(u"star1"_s), twinkle(u"star2"_s)},
                   {actionKey(24, {u"show(magic, 2)"_s}, Pop)})},
        u"intro"_s);
}

QJsonObject SkeletonBuilder::hero() const {
    const QJsonObject rest = transform(0, 0);
    const QList<Bone> bones = {{u"root"_s, {}, rest},
                               {u"body"_s, u"root"_s, rest},
                               {u"head"_s, u"body"_s, transform(0, -64)},
                               {u"earL"_s, u"head"_s, transform(-20, -34, -12)},
                               {u"earR"_s, u"head"_s, transform(20, -34, 12)},
                               {u"armL"_s, u"body"_s, transform(-36, -12, 30)},
                               {u"armR"_s, u"body"_s, transform(36, -12, -30)},
                               {u"perch"_s, u"head"_s, transform(30, -48)}};
    const QList<Slot> slots = {{u"armL"_s, u"armL"_s, u"arm"_s, false, transform(0, 10)},
                               {u"armR"_s, u"armR"_s, u"arm"_s, false, transform(0, 10)},
                               {u"body"_s, u"body"_s, u"body"_s, false, {}},
                               {u"earL"_s, u"earL"_s, u"ear"_s, false, transform(0, -20)},
                               {u"earR"_s, u"earR"_s, u"ear"_s, false, transform(0, -20)},
                               {u"head"_s, u"head"_s, u"head"_s, false, {}},
                               {u"bird"_s, u"perch"_s, u"Bird"_s, true, {}}};
    const auto body = [&](QList<Key> keys) { return boneTimeline(u"body"_s, keys); };
    return armature(
        u"Hero"_s, bones, slots,
        {animation(u"idle"_s, 48, 0,
                   {body({{24, rest}, {24, transform(0, 0, 0, 1, 1.04)}, {0, rest}}),
                    boneTimeline(u"head"_s, {{24, transform(0, 0, -4)},
                                             {24, transform(0, 0, 4)},
                                             {0, transform(0, 0, -4)}})}),
         animation(u"wave"_s, 36, 1,
                   {boneTimeline(u"armR"_s, {{9, rest},
                                             {9, transform(0, 0, -100)},
                                             {9, transform(0, 0, -60)},
                                             {9, transform(0, 0, -100)},
                                             {0, rest}})},
                   {actionKey(36, {u"play(bird,sing)"_s})}),
         animation(u"tap"_s, 18, 1, {body({{9, rest}, {9, transform(0, -40)}, {0, rest}})},
                   {actionKey(9, {}, Boing), actionKey(9, {u"show(star, 1)"_s})}),
         animation(
             u"double_tap"_s, 24, 1,
             {body(
                 {{8, rest}, {8, transform(0, -10, 120)}, {8, transform(0, -10, 240)}, {0, rest}})},
             {actionKey(24, {u"show(heart, 2)"_s}, Giggle)}),
         animation(u"long_press"_s, 30, 1,
                   {body({{10, rest}, {20, transform(0, 8, 0, 1.15, 0.8)}, {0, rest}})},
                   {actionKey(30, {u"show(magic, 2)"_s}, Pop)}),
         animation(u"swipe_left"_s, 18, 1,
                   {body({{9, rest}, {9, transform(-30, 0, -10)}, {0, rest}})},
                   {actionKey(18, {}, Pop)}),
         animation(u"swipe_right"_s, 18, 1,
                   {body({{9, rest}, {9, transform(30, 0, 10)}, {0, rest}})},
                   {actionKey(18, {}, Pop)}),
         animation(u"swipe_up"_s, 24, 1, {body({{12, rest}, {12, transform(0, -70)}, {0, rest}})},
                   {actionKey(24, {u"play(bird,fly)"_s}, Boing)}),
         animation(u"swipe_down"_s, 18, 1,
                   {body({{9, rest}, {9, transform(0, 10, 0, 1.05, 0.85)}, {0, rest}}),
                    boneTimeline(u"head"_s, {{9, rest}, {9, transform(0, 8)}, {0, rest}})})},
        u"idle"_s);
}

QJsonObject SkeletonBuilder::bird() const {
    const QJsonObject rest = transform(0, 0);
    const QList<Bone> bones = {{u"root"_s, {}, rest},
                               {u"body"_s, u"root"_s, rest},
                               {u"wing"_s, u"body"_s, transform(-8, 2)}};
    const QList<Slot> slots = {{u"body"_s, u"body"_s, u"bird"_s, false, {}},
                               {u"wing"_s, u"wing"_s, u"wing"_s, false, {}}};
    const QJsonObject flap = boneTimeline(
        u"wing"_s,
        {{3, transform(0, 0, -25)}, {3, transform(0, 0, 20)}, {0, transform(0, 0, -25)}});
    const auto flapping = [&](int beats) {
        QList<Key> keys;
        for (int i = 0; i < beats; ++i) {
            keys.append({3, transform(0, 0, -25)});
            keys.append({3, transform(0, 0, 20)});
        }
        keys.append({0, transform(0, 0, -25)});
        return boneTimeline(u"wing"_s, keys);
    };
    const auto body = [&](QList<Key> keys) { return boneTimeline(u"body"_s, keys); };
    return armature(
        u"Bird"_s, bones, slots,
        {animation(u"idle"_s, 6, 0, {flap}),
         animation(u"tap"_s, 24, 1,
                   {body({{12, rest}, {12, transform(0, -20)}, {0, rest}}), flapping(4)},
                   {actionKey(12, {}, Tweet), actionKey(12, {u"play(sun,tap)"_s})}),
         animation(u"fly"_s, 36, 1,
                   {body({{18, rest}, {18, transform(50, -70, -15)}, {0, rest}}), flapping(6)},
                   {actionKey(36, {}, Tweet)}),
         animation(u"sing"_s, 24, 1,
                   {body({{12, rest}, {12, transform(0, 0, 0, 1.2, 1.2)}, {0, rest}})},
                   {actionKey(24, {u"show(fun, 1)"_s}, Tweet)})},
        u"idle"_s);
}

QJsonObject SkeletonBuilder::sun() const {
    const QJsonObject rest = transform(0, 0);
    const QList<Bone> bones = {{u"root"_s, {}, rest}, {u"face"_s, u"root"_s, rest}};
    const QList<Slot> slots = {{u"face"_s, u"face"_s, u"sun"_s, false, {}}};
    const QJsonObject turning =
        m_item.night
            ? boneTimeline(u"face"_s, {{48, transform(0, 0, -10)},
                                       {48, transform(0, 0, 10)},
                                       {0, transform(0, 0, -10)}})
            : boneTimeline(
                  u"face"_s,
                  {{32, rest}, {32, transform(0, 0, 120)}, {32, transform(0, 0, 240)}, {0, rest}});
    return armature(
        u"Sun"_s, bones, slots,
        {animation(u"idle"_s, 96, 0, {turning}),
         animation(
             u"tap"_s, 18, 1,
             {boneTimeline(u"face"_s, {{9, rest}, {9, transform(0, 0, 0, 1.3, 1.3)}, {0, rest}})},
             {actionKey(18, {u"show(glare, 2)"_s}, Chime)}),
         animation(u"long_press"_s, 30, 1,
                   {boneTimeline(u"face"_s,
                                 {{15, rest}, {15, transform(0, 0, 0, 1.15, 1.15)}, {0, rest}})},
                   {actionKey(30, {u"show(glow, 3)"_s})})},
        u"idle"_s);
}

QJsonObject SkeletonBuilder::cloud() const {
    const QJsonObject rest = transform(0, 0);
    const QList<Bone> bones = {{u"root"_s, {}, rest}, {u"puff"_s, u"root"_s, rest}};
    const QList<Slot> slots = {{u"puff"_s, u"puff"_s, u"cloud"_s, false, {}}};
    const auto puff = [&](QList<Key> keys) { return boneTimeline(u"puff"_s, keys); };
    return armature(
        u"Cloud"_s, bones, slots,
        {animation(u"idle"_s, 72, 0,
                   {puff({{36, transform(-8, 0)}, {36, transform(8, 0)}, {0, transform(-8, 0)}})}),
         animation(u"drift"_s, 48, 1, {puff({{24, rest}, {24, transform(-40, 6)}, {0, rest}})}),
         animation(
             u"tap"_s, 24, 1,
             {puff({{6, rest}, {6, transform(-6, 0)}, {6, transform(6, 0)}, {6, rest}, {0, rest}})},
             {actionKey(24, {u"show(rain, 3)"_s})}),
         animation(u"double_tap"_s, 24, 1,
                   {puff({{12, rest}, {12, transform(0, 0, 0, 1.2, 1.2)}, {0, rest}})},
                   {actionKey(12, {u"show(snow, 3)"_s}), actionKey(12, {u"play(sun,tap)"_s})}),
         animation(u"swipe_left"_s, 24, 1,
                   {puff({{12, rest}, {12, transform(-50, 0)}, {0, rest}})}),
         animation(u"swipe_right"_s, 24, 1,
                   {puff({{12, rest}, {12, transform(50, 0)}, {0, rest}})})},
        u"idle"_s);
}
