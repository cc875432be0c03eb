#pragma once

#include "engine/skeleton/ActionData.h"
#include "engine/skeleton/TweenKey.h"

#include <QList>
#include <QString>

struct AnimationData {
    // Offsets from the setup pose: translation and rotation/skew add, scale multiplies.
    struct BoneTimeline {
        int bone = 0;
        QList<TweenKey> translate;
        QList<TweenKey> rotate;
        QList<TweenKey> scale;
    };
    struct DisplayKey {
        double start = 0.0;
        int displayIndex = 0;
    };
    struct SlotTimeline {
        int slot = 0;
        QList<DisplayKey> display;
        QList<TweenKey> color;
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
    QList<BoneTimeline> boneTimelines;
    QList<SlotTimeline> slotTimelines;
    QList<ZOrderKey> zOrder;
    // Sorted by start; the animation's own frames merged with the actions of bone and slot keys.
    QList<ActionKey> actionKeys;

    double durationSeconds() const { return double(durationFrames) / frameRate; }
};
