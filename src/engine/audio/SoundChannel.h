#pragma once

#include <QObject>
#include <QPointer>

#include <deque>
#include <memory>

class AudioEngine;
class SoundBuffer;

// One playback of a sound, from a start position to the end or to stop(). Its position is
// what the listener has heard, and it keeps its last value once the channel has stopped or
// completed. A channel belongs to the Sound that played it.
class SoundChannel : public QObject {
    Q_OBJECT
    Q_PROPERTY(double position READ position)
    Q_PROPERTY(bool playing READ isPlaying)

public:
    ~SoundChannel() override;

    // Milliseconds into the sound.
    double position() const;
    bool isPlaying() const { return m_playing; }
    void stop();

Q_SIGNALS:
    // The channel played to the end of its sound (not after stop()).
    void soundComplete();

private:
    friend class AudioEngine;
    friend class AudioMixer;
    friend class Sound;

    // What one mix call took from the sound: output frames from `outputStart`, read from
    // source frame `sourceStart` onwards.
    struct Stretch {
        qint64 outputStart;
        qint64 sourceStart;
        qint64 frames;
    };

    SoundChannel(AudioEngine *engine, std::shared_ptr<SoundBuffer> buffer, double startMs,
                 QObject *parent);

    // Turns the start position into a source frame; false while the rate is still unknown.
    bool placeCursor();
    void mixInto(float *stereo, qint64 frames, qint64 outputStart);
    qint64 heardSourceFrame(qint64 heardOutputFrame) const;
    double framesToMs(double frames) const;
    // True when every frame of the sound has been mixed and heard.
    bool hasBeenHeardToEnd(qint64 heardOutputFrame) const;
    void complete();
    void finishPlaying(double positionMs);

    QPointer<AudioEngine> m_engine;
    std::shared_ptr<SoundBuffer> m_buffer;
    double m_startMs;
    // Source frame of the next mixed frame; negative until the sound's format is known.
    qint64 m_cursor = -1;
    std::deque<Stretch> m_stretches;
    qint64 m_endOutputFrame = -1;
    double m_stoppedMs = 0.0;
    bool m_playing = true;
};
