#include "core/events/EventDispatcher.h"

#include <QPointer>

#include <algorithm>

EventDispatcher::EventDispatcher(QObject *parent)
    : QObject(parent) {}

EventDispatcher::ListenerId EventDispatcher::addEventListener(MyEvent::Type type,
                                                              Listener listener) {
    const ListenerId id = m_nextId++;
    m_listeners.push_back({id, type, std::move(listener)});
    return id;
}

void EventDispatcher::removeEventListener(ListenerId id) {
    std::erase_if(m_listeners, [id](const Entry &entry) { return entry.id == id; });
}

void EventDispatcher::removeEventListeners(MyEvent::Type type) {
    std::erase_if(m_listeners, [type](const Entry &entry) { return entry.type == type; });
}

void EventDispatcher::dispatchEvent(const MyEvent &event) {
    std::vector<std::pair<ListenerId, Listener>> snapshot;
    for (const Entry &entry : m_listeners) {
        if (entry.type == event.type())
            snapshot.emplace_back(entry.id, entry.listener);
    }
    const QPointer<EventDispatcher> self(this);
    for (const auto &[id, listener] : snapshot) {
        if (!self)
            return; // a listener disposed this dispatcher
        const bool stillRegistered = std::any_of(m_listeners.begin(), m_listeners.end(),
                                                 [id = id](const Entry &e) { return e.id == id; });
        if (stillRegistered)
            listener(event);
    }
}
