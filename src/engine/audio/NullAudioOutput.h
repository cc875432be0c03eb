#pragma once

#include "engine/audio/AudioOutput.h"

#include <QElapsedTimer>
#include <QTimer>

#include <vector>

// An output without a device: it consumes mixed frames as its clock advances and discards
// them. The clock is either advanced by hand (tests) or follows real time (`--audio null`, or a
// machine without a sound device).
class NullAudioOutput : public AudioOutput {
    Q_OBJECT

public:
    enum class Clock { Manual, RealTime };

    explicit NullAudioOutput(Clock clock = Clock::Manual, QObject *parent = nullptr);

    bool start(AudioMixer *mixer) override;
    void stop() override;
    qint64 pendingFrames() const override { return 0; }
    bool isDevice() const override { return false; }

    // Plays `milliseconds` of the mix; fractions of a frame carry over to the next call.
    void advance(double milliseconds);
    void advanceFrames(qint64 frames);

private:
    void onTick();

    Clock m_clock;
    AudioMixer *m_mixer = nullptr;
    QTimer m_timer;
    QElapsedTimer m_elapsed;
    qint64 m_elapsedConsumedMs = 0;
    double m_carry = 0.0;
    std::vector<float> m_scratch;
};
