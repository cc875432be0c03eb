#pragma once

#include "engine/skeleton/ActionData.h"
#include "engine/skeleton/KeyEasing.h"
#include "engine/skeleton/TweenTimeline.h"

#include <QList>
#include <QString>

#include <vector>

struct AnimationData {
    // A timeline's own time: the animation's, times `speed` (1 / the data's timeline `scale`),
    // shifted by `offset` times the animation's length.
    struct TimelineClock {
        double speed = 1.0;
        double offset = 0.0;

        bool isIdentity() const { return speed == 1.0 && offset == 0.0; }
    };
    // Offsets from the setup pose: translation and rotation/skew add, scale multiplies.
    struct BoneTimeline {
        int bone = 0;
        // Two values each: x and y, rotation and skew, scaleX and scaleY.
        TweenTimeline translate;
        TweenTimeline rotate;
        TweenTimeline scale;
        TimelineClock clock;
    };
    struct DisplayKey {
        double start = 0.0;
        int displayIndex = 0;
    };
    struct SlotTimeline {
        int slot = 0;
        // Keys that all show one display are kept as that one key.
        QList<DisplayKey> display;
        // SlotColorData::ChannelCount values.
        TweenTimeline color;
        TimelineClock clock;
    };
    // Vertex offsets of one mesh display, in the mesh's deform layout (MeshData::deformSize).
    struct DeformKey {
        double start = 0.0;
        double length = 0.0;
        KeyEasing easing;
    };
    struct DeformTimeline {
        int slot = 0;
        // Index into the slot's display list.
        int display = 0;
        int size = 0;
        QList<DeformKey> keys;
        // keys.size() × size floats, key after key.
        std::vector<float> values;
        TimelineClock clock;
    };
    // values[0] = weight (tweened), values[1] = bendPositive as 0 or 1 (stepped).
    struct IkTimeline {
        int constraint = 0;
        TweenTimeline keys;
        TimelineClock clock;
    };
    struct ZOrderKey {
        double start = 0.0;
        // The slot indices from bottom to top; empty = setup order.
        QList<int> drawOrder;
    };
    // Actions and events starting on one frame, in listed order.
    struct ActionKey {
        double start = 0.0;
        QList<ActionData> actions;
    };

    QString name;
    int frameRate = 24;
    int durationFrames = 1;
    // 0 = loop forever.
    int playTimes = 1;
    double fadeInTime = 0.0;
    // Playback speed, 1 / the data's `scale`.
    double timeScale = 1.0;
    QList<BoneTimeline> boneTimelines;
    QList<SlotTimeline> slotTimelines;
    QList<DeformTimeline> deformTimelines;
    QList<IkTimeline> ikTimelines;
    QList<ZOrderKey> zOrder;
    // Sorted by start; the animation's own frames merged with the actions of bone and slot keys.
    QList<ActionKey> actionKeys;

    double durationSeconds() const { return double(durationFrames) / frameRate; }
};
