#pragma once

#include <QtGlobal>

// The particle systems' source of variance: xoshiro128+, a few cycles per number and no lock.
// Not for anything that must be unpredictable.
class ParticleRandom {
public:
    explicit ParticleRandom(quint64 seed) {
        // Spread the seed over the whole state (splitmix64), which must not be all zeros.
        for (int i = 0; i < 4; i += 2) {
            seed += 0x9e3779b97f4a7c15ULL;
            quint64 z = seed;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
            z ^= z >> 31;
            m_state[i] = quint32(z);
            m_state[i + 1] = quint32(z >> 32) | 1u;
        }
    }

    // Uniform in [0, 1).
    float next() {
        const quint32 result = m_state[0] + m_state[3];
        const quint32 shifted = m_state[1] << 9;
        m_state[2] ^= m_state[0];
        m_state[3] ^= m_state[1];
        m_state[1] ^= m_state[2];
        m_state[0] ^= m_state[3];
        m_state[2] ^= shifted;
        m_state[3] = (m_state[3] << 11) | (m_state[3] >> 21);
        // The upper 24 bits are the well-mixed ones and fill a float's mantissa exactly.
        return float(result >> 8) * (1.0f / 16777216.0f);
    }

private:
    quint32 m_state[4];
};
