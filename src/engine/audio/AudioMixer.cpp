#include "engine/audio/AudioMixer.h"

#include "engine/audio/SoundChannel.h"

#include <algorithm>

AudioMixer::AudioMixer(QObject *parent)
    : QObject(parent)
    , m_limiter(SampleRate) {}

void AudioMixer::mix(float *stereo, qint64 frames) {
    std::fill(stereo, stereo + frames * ChannelCount, 0.0f);
    for (SoundChannel *channel : m_channels)
        channel->mixInto(stereo, frames, m_mixedFrames);
    for (qint64 i = 0; i < frames * ChannelCount; ++i)
        stereo[i] *= m_volume;
    m_limiter.process(stereo, frames);
    m_mixedFrames += frames;
    Q_EMIT mixed();
}

void AudioMixer::add(SoundChannel *channel) {
    if (std::find(m_channels.begin(), m_channels.end(), channel) == m_channels.end())
        m_channels.push_back(channel);
}

void AudioMixer::remove(SoundChannel *channel) {
    m_channels.erase(std::remove(m_channels.begin(), m_channels.end(), channel), m_channels.end());
}
