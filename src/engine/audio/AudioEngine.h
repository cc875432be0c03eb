#pragma once

#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <memory>

class AudioMixer;
class AudioOutput;
class Sound;
class SoundBuffer;

// The application's audio: one mixer, one output, the global volume and the global stop.
// Sounds decode on the engine's worker threads and hand their frames to the event thread.
// While the default device is wanted but missing (no sound server, or it went away during
// playback) the mix runs silently on a real-time clock, and the device is tried again every
// few seconds and whenever a sound starts.
class AudioEngine : public QObject {
    Q_OBJECT
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged)

public:
    // How often a missing device is tried again.
    static constexpr int DeviceRetryMs = 2000;

    // `output` nullptr: the default device, or a real-time null output while there is none.
    explicit AudioEngine(std::unique_ptr<AudioOutput> output = nullptr, QObject *parent = nullptr);
    ~AudioEngine() override;

    // The process-wide engine, created on first use and destroyed with the application object.
    static AudioEngine *instance();
    // Whether instance() starts with a real-time null output instead of opening the device
    // (`--audio null`); switches an existing instance too.
    static void setNullOutputRequested(bool requested);

    // true: a real-time null output, whether a device exists or not; false: the default device.
    void setNullOutput(bool null);
    // Opens the default device now if it is wanted and missing; a sound about to start calls it.
    void ensureDevice();
    void setOutput(std::unique_ptr<AudioOutput> output);
    AudioOutput *output() const { return m_output.get(); }
    // False while the sound goes nowhere (null output), so that a screen can say so.
    bool playsOnDevice() const;
    AudioMixer *mixer() const { return m_mixer.get(); }

    // 0 silences every sound without stopping it; 1 is full level.
    double volume() const;
    void setVolume(double volume);

    // Stops every playing channel; each keeps its position.
    void stopAll();
    // Loads `url` and plays it once from the start; the sound is released when it ends, fails
    // or is stopped.
    void playOnce(const QUrl &url);

    // The number of mixed frames that the listener has heard.
    qint64 heardFrames() const;

    void decode(const QString &path, const std::shared_ptr<SoundBuffer> &buffer,
                const std::shared_ptr<std::atomic_bool> &cancelled);

Q_SIGNALS:
    void volumeChanged();

private:
    void completeHeardChannels();
    void install(std::unique_ptr<AudioOutput> output);
    // A real-time null output in place of the device.
    void runSilently();
    bool openDevice();
    void onOutputLost();

    std::unique_ptr<AudioMixer> m_mixer;
    std::unique_ptr<AudioOutput> m_output;
    QThreadPool m_decoders;
    // Whether the default device is wanted; it may be missing while the retry timer runs.
    bool m_wantsDevice = false;
    QTimer m_deviceRetry;
    // Why the device last failed to open, as last logged.
    QString m_deviceFailure;
    // Sounds started by playOnce(), until they end.
    QList<Sound *> m_onceSounds;
};
