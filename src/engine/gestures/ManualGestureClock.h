#pragma once

#include "engine/gestures/GestureClock.h"

// A clock that moves only when told, for scripted touch sequences.
class ManualGestureClock : public GestureClock {
    Q_OBJECT

public:
    using GestureClock::GestureClock;
    qint64 now() const override { return m_now; }
    void advance(qint64 ms);

private:
    qint64 m_now = 0;
};
