#pragma once

#include <QIODevice>

#include <vector>

class AudioMixer;

// The mixer as a pull source for QAudioSink: 16-bit interleaved stereo, never at its end, so
// the sink keeps running (and the clock keeps going) when nothing plays.
class MixerDevice : public QIODevice {
    Q_OBJECT

public:
    explicit MixerDevice(AudioMixer *mixer, QObject *parent = nullptr);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    AudioMixer *m_mixer;
    std::vector<float> m_scratch;
};
