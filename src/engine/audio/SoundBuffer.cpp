#include "engine/audio/SoundBuffer.h"

void SoundBuffer::begin(int sampleRate, int channelCount, qint64 expectedFrames) {
    m_sampleRate = sampleRate;
    m_channelCount = channelCount;
    m_expectedFrames = expectedFrames;
    // The scan has counted the frames, so the samples never move while channels read them.
    m_samples.reserve(size_t(expectedFrames * channelCount));
    Q_EMIT formatKnown();
}

void SoundBuffer::append(const std::vector<qint16> &interleaved) {
    if (m_state != State::Loading)
        return;
    m_samples.insert(m_samples.end(), interleaved.begin(), interleaved.end());
    Q_EMIT framesAdded();
}

void SoundBuffer::finish() {
    if (m_state != State::Loading)
        return;
    m_state = State::Complete;
    Q_EMIT finished();
}

void SoundBuffer::fail(const QString &reason) {
    if (m_state != State::Loading)
        return;
    m_state = State::Failed;
    Q_EMIT failed(reason);
}
