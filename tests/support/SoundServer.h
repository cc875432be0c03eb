#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A private PulseAudio for one test program, configured by scripts/sound-server.pa: its own
// runtime folder, a null sink as the default output. The first start points this process's
// PULSE_SERVER at it, so it must come before the first use of Qt Multimedia. A test may stop
// and start it again, as a sound server that goes away and comes back.
class SoundServer {
public:
    static constexpr char SinkName[] = "pelorin_null";

    SoundServer();
    ~SoundServer();
    SoundServer(const SoundServer &) = delete;
    SoundServer &operator=(const SoundServer &) = delete;

    // Starts the server and waits until it answers; false with reason() when it cannot.
    bool start();
    void stop();
    bool isRunning() const;
    QString reason() const { return m_reason; }
    QString monitor() const { return QLatin1String(SinkName) + QLatin1String(".monitor"); }

private:
    bool answers() const;

    QTemporaryDir m_dir;
    QProcess m_server;
    QString m_reason;
};
