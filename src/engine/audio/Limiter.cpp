#include "engine/audio/Limiter.h"

#include <algorithm>
#include <cmath>

Limiter::Limiter(int sampleRate)
    : m_release(float(1.0 - std::exp(-1000.0 / (ReleaseMs * sampleRate)))) {}

void Limiter::process(float *stereo, qint64 frames) {
    for (qint64 i = 0; i < frames; ++i) {
        float &left = stereo[2 * i];
        float &right = stereo[2 * i + 1];
        const float peak = std::max(std::abs(left), std::abs(right));
        const float allowed = peak > Ceiling ? Ceiling / peak : 1.0f;
        // Instant attack: no look-ahead, so the frame that would pass the ceiling is the one
        // turned down.
        m_gain = std::min(allowed, m_gain + (1.0f - m_gain) * m_release);
        left *= m_gain;
        right *= m_gain;
    }
}
