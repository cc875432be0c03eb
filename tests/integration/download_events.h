#pragma once

// Records the events of services and lets a test run the event loop until what it waits for
// has arrived (real I/O: HTTPS on loopback, worker threads), never sleeping for it. A wait is
// re-checked after an event of any recorder, so one condition may span several services.

#include "core/events/EventDispatcher.h"

#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <vector>

class EventRecorder {
public:
    EventRecorder(EventDispatcher &source, const QStringList &types)
        : m_source(source) {
        for (const QString &type : types)
            m_ids.push_back(source.addEventListener(type, [this](const MyEvent &event) {
                m_events.push_back(event);
                Wait &wait = currentWait();
                if (wait.loop && wait.condition && wait.condition())
                    wait.loop->quit();
            }));
    }
    ~EventRecorder() {
        for (const auto id : m_ids)
            m_source.removeEventListener(id);
    }
    EventRecorder(const EventRecorder &) = delete;
    EventRecorder &operator=(const EventRecorder &) = delete;

    const std::vector<MyEvent> &events() const { return m_events; }

    int count(const QString &type) const {
        int n = 0;
        for (const MyEvent &event : m_events)
            n += event.type() == type ? 1 : 0;
        return n;
    }

    const MyEvent *last(const QString &type) const {
        for (auto it = m_events.rbegin(); it != m_events.rend(); ++it)
            if (it->type() == type)
                return &*it;
        return nullptr;
    }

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
    bool waitForAny(const QStringList &types, int count = 1) {
        return waitUntil([this, types, count] {
            int n = 0;
            for (const QString &type : types)
                n += this->count(type);
            return n >= count;
        });
    }

    void clear() { m_events.clear(); }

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
    EventDispatcher &m_source;
    std::vector<EventDispatcher::ListenerId> m_ids;
    std::vector<MyEvent> m_events;
};
