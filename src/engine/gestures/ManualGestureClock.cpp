#include "engine/gestures/ManualGestureClock.h"

void ManualGestureClock::advance(qint64 ms) {
    m_now += ms;
    Q_EMIT advanced();
}
