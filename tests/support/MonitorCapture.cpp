#include "support/MonitorCapture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <cstdlib>

namespace {
constexpr int BytesPerFrame = 4;
constexpr int StartTimeoutMs = 5000;

const QElapsedTimer &testClock() {
    static const QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}
} // namespace

MonitorCapture::MonitorCapture(QString source, QObject *parent)
    : QObject(parent)
    , m_source(std::move(source)) {
    connect(&m_parec, &QProcess::readyReadStandardOutput, this, &MonitorCapture::read);
}

MonitorCapture::~MonitorCapture() {
    stop();
}

qint64 MonitorCapture::now() {
    return testClock().nsecsElapsed();
}

bool MonitorCapture::start() {
    m_parec.setStandardErrorFile(QProcess::nullDevice());
    // A short fragment: each read then tells closely when its frames came out of the sink.
    m_parec.start(QStringLiteral("parec"),
                  {QStringLiteral("--device=") + m_source, QStringLiteral("--raw"),
                   QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                   QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=5")});
    if (!m_parec.waitForStarted())
        return false;
    const QDeadlineTimer deadline(StartTimeoutMs);
    while (m_left.empty() && m_parec.state() == QProcess::Running && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return !m_left.empty();
}

void MonitorCapture::stop() {
    if (m_parec.state() == QProcess::NotRunning)
        return;
    m_parec.terminate();
    m_parec.waitForFinished(2000);
}

void MonitorCapture::read() {
    const qint64 arrived = now();
    m_partial += m_parec.readAllStandardOutput();
    const qsizetype frames = m_partial.size() / BytesPerFrame;
    const auto *samples = reinterpret_cast<const qint16 *>(m_partial.constData());
    for (qsizetype i = 0; i < frames; ++i) {
        const qint16 l = samples[2 * i];
        const qint16 r = samples[2 * i + 1];
        m_left.push_back(float(l) / 32768.0f);
        m_right.push_back(float(r) / 32768.0f);
        m_peak = std::max({m_peak, std::abs(int(l)), std::abs(int(r))});
    }
    m_partial.remove(0, frames * BytesPerFrame);
    // Every frame read so far came out no later than now: the recording started at most
    // its length before this moment. Reads delayed by a busy event loop only loosen the bound.
    const qint64 start = arrived - qint64(double(m_left.size()) * 1e9 / Rate);
    if (m_startNs < 0 || start < m_startNs)
        m_startNs = start;
}

double MonitorCapture::frameAt(qint64 nanoseconds) const {
    return double(nanoseconds - m_startNs) * Rate / 1e9;
}

qint64 MonitorCapture::timeOf(double frame) const {
    return m_startNs + qint64(frame * 1e9 / Rate);
}
