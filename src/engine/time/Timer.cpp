#include "engine/time/Timer.h"

#include <QPointer>

#include <algorithm>
#include <vector>

class ManualClock {
public:
    static ManualClock &instance() {
        static ManualClock clock;
        return clock;
    }

    bool manual = false;
    qint64 now = 0;
    std::vector<Timer *> timers;

    void add(Timer *timer) {
        if (std::find(timers.begin(), timers.end(), timer) == timers.end())
            timers.push_back(timer);
    }
    void remove(Timer *timer) { std::erase(timers, timer); }

    Timer *nextDue(qint64 until) const {
        Timer *next = nullptr;
        for (Timer *timer : timers) {
            if (timer->m_manualActive && timer->m_deadline <= until &&
                (!next || timer->m_deadline < next->m_deadline))
                next = timer;
        }
        return next;
    }
};

Timer::Timer(int intervalMs, bool singleShot, QObject *parent)
    : QObject(parent)
    , m_interval(intervalMs)
    , m_singleShot(singleShot) {
    connect(&m_timer, &QTimer::timeout, this, &Timer::fire);
}

Timer::~Timer() {
    ManualClock::instance().remove(this);
}

void Timer::start() {
    ManualClock &clock = ManualClock::instance();
    if (clock.manual) {
        m_manualActive = true;
        m_deadline = clock.now + m_interval;
        clock.add(this);
    } else {
        m_timer.setSingleShot(m_singleShot);
        m_timer.start(m_interval);
    }
}

void Timer::stop() {
    m_manualActive = false;
    ManualClock::instance().remove(this);
    m_timer.stop();
}

bool Timer::isActive() const {
    return m_manualActive || m_timer.isActive();
}

void Timer::fire() {
    if (m_manualActive) {
        if (m_singleShot) {
            m_manualActive = false;
            ManualClock::instance().remove(this);
        } else {
            m_deadline += std::max(m_interval, 1);
        }
    }
    Q_EMIT timeout();
}

void Timer::setManualClock(bool manual) {
    ManualClock::instance().manual = manual;
}

void Timer::advanceManualClock(qint64 ms) {
    ManualClock &clock = ManualClock::instance();
    const qint64 until = clock.now + ms;
    while (Timer *due = clock.nextDue(until)) {
        clock.now = std::max(clock.now, due->m_deadline);
        const QPointer<Timer> guard(due);
        due->fire();
    }
    clock.now = until;
}

qint64 Timer::manualNow() {
    return ManualClock::instance().now;
}
