#include "engine/skeleton/TimelineSampler.h"

void TimelineSampler::seek(const TweenTimeline &timeline, double frame,
                           TweenTimeline::Cursor &cursor) {
    qsizetype index = std::min(qsizetype(cursor.key), timeline.size() - 1);
    if (!(frame >= timeline.key(index).start))
        index = search(frame, timeline.size(),
                       [&](qsizetype i) { return double(timeline.key(i).start); });
    while (frame >= timeline.key(index).next)
        ++index;
    const TweenTimeline::Key &key = timeline.key(index);
    cursor.key = int(index);
    cursor.start = key.start;
    cursor.next = key.next;
    cursor.inverseLength = key.inverseLength;
    cursor.last = key.last;
    cursor.linear = key.easing.isLinear();
    cursor.easing = &key.easing;
    cursor.values = timeline.values(index);
}

void TimelineSampler::accumulateDeform(const AnimationData::DeformTimeline &timeline, double frame,
                                       bool wraps, float weight, float *out, qsizetype *cursor) {
    const QList<AnimationData::DeformKey> &keys = timeline.keys;
    if (keys.isEmpty())
        return;
    const qsizetype index = activeKey(keys, frame, *cursor);
    const AnimationData::DeformKey &key = keys[index];
    const bool last = index + 1 == keys.size();
    const bool tweens =
        keys.size() > 1 && key.easing.tweens() && key.length > 0.0 && (!last || wraps);
    const size_t size = size_t(timeline.size);
    const float *from = timeline.values.data() + size_t(index) * size;
    if (!tweens) {
        for (size_t i = 0; i < size; ++i)
            out[i] += weight * from[i];
        return;
    }
    const float *to = timeline.values.data() + (last ? 0 : size_t(index + 1) * size);
    const auto eased = float(key.easing.apply((frame - key.start) / key.length));
    for (size_t i = 0; i < size; ++i)
        out[i] += weight * (from[i] + (to[i] - from[i]) * eased);
}
