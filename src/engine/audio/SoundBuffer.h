#pragma once

#include <QObject>
#include <QString>

#include <vector>

// The decoded samples of one sound: 16-bit PCM at the mixer's rate and the file's channel count,
// filled progressively on the event thread as the decoder's blocks arrive. Shared by the sound and
// its channels, so a channel keeps playing when its Sound object is gone.
class SoundBuffer : public QObject {
    Q_OBJECT

public:
    enum class State { Loading, Complete, Failed };

    int sampleRate() const { return m_sampleRate; }
    int channelCount() const { return m_channelCount; }
    State state() const { return m_state; }
    // Whether no more frames will arrive.
    bool isFinal() const { return m_state != State::Loading; }
    qint64 frameCount() const { return qint64(m_samples.size()) / qMax(1, m_channelCount); }
    // The length the file's frame scan announced, exact for complete files.
    qint64 expectedFrameCount() const { return m_expectedFrames; }
    // One channel of one frame as a float in [-1, 1]; mono is read for both channels.
    float sample(qint64 frame, int channel) const {
        const int c = m_channelCount == 1 ? 0 : channel;
        return float(m_samples[size_t(frame * m_channelCount + c)]) * (1.0f / 32768.0f);
    }

    void begin(int sampleRate, int channelCount, qint64 expectedFrames);
    void append(const std::vector<qint16> &interleaved);
    void finish();
    void fail(const QString &reason);

Q_SIGNALS:
    void formatKnown();
    void framesAdded();
    void finished();
    void failed(const QString &reason);

private:
    std::vector<qint16> m_samples;
    int m_sampleRate = 44100;
    int m_channelCount = 1;
    qint64 m_expectedFrames = 0;
    State m_state = State::Loading;
};
