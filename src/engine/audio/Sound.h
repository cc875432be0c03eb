#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <atomic>
#include <memory>

class AudioEngine;
class SoundBuffer;
class SoundChannel;

// An MP3 sound loaded from a file URL. Decoding runs on a worker thread and the sound plays
// while it loads: a channel started early waits for the frames it needs. `length` is 0 until
// the file has been scanned, then exact; it falls back to 0 when the file turns out to be
// broken, and loadComplete() never comes in that case.
class Sound : public QObject {
    Q_OBJECT
    Q_PROPERTY(double length READ length NOTIFY lengthChanged)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadComplete)

public:
    // `engine` nullptr: the application's engine.
    explicit Sound(AudioEngine *engine = nullptr, QObject *parent = nullptr);
    ~Sound() override;

    // Starts loading; a sound loads one file once.
    void load(const QUrl &url);
    QUrl url() const { return m_url; }

    // Milliseconds.
    double length() const;
    bool isLoaded() const;
    bool hasFailed() const;

    // A new channel playing from `startMs`, owned by this sound.
    SoundChannel *play(double startMs = 0.0);

Q_SIGNALS:
    void lengthChanged();
    void loadComplete();
    void loadFailed(const QString &reason);

private:
    AudioEngine *m_engine;
    std::shared_ptr<SoundBuffer> m_buffer;
    std::shared_ptr<std::atomic_bool> m_cancelled;
    QUrl m_url;
};
