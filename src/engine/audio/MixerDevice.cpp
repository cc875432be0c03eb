#include "engine/audio/MixerDevice.h"

#include "engine/audio/AudioMixer.h"

#include <cmath>

namespace {
constexpr qint64 BytesPerFrame = AudioMixer::ChannelCount * qint64(sizeof(qint16));
constexpr qint64 AdvertisedFrames = 4096;
} // namespace

MixerDevice::MixerDevice(AudioMixer *mixer, QObject *parent)
    : QIODevice(parent)
    , m_mixer(mixer) {}

qint64 MixerDevice::bytesAvailable() const {
    return AdvertisedFrames * BytesPerFrame + QIODevice::bytesAvailable();
}

qint64 MixerDevice::readData(char *data, qint64 maxSize) {
    const qint64 frames = maxSize / BytesPerFrame;
    if (frames <= 0)
        return 0;
    m_scratch.resize(size_t(frames * AudioMixer::ChannelCount));
    m_mixer->mix(m_scratch.data(), frames);
    auto *out = reinterpret_cast<qint16 *>(data);
    // The mixer's limiter keeps every sample below full scale.
    for (size_t i = 0; i < m_scratch.size(); ++i)
        out[i] = qint16(std::lrint(m_scratch[i] * 32767.0f));
    return frames * BytesPerFrame;
}

qint64 MixerDevice::writeData(const char *, qint64) {
    return -1;
}
