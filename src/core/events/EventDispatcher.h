#pragma once

#include "core/events/MyEvent.h"

#include <QObject>

#include <functional>
#include <vector>

// Listeners by event type, called synchronously in registration order. A listener may add or
// remove listeners (or dispose the dispatcher's owner's children) while an event is being
// delivered: delivery works on a snapshot and skips listeners removed meanwhile.
class EventDispatcher : public QObject {
    Q_OBJECT
public:
    using Listener = std::function<void(const MyEvent &)>;
    using ListenerId = quint64;

    explicit EventDispatcher(QObject *parent = nullptr);

    ListenerId addEventListener(const QString &type, Listener listener);
    ListenerId addEventListener(const char *type, Listener listener) {
        return addEventListener(QString::fromLatin1(type), std::move(listener));
    }
    void removeEventListener(ListenerId id);
    void removeEventListeners(const QString &type);
    bool hasEventListener(const QString &type) const;
    void dispatchEvent(const MyEvent &event);

private:
    struct Entry {
        ListenerId id;
        QString type;
        Listener listener;
    };
    std::vector<Entry> m_listeners;
    ListenerId m_nextId = 1;
};
