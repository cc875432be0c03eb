/*
 * Runs a chosen time down on one Timer, made at the first non-zero choice and reused for later
 * ones. Each tick takes a second off and renews the label; at zero the timer stops and the state
 * turns Idle before playback is paused and keep-awake is cleared in the settings and on the
 * device.
 */
#include "elements/player/SleepTimer.h"

#include "core/AppSettings.h"
#include "engine/time/Timer.h"
#include "platform/AndroidUtilities.h"
#include "utils/Utility.h"

SleepTimer::SleepTimer(std::function<bool()> pause, AppSettings &settings, QObject *parent)
    : QObject(parent)
    , m_pause(std::move(pause))
    , m_settings(settings) {}

SleepTimer::~SleepTimer() = default;

void SleepTimer::setTimer(int hour, int minute) {
    // Negative parts count as zero: 1 h 30 min gives 5400, and -1 h 5 min gives 300.
    const int seconds = qMax(0, hour) * 3600 + qMax(0, minute) * 60;
    if (seconds == 0 && m_remainingTime > 0)
        cancel();
    m_remainingTime = seconds;
    if (seconds <= 0)
        return;
    if (!m_timer) {
        m_timer = std::make_unique<Timer>(TickMs, false);
        connect(m_timer.get(), &Timer::timeout, this, &SleepTimer::tick);
    }
    // The label is set before the state, because setState() may emit changed() at once and
    // listeners read the label then.
    m_label = Utility::convertToHHMMSS(m_remainingTime);
    // A running timer goes on; a new choice only replaces the time left.
    if (!m_timer->isActive())
        m_timer->start();
    setState(m_remainingTime <= BlinkFromSeconds ? State::LastSeconds : State::Counting);
    Q_EMIT changed();
}

void SleepTimer::cancel() {
    if (m_timer)
        m_timer->stop();
    m_remainingTime = 0;
    setState(State::Idle);
}

void SleepTimer::tick() {
    m_remainingTime = qMax(0, m_remainingTime - 1);
    m_label = Utility::convertToHHMMSS(m_remainingTime);
    if (m_remainingTime > 0) {
        setState(m_remainingTime <= BlinkFromSeconds ? State::LastSeconds : State::Counting);
        // setState() stays silent while the state is unchanged, so the new label needs its own
        // signal.
        Q_EMIT changed();
        return;
    }
    m_timer->stop();
    setState(State::Idle);
    Q_EMIT changed();
    // Already paused: nothing changes, but the device may still sleep.
    m_pause();
    m_settings.setKeepWake(false);
    AndroidUtilities::instance().setKeepAwake(false);
}

void SleepTimer::setState(State state) {
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT changed();
}
