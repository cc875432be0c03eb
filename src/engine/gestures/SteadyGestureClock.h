#pragma once

#include "engine/gestures/GestureClock.h"

#include <QElapsedTimer>

// Real time, from a monotonic clock.
class SteadyGestureClock : public GestureClock {
    Q_OBJECT

public:
    explicit SteadyGestureClock(QObject *parent = nullptr);
    qint64 now() const override { return m_timer.elapsed(); }

private:
    QElapsedTimer m_timer;
};
