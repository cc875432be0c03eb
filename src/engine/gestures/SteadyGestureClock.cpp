#include "engine/gestures/SteadyGestureClock.h"

SteadyGestureClock::SteadyGestureClock(QObject *parent)
    : GestureClock(parent) {
    m_timer.start();
}
