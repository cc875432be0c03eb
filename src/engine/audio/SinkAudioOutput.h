#pragma once

#include "engine/audio/AudioOutput.h"

#include <QString>

#include <memory>

class MixerDevice;
class QAudioSink;

// The default sound device through QAudioSink, pulling 16-bit stereo from the mixer. The
// buffer is short enough for a tap's sound to follow the tap at once (see BufferMs).
class SinkAudioOutput : public AudioOutput {
    Q_OBJECT

public:
    // The latency asked of the sound server, stream buffer and device together: the delay
    // between a sound starting in the mixer and being heard. PulseAudio grants about three
    // quarters of it as the stream's buffer; QAudioSink refills in 20 ms periods and stalls
    // for good below two of them, and underruns become frequent below 80 ms.
    static constexpr qint64 BufferMs = 80;

    explicit SinkAudioOutput(QObject *parent = nullptr);
    ~SinkAudioOutput() override;

    // Whether the system reports a default output device at all.
    static bool deviceExists();

    bool start(AudioMixer *mixer) override;
    // Why the last start() failed; empty after one that succeeded.
    const QString &failure() const { return m_failure; }
    void stop() override;
    qint64 pendingFrames() const override;
    bool isDevice() const override { return true; }

private:
    void onStateChanged();

    std::unique_ptr<QAudioSink> m_sink;
    std::unique_ptr<MixerDevice> m_device;
    QString m_failure;
};
