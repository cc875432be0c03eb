#include "engine/skeleton/TimelineSampler.h"

bool TimelineSampler::sample(const QList<TweenKey> &keys, double frame, bool wraps, int count,
                             double *out, qsizetype *cursor) {
    if (keys.isEmpty())
        return false;
    if (keys.size() == 1) {
        for (int i = 0; i < count; ++i)
            out[i] = keys.first().values[size_t(i)];
        return true;
    }
    const qsizetype index = activeKey(keys, frame, cursor);
    const TweenKey &key = keys[index];
    const bool last = index + 1 == keys.size();
    const bool tweens = key.easing.tweens() && key.length > 0.0 && (!last || wraps);
    if (!tweens) {
        for (int i = 0; i < count; ++i)
            out[i] = key.values[size_t(i)];
        return true;
    }
    const double eased = key.easing.apply((frame - key.start) / key.length);
    for (int i = 0; i < count; ++i)
        out[i] = key.values[size_t(i)] + key.toNext[size_t(i)] * eased;
    return true;
}

void TimelineSampler::accumulateDeform(const AnimationData::DeformTimeline &timeline, double frame,
                                       bool wraps, float weight, float *out, qsizetype *cursor) {
    const QList<AnimationData::DeformKey> &keys = timeline.keys;
    if (keys.isEmpty())
        return;
    const qsizetype index = activeKey(keys, frame, cursor);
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
