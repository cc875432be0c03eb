#pragma once

#include "engine/skeleton/AnimationData.h"
#include "engine/skeleton/TweenKey.h"

#include <QList>

// Evaluates a tweened timeline at a frame position within one loop of its animation.
class TimelineSampler {
public:
    // Writes `count` values into `out`. `wraps`: another loop follows, so the last key tweens
    // toward the first. Returns false for an empty timeline (out untouched). `cursor`, if
    // given, remembers the key between calls (see activeKey).
    static bool sample(const QList<TweenKey> &keys, double frame, bool wraps, int count,
                       double *out, qsizetype *cursor = nullptr);
    // Adds `weight` × the deform offsets at `frame` to `out` (timeline.size floats), with the
    // wrap rule and easing of tweened keys.
    static void accumulateDeform(const AnimationData::DeformTimeline &timeline, double frame,
                                 bool wraps, float weight, float *out, qsizetype *cursor = nullptr);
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
    // The same, starting from the key found last time: a playhead moving forward steps at most
    // a key or two, and one that went back (a new loop, a seek) starts again from the first.
    template <typename Key>
    static qsizetype activeKey(const QList<Key> &keys, double frame, qsizetype *cursor) {
        if (!cursor)
            return activeKey(keys, frame);
        qsizetype index = *cursor < keys.size() && keys[*cursor].start <= frame ? *cursor : 0;
        while (index + 1 < keys.size() && keys[index + 1].start <= frame)
            ++index;
        *cursor = index;
        return index;
    }
};
