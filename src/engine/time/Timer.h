#pragma once

#include <QObject>
#include <QTimer>

// A one-shot or repeating timer whose clock a test can take over: in manual mode no time passes
// until Timer::advanceManualClock() moves it, and due timers fire in order of their deadlines.
// In normal mode it is a QTimer.
class Timer : public QObject {
    Q_OBJECT
public:
    Timer(int intervalMs, bool singleShot, QObject *parent = nullptr);
    ~Timer() override;

    void start();
    void stop();
    bool isActive() const;

    static void setManualClock(bool manual);
    // Moves the manual clock forward, firing every timer that falls due on the way.
    static void advanceManualClock(qint64 ms);
    static qint64 manualNow();

Q_SIGNALS:
    void timeout();

private:
    void fire();

    QTimer m_timer;
    const int m_interval;
    const bool m_singleShot;
    bool m_manualActive = false;
    qint64 m_deadline = 0;
    friend class ManualClock;
};
