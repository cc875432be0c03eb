#pragma once

#include <QtGlobal>

// A peak limiter for the interleaved stereo mix: where the louder channel of a frame would pass
// the ceiling, both channels are turned down at once to meet it exactly, and the gain recovers
// smoothly afterwards. Below the ceiling the signal passes unchanged once the gain has recovered,
// so a narration mixed with effects never clips and quiet passages keep their level.
class Limiter {
public:
    // Just below full scale, so that the 16-bit output never reaches its extreme values.
    static constexpr float Ceiling = 0.891f; // -1 dBFS
    // Time for the gain to recover by 63 % of its reduction.
    static constexpr double ReleaseMs = 80.0;

    explicit Limiter(int sampleRate);

    void process(float *stereo, qint64 frames);
    float gain() const { return m_gain; }

private:
    float m_release;
    float m_gain = 1.0f;
};
