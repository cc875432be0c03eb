#pragma once

#include "support/EventLog.h"

#include <QEventLoop>
#include <QTimer>

// Records the events of the given types that a source sends, in order, and lets a test run the
// event loop until one of them arrives (real I/O completes; nothing sleeps).
class EventRecorder {
public:
    EventRecorder(QObject &source, const QList<Event> &types)
        : m_log(source, types, [this](const RecordedEvent &event) {
            if (m_awaited && event.type == *m_awaited && m_log.count(*m_awaited) >= m_awaitedCount)
                m_loop.quit();
        }) {}

    QList<Event> types() const { return m_log.types(); }
    QString names() const { return m_log.names(); }
    const std::vector<RecordedEvent> &events() const { return m_log.events(); }
    int count(const Event &type) const { return m_log.count(type); }

    // True once count events of the type have been recorded; false if timeoutMs pass first.
    bool waitFor(const Event &type, int count = 1, int timeoutMs = 20000) {
        if (m_log.count(type) >= count)
            return true;
        m_awaited = type;
        m_awaitedCount = count;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &m_loop, &QEventLoop::quit);
        guard.start(timeoutMs);
        m_loop.exec();
        m_awaited.reset();
        return m_log.count(type) >= count;
    }

private:
    std::optional<Event> m_awaited;
    int m_awaitedCount = 1;
    QEventLoop m_loop;
    EventLog m_log;
};
