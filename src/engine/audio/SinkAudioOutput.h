#pragma once

#include "engine/audio/AudioOutput.h"

#include <memory>

class MixerDevice;
class QAudioSink;

// The default sound device through QAudioSink, pulling 16-bit stereo from the mixer. The
// buffer is short enough for a tap's sound to follow the tap at once (see BufferMs).
class SinkAudioOutput : public AudioOutput {
    Q_OBJECT

public:
    // The sink's buffer: what the sound server holds ahead of the listener, and so the delay
    // between a sound starting in the mixer and being heard.
    static constexpr qint64 BufferMs = 50;

    explicit SinkAudioOutput(QObject *parent = nullptr);
    ~SinkAudioOutput() override;

    // Whether the system reports a default output device at all.
    static bool deviceExists();

    bool start(AudioMixer *mixer) override;
    void stop() override;
    qint64 pendingFrames() const override;
    bool isDevice() const override { return true; }

private:
    void onStateChanged();

    std::unique_ptr<QAudioSink> m_sink;
    std::unique_ptr<MixerDevice> m_device;
};
