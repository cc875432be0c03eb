#include "engine/skeleton/TweenTimeline.h"

#include "engine/skeleton/TransformData.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

TweenTimeline::TweenTimeline(const std::vector<Source> &keys, int width, int durationFrames,
                             bool shortWrap)
    : m_width(std::clamp(width, 0, MaxWidth)) {
    if (keys.empty())
        return;
    const bool constant = std::all_of(keys.cbegin(), keys.cend(), [&](const Source &k) {
        return k.values == keys.front().values && std::abs(k.clockwise) <= 1;
    });
    const size_t count = constant ? 1 : keys.size();
    m_keys.reserve(count);
    m_values.reserve(count * size_t(2 * m_width));
    for (size_t i = 0; i < count; ++i) {
        const Source &source = keys[i];
        const bool last = i + 1 == count;
        const Source &next = last ? keys.front() : keys[i + 1];
        const double end = last ? double(durationFrames) : next.start;
        Key key;
        key.start = float(source.start);
        key.next = last ? std::numeric_limits<float>::infinity() : float(next.start);
        const double length = end - source.start;
        key.inverseLength = source.easing.tweens() && length > 0.0 ? 1.0 / length : 0.0;
        key.last = last;
        key.easing = source.easing;
        m_keys.push_back(key);
        for (int v = 0; v < m_width; ++v)
            m_values.push_back(source.values[size_t(v)]);
        for (int v = 0; v < m_width; ++v) {
            const double change = next.values[size_t(v)] - source.values[size_t(v)];
            m_values.push_back(v == 0 && last && shortWrap ? TransformData::normalizeAngle(change)
                                                           : change);
        }
    }
}
