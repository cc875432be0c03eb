#pragma once

#include <QObject>
#include <QProcess>
#include <QString>

#include <vector>

// Records a sound server's monitor source with parec at 44.1 kHz, 16-bit stereo, while the
// test plays through the application's real output, and places the recording on the test's
// clock: frameAt(now()) is the frame of the recording that came out of the sink at that moment.
class MonitorCapture : public QObject {
    Q_OBJECT

public:
    static constexpr int Rate = 44100;

    explicit MonitorCapture(QString source, QObject *parent = nullptr);
    ~MonitorCapture() override;

    // The test's clock, in nanoseconds.
    static qint64 now();

    // Starts recording and waits for the first frames; false when parec cannot record.
    bool start();
    void stop();

    qint64 frameCount() const { return qint64(m_left.size()); }
    // One channel of the recording, as floats in [-1, 1].
    const std::vector<float> &left() const { return m_left; }
    const std::vector<float> &right() const { return m_right; }
    // The recording's frame at `nanoseconds` on the test's clock (it may lie beyond the end).
    double frameAt(qint64 nanoseconds) const;
    // The moment frame `frame` came out of the sink, on the test's clock.
    qint64 timeOf(double frame) const;
    // The largest magnitude of any recorded sample, in 16-bit units.
    int peakSample() const { return m_peak; }

private:
    void read();

    QString m_source;
    QProcess m_parec;
    QByteArray m_partial;
    std::vector<float> m_left;
    std::vector<float> m_right;
    // The earliest moment the first frame can have come out: each read bounds it from above.
    qint64 m_startNs = -1;
    int m_peak = 0;
};
