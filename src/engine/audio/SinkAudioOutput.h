#pragma once

#include "engine/audio/AudioOutput.h"

#include <memory>

class MixerDevice;
class QAudioSink;

// The default sound device through QAudioSink, pulling 16-bit stereo from the mixer.
class SinkAudioOutput : public AudioOutput {
    Q_OBJECT

public:
    explicit SinkAudioOutput(QObject *parent = nullptr);
    ~SinkAudioOutput() override;

    // Whether the system reports a default output device at all.
    static bool deviceExists();

    bool start(AudioMixer *mixer) override;
    void stop() override;
    qint64 pendingFrames() const override;
    bool isDevice() const override { return true; }

private:
    std::unique_ptr<QAudioSink> m_sink;
    std::unique_ptr<MixerDevice> m_device;
};
