#pragma once

// Records the events of services and lets a test run the event loop until what it waits for
// has arrived (real I/O: HTTPS on loopback, worker threads), never sleeping for it. A wait is
// re-checked after an event of any recorder, so one condition may span several services.

#include "support/EventLog.h"

#include <QEventLoop>
#include <QTimer>

#include <functional>

class EventRecorder {
public:
    EventRecorder(QObject &source, const QList<Event> &types)
        : m_log(source, types, [](const RecordedEvent &) {
            Wait &wait = currentWait();
            if (wait.loop && wait.condition && wait.condition())
                wait.loop->quit();
        }) {}

    const std::vector<RecordedEvent> &events() const { return m_log.events(); }
    int count(const Event &type) const { return m_log.count(type); }
    const RecordedEvent *last(const Event &type) const { return m_log.last(type); }

    // Runs the event loop until the condition holds. The guard only ends a test whose service
    // hangs; a healthy exchange ends the wait as soon as it is done.
    static bool waitUntil(std::function<bool()> condition) {
        if (condition())
            return true;
        QEventLoop loop;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(GuardMs);
        Wait &wait = currentWait();
        const Wait outer = wait;
        wait = Wait{&loop, condition};
        loop.exec();
        wait = outer;
        return condition();
    }

    // Until count events of any of the given types have arrived here in total.
    bool waitForAny(const QList<Event> &types, int count = 1) {
        return waitUntil([this, types, count] {
            int n = 0;
            for (const Event &type : types)
                n += this->count(type);
            return n >= count;
        });
    }

    void clear() { m_log.clear(); }

private:
    struct Wait {
        QEventLoop *loop = nullptr;
        std::function<bool()> condition;
    };
    static Wait &currentWait() {
        static Wait wait;
        return wait;
    }

    static constexpr int GuardMs = 60000;
    EventLog m_log;
};
