#include "support/SoundServer.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

namespace {
constexpr int StartTimeoutMs = 10000;
} // namespace

SoundServer::SoundServer() = default;

SoundServer::~SoundServer() {
    stop();
}

bool SoundServer::start() {
    const QString pulseaudio = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    const bool tools = QStandardPaths::findExecutable(QStringLiteral("pactl")).size() > 0 &&
                       QStandardPaths::findExecutable(QStringLiteral("parec")).size() > 0;
    if (pulseaudio.isEmpty() || !tools) {
        m_reason = QStringLiteral("pulseaudio, pactl and parec are not installed (scripts/setup)");
        return false;
    }
    if (!m_dir.isValid()) {
        m_reason = QStringLiteral("no temporary folder for the sound server");
        return false;
    }
    if (isRunning())
        return true;
    const QString runtime = m_dir.path();
    qputenv("PULSE_SERVER", QStringLiteral("unix:%1/pulse/native").arg(runtime).toUtf8());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The server keeps its state under ~/.config/pulse: in its own folder, never the user's.
    environment.insert(QStringLiteral("HOME"), runtime);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    m_server.setProcessEnvironment(environment);
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_server.setStandardOutputFile(runtime + QStringLiteral("/server.log"), QIODevice::Append);
    m_server.start(pulseaudio,
                   {QStringLiteral("--daemonize=no"), QStringLiteral("--system=no"),
                    QStringLiteral("-n"),
                    QStringLiteral("--file=" PELORIN_SOURCE_DIR "/scripts/sound-server.pa"),
                    QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no")});
    if (!m_server.waitForStarted()) {
        m_reason = QStringLiteral("pulseaudio did not start: ") + m_server.errorString();
        return false;
    }
    // Readiness is the server's own answer; there is nothing to wait on but polling it.
    const QDeadlineTimer deadline(StartTimeoutMs);
    while (!answers()) {
        if (m_server.state() != QProcess::Running || deadline.hasExpired()) {
            m_reason = QStringLiteral("pulseaudio did not answer (see %1/server.log)").arg(runtime);
            stop();
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

void SoundServer::stop() {
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished();
    }
}

bool SoundServer::isRunning() const {
    return m_server.state() == QProcess::Running;
}

bool SoundServer::answers() const {
    QProcess pactl;
    pactl.setStandardOutputFile(QProcess::nullDevice());
    pactl.setStandardErrorFile(QProcess::nullDevice());
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("info")});
    return pactl.waitForFinished(2000) && pactl.exitStatus() == QProcess::NormalExit &&
           pactl.exitCode() == 0;
}
