#pragma once

#include "engine/skeleton/AnimationData.h"
#include "engine/skeleton/TweenTimeline.h"

#include <QList>

#include <algorithm>

// Evaluates timelines at a frame position within one loop of their animation. `cursor`
// remembers the key found last: a playhead moving forward steps at most a key or two, and one
// that went back (a new loop, a seek) searches again.
class TimelineSampler {
public:
    // Writes the timeline's `Width` values at `frame` into `out`. `wraps`: another loop
    // follows, so the last key tweens toward the first.
    template <int Width>
    static void sample(const TweenTimeline &timeline, double frame, bool wraps,
                       TweenTimeline::Cursor &cursor, double *out) {
        Q_ASSERT(timeline.width() == Width && !timeline.isEmpty());
        if (!(frame >= cursor.start && frame < cursor.next))
            seek(timeline, frame, cursor);
        const double *values = cursor.values;
        if (cursor.inverseLength > 0.0 && (!cursor.last || wraps)) {
            const double progress = (frame - cursor.start) * cursor.inverseLength;
            const double eased =
                cursor.linear ? std::clamp(progress, 0.0, 1.0) : cursor.easing->apply(progress);
            for (int i = 0; i < Width; ++i)
                out[i] = values[i] + values[Width + i] * eased;
            return;
        }
        for (int i = 0; i < Width; ++i)
            out[i] = values[i];
    }
    // Adds `weight` × the deform offsets at `frame` to `out` (timeline.size floats), with the
    // wrap rule and easing of tweened keys.
    static void accumulateDeform(const AnimationData::DeformTimeline &timeline, double frame,
                                 bool wraps, float weight, float *out, qsizetype *cursor);

    // Moves the cursor to the key at `frame`.
    static void seek(const TweenTimeline &timeline, double frame, TweenTimeline::Cursor &cursor);
    // Index of the key at `frame` among keys sorted by start.
    template <typename Key>
    static qsizetype activeKey(const QList<Key> &keys, double frame, qsizetype &cursor) {
        qsizetype index = cursor;
        if (index >= keys.size() || frame < keys[index].start)
            index = search(frame, keys.size(), [&](qsizetype i) { return double(keys[i].start); });
        while (index + 1 < keys.size() && keys[index + 1].start <= frame)
            ++index;
        cursor = index;
        return index;
    }

private:
    // Index of the last of `count` starts at or before `frame`, or 0.
    template <typename Start>
    static qsizetype search(double frame, qsizetype count, Start start) {
        qsizetype low = 0;
        qsizetype high = count;
        while (low < high) {
            const qsizetype mid = (low + high) / 2;
            if (start(mid) <= frame)
                low = mid + 1;
            else
                high = mid;
        }
        return std::max<qsizetype>(low - 1, 0);
    }
};
