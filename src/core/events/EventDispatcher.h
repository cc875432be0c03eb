#pragma once

#include "core/events/MyEvent.h"

#include <QObject>

#include <functional>
#include <vector>

// Listeners by event type, called synchronously in registration order; what the player still
// sends ("contentLoaded", "playerBack") goes through it, every other event is a Qt signal. A
// listener may add or remove listeners (or dispose the dispatcher) while an event is being
// delivered: delivery works on a snapshot and skips listeners removed meanwhile.
class EventDispatcher : public QObject {
    Q_OBJECT
public:
    using Listener = std::function<void(const MyEvent &)>;
    using ListenerId = quint64;

    explicit EventDispatcher(QObject *parent = nullptr);

    ListenerId addEventListener(MyEvent::Type type, Listener listener);
    void removeEventListener(ListenerId id);
    void removeEventListeners(MyEvent::Type type);
    void dispatchEvent(const MyEvent &event);

private:
    struct Entry {
        ListenerId id;
        MyEvent::Type type;
        Listener listener;
    };
    std::vector<Entry> m_listeners;
    ListenerId m_nextId = 1;
};
