#include "engine/audio/SoundChannel.h"

#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/SoundBuffer.h"

#include <cmath>

SoundChannel::SoundChannel(AudioEngine *engine, std::shared_ptr<SoundBuffer> buffer, double startMs,
                           QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_buffer(std::move(buffer))
    , m_startMs(qMax(0.0, startMs)) {
    m_engine->mixer()->add(this);
    placeCursor();
}

SoundChannel::~SoundChannel() {
    // A channel that outlives its engine has nothing left to leave.
    if (m_engine)
        m_engine->mixer()->remove(this);
}

double SoundChannel::position() const {
    if (!m_playing || !m_engine)
        return m_stoppedMs;
    if (m_cursor < 0)
        return m_startMs;
    return framesToMs(double(heardSourceFrame(m_engine->heardFrames())));
}

void SoundChannel::stop() {
    if (m_playing)
        finishPlaying(position());
}

void SoundChannel::mixInto(float *stereo, qint64 frames, qint64 outputStart) {
    const SoundBuffer &buffer = *m_buffer;
    const qint64 available = buffer.frameCount();
    if (!placeCursor())
        return;
    while (m_stretches.size() > 1 && m_stretches[1].outputStart <= m_engine->heardFrames())
        m_stretches.pop_front();

    const qint64 sourceStart = m_cursor;
    // Sounds are decoded at the mixer's rate, so one source frame makes one output frame.
    const qint64 delivered = qBound<qint64>(0, available - m_cursor, frames);
    for (qint64 i = 0; i < delivered; ++i) {
        for (int c = 0; c < AudioMixer::ChannelCount; ++c)
            stereo[i * AudioMixer::ChannelCount + c] += buffer.sample(m_cursor + i, c);
    }
    m_cursor += delivered;
    if (delivered > 0)
        m_stretches.push_back({outputStart, sourceStart, delivered});
    if (buffer.isFinal() && m_cursor >= available && m_endOutputFrame < 0)
        m_endOutputFrame = outputStart + delivered;
}

bool SoundChannel::placeCursor() {
    if (m_cursor >= 0)
        return true;
    const SoundBuffer &buffer = *m_buffer;
    // The start position becomes a frame once the rate is known, that is with the first frames
    // or with the end of loading.
    if (buffer.frameCount() == 0 && !buffer.isFinal())
        return false;
    m_cursor = qint64(std::llround(m_startMs * buffer.sampleRate() / 1000.0));
    if (buffer.state() == SoundBuffer::State::Complete)
        m_cursor = qMin(m_cursor, buffer.frameCount());
    return true;
}

qint64 SoundChannel::heardSourceFrame(qint64 heardOutputFrame) const {
    const Stretch *heard = nullptr;
    for (const Stretch &stretch : m_stretches) {
        if (stretch.outputStart > heardOutputFrame)
            break;
        heard = &stretch;
    }
    if (!heard)
        return m_stretches.empty() ? m_cursor : m_stretches.front().sourceStart;
    const qint64 played = qMin(heardOutputFrame - heard->outputStart, heard->frames);
    return qMin(heard->sourceStart + played, m_buffer->frameCount());
}

double SoundChannel::framesToMs(double frames) const {
    return frames * 1000.0 / m_buffer->sampleRate();
}

bool SoundChannel::hasBeenHeardToEnd(qint64 heardOutputFrame) const {
    return m_playing && m_endOutputFrame >= 0 && heardOutputFrame >= m_endOutputFrame;
}

void SoundChannel::complete() {
    finishPlaying(m_buffer->state() == SoundBuffer::State::Complete
                      ? framesToMs(double(m_buffer->frameCount()))
                      : position());
    Q_EMIT soundComplete();
}

void SoundChannel::finishPlaying(double positionMs) {
    m_stoppedMs = positionMs;
    m_playing = false;
    m_stretches.clear();
    if (m_engine)
        m_engine->mixer()->remove(this);
}
