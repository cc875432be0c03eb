#pragma once

#include "core/events/EventDispatcher.h"

#include <QEventLoop>
#include <QStringList>
#include <QTimer>

// Records the events of the given types that a dispatcher sends, in order, and lets a test
// run the event loop until one of them arrives (real I/O completes; nothing sleeps).
class EventRecorder {
public:
    EventRecorder(EventDispatcher &dispatcher, const QStringList &types)
        : m_dispatcher(dispatcher) {
        for (const QString &type : types) {
            m_ids.append(dispatcher.addEventListener(type, [this](const MyEvent &event) {
                m_types.append(event.type());
                m_events.append(event);
                if (event.type() == m_awaited && m_types.count(m_awaited) >= m_awaitedCount)
                    m_loop.quit();
            }));
        }
    }
    ~EventRecorder() {
        for (const auto id : std::as_const(m_ids))
            m_dispatcher.removeEventListener(id);
    }

    const QStringList &types() const { return m_types; }
    const QList<MyEvent> &events() const { return m_events; }
    qsizetype count(const char *type) const { return m_types.count(QLatin1String(type)); }

    // True once count events of the type have been recorded; false if timeoutMs pass first.
    bool waitFor(const char *type, qsizetype count = 1, int timeoutMs = 20000) {
        if (m_types.count(QLatin1String(type)) >= count)
            return true;
        m_awaited = QLatin1String(type);
        m_awaitedCount = count;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &m_loop, &QEventLoop::quit);
        guard.start(timeoutMs);
        m_loop.exec();
        m_awaited.clear();
        return m_types.count(QLatin1String(type)) >= count;
    }

private:
    EventDispatcher &m_dispatcher;
    QList<EventDispatcher::ListenerId> m_ids;
    QStringList m_types;
    QList<MyEvent> m_events;
    QString m_awaited;
    qsizetype m_awaitedCount = 1;
    QEventLoop m_loop;
};
