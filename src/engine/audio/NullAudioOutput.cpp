#include "engine/audio/NullAudioOutput.h"

#include "engine/audio/AudioMixer.h"

#include <cmath>

namespace {
constexpr qint64 ChunkFrames = 1024;
constexpr int TickMs = 10;
} // namespace

NullAudioOutput::NullAudioOutput(Clock clock, QObject *parent)
    : AudioOutput(parent)
    , m_clock(clock) {
    m_timer.setInterval(TickMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &NullAudioOutput::onTick);
}

bool NullAudioOutput::start(AudioMixer *mixer) {
    m_mixer = mixer;
    if (m_clock == Clock::RealTime) {
        m_elapsed.start();
        m_elapsedConsumedMs = 0;
        m_timer.start();
    }
    return true;
}

void NullAudioOutput::stop() {
    m_timer.stop();
    m_mixer = nullptr;
}

void NullAudioOutput::advance(double milliseconds) {
    m_carry += milliseconds * AudioMixer::SampleRate / 1000.0;
    const double whole = std::floor(m_carry);
    m_carry -= whole;
    advanceFrames(qint64(whole));
}

void NullAudioOutput::advanceFrames(qint64 frames) {
    if (!m_mixer)
        return;
    m_scratch.resize(size_t(ChunkFrames * AudioMixer::ChannelCount));
    while (frames > 0 && m_mixer) {
        const qint64 chunk = qMin(frames, ChunkFrames);
        m_mixer->mix(m_scratch.data(), chunk);
        frames -= chunk;
    }
}

void NullAudioOutput::onTick() {
    const qint64 now = m_elapsed.elapsed();
    advance(double(now - m_elapsedConsumedMs));
    m_elapsedConsumedMs = now;
}
