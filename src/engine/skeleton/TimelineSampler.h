#pragma once

#include "engine/skeleton/AnimationData.h"
#include "engine/skeleton/TweenKey.h"

#include <QList>

// Evaluates a tweened timeline at a frame position within one loop of its animation.
class TimelineSampler {
public:
    // Writes `count` values into `out`. `wraps`: another loop follows, so the last key tweens
    // toward the first. `angular`: the values are angles, tweened the shortest way unless the
    // key asks for a direction. Returns false for an empty timeline (out untouched).
    static bool sample(const QList<TweenKey> &keys, double frame, bool wraps, int count,
                       bool angular, double *out);
    // Adds `weight` × the deform offsets at `frame` to `out` (timeline.size floats), with the
    // wrap rule and easing of tweened keys.
    static void accumulateDeform(const AnimationData::DeformTimeline &timeline, double frame,
                                 bool wraps, float weight, float *out);
    // Index of the last key starting at or before `frame`, for keys sorted by start.
    template <typename Key>
    static qsizetype activeKey(const QList<Key> &keys, double frame) {
        qsizetype low = 0;
        qsizetype high = keys.size();
        while (low < high) {
            const qsizetype mid = (low + high) / 2;
            if (keys[mid].start <= frame)
                low = mid + 1;
            else
                high = mid;
        }
        return low > 0 ? low - 1 : 0;
    }
    // The angle to travel from one key's value to the next's.
    static double angleDelta(double from, double to, int clockwise);
};
