#pragma once

// Records the events a service or screen sends, in order, with their arguments. Each event is a
// signal of its source, named by its member-function pointer, so that a renamed or removed
// signal fails the build rather than the run.

#include <QMetaMethod>
#include <QObject>
#include <QStringList>
#include <QVariantList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

// One signal of a class: `&API::noInternet`, or `qOverload<...>(&Class::signal)` where the
// signal itself is overloaded.
class Event {
public:
    // Implicit, so that a list of events reads like the signals it names.
    template <typename Class, typename... Args>
    Event(void (Class::*signal)(Args...))
        : m_signal(QMetaMethod::fromSignal(signal)) {}

    const QMetaMethod &signal() const { return m_signal; }
    // The signal's name: "loginSuccess", "close".
    QString name() const { return QString::fromLatin1(m_signal.name()); }

    friend bool operator==(const Event &a, const Event &b) { return a.m_signal == b.m_signal; }
    friend void PrintTo(const Event &event, std::ostream *os) { *os << event.name().toStdString(); }

private:
    QMetaMethod m_signal;
};

struct RecordedEvent {
    Event type;
    QVariantList args;

    QString text(qsizetype i) const { return args.value(i).toString(); }
    qint64 number(qsizetype i) const { return args.value(i).toLongLong(); }
};

// Whether `source` sends the event: its class is the signal's or derives from it.
inline bool sends(const QObject &source, const Event &event) {
    if (source.metaObject()->inherits(event.signal().enclosingMetaObject()))
        return true;
    ADD_FAILURE() << source.metaObject()->className() << " sends no "
                  << event.signal().enclosingMetaObject()->className()
                  << "::" << event.name().toStdString();
    return false;
}

// Sends the event from `source` as the source itself would, for tests of its listeners; the
// arguments must have the signal's own parameter types.
template <typename... Args>
bool announce(QObject &source, const Event &event, const Args &...args) {
    if (!sends(source, event))
        return false;
    return event.signal().invoke(&source, Qt::DirectConnection,
                                 QGenericArgument(QMetaType::fromType<Args>().name(), &args)...);
}

class EventLog {
public:
    using Listener = std::function<void(const RecordedEvent &)>;

    EventLog(QObject &source, const QList<Event> &types, Listener listener = {})
        : m_listener(std::move(listener)) {
        for (const Event &type : types) {
            if (!sends(source, type))
                continue;
            const QMetaMethod signal = type.signal();
            m_taps.push_back(std::make_unique<Tap>(source, signal, [this, type, signal](void **a) {
                RecordedEvent event{type, {}};
                for (int i = 0; i < signal.parameterCount(); ++i)
                    event.args.append(QVariant(signal.parameterMetaType(i), a[i + 1]));
                m_events.push_back(event);
                if (m_listener)
                    m_listener(m_events.back());
            }));
        }
    }

    EventLog(const EventLog &) = delete;
    EventLog &operator=(const EventLog &) = delete;

    const std::vector<RecordedEvent> &events() const { return m_events; }
    QList<Event> types() const {
        QList<Event> types;
        for (const RecordedEvent &event : m_events)
            types.append(event.type);
        return types;
    }
    // For failure messages.
    QString names() const {
        QStringList names;
        for (const RecordedEvent &event : m_events)
            names.append(event.type.name());
        return names.join(u' ');
    }
    int count(const Event &type) const {
        return int(std::count_if(m_events.begin(), m_events.end(),
                                 [type](const RecordedEvent &e) { return e.type == type; }));
    }
    const RecordedEvent *last(const Event &type) const {
        for (auto it = m_events.rbegin(); it != m_events.rend(); ++it)
            if (it->type == type)
                return &*it;
        return nullptr;
    }
    void clear() { m_events.clear(); }

private:
    // A receiver without moc: the one method it answers is the connected signal, as
    // QSignalSpy's own receiver does it.
    class Tap : public QObject {
    public:
        Tap(QObject &source, const QMetaMethod &signal, std::function<void(void **)> hit)
            : m_hit(std::move(hit)) {
            QMetaObject::connect(&source, signal.methodIndex(), this,
                                 QObject::staticMetaObject.methodCount(), Qt::DirectConnection);
        }
        int qt_metacall(QMetaObject::Call call, int id, void **a) override {
            id = QObject::qt_metacall(call, id, a);
            if (id < 0)
                return id;
            if (call == QMetaObject::InvokeMetaMethod) {
                if (id == 0)
                    m_hit(a);
                --id;
            }
            return id;
        }

    private:
        std::function<void(void **)> m_hit;
    };

    Listener m_listener;
    std::vector<std::unique_ptr<Tap>> m_taps;
    std::vector<RecordedEvent> m_events;
};
