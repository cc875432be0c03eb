#pragma once

#include "engine/audio/Limiter.h"

#include <QObject>

#include <vector>

class SoundChannel;

// Adds the playing channels into one stereo float stream at a fixed rate, applies the global
// volume and limits the peaks below full scale. Outputs pull from it; it runs on the event
// thread like everything else.
class AudioMixer : public QObject {
    Q_OBJECT

public:
    static constexpr int SampleRate = 44100;
    static constexpr int ChannelCount = 2;

    explicit AudioMixer(QObject *parent = nullptr);

    // Writes `frames` interleaved stereo frames and advances the mixed-frame count.
    void mix(float *stereo, qint64 frames);
    qint64 mixedFrames() const { return m_mixedFrames; }

    float volume() const { return m_volume; }
    void setVolume(float volume) { m_volume = volume; }

    void add(SoundChannel *channel);
    void remove(SoundChannel *channel);
    const std::vector<SoundChannel *> &channels() const { return m_channels; }

Q_SIGNALS:
    // After every mix, outside the loop over the channels.
    void mixed();

private:
    std::vector<SoundChannel *> m_channels;
    Limiter m_limiter;
    qint64 m_mixedFrames = 0;
    float m_volume = 1.0f;
};
