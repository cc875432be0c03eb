#pragma once

// Records the events a service or screen sends, in order, with their arguments. Each event is a
// signal named after it (LOGIN_SUCCESS is loginSuccess(), "ioError" is ioError()), found on the
// source by that name, so that tests name events as the system's documents do.

#include "core/events/MyEvent.h"

#include <QMetaMethod>
#include <QObject>
#include <QStringList>
#include <QVariantList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

inline void PrintTo(MyEvent::Type type, std::ostream *os) {
    *os << MyEvent::name(type).toStdString();
}

struct RecordedEvent {
    MyEvent::Type type;
    QVariantList args;

    QString text(qsizetype i) const { return args.value(i).toString(); }
    qint64 number(qsizetype i) const { return args.value(i).toLongLong(); }
};

// The signal of `source` that carries the event: its name equals the event's, ignoring case and
// underscores.
inline QMetaMethod eventSignal(const QObject &source, MyEvent::Type type) {
    const QString wanted = MyEvent::name(type).remove(u'_').toLower();
    const QMetaObject *meta = source.metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal &&
            QString::fromLatin1(method.name()).toLower() == wanted)
            return method;
    }
    return {};
}

// Sends the event from `source` as the source itself would, for tests of its listeners; the
// arguments must have the signal's own parameter types.
template <typename... Args>
bool announce(QObject &source, MyEvent::Type type, const Args &...args) {
    const QMetaMethod signal = eventSignal(source, type);
    if (!signal.isValid()) {
        ADD_FAILURE() << source.metaObject()->className() << " sends no "
                      << MyEvent::name(type).toStdString();
        return false;
    }
    return signal.invoke(&source, Qt::DirectConnection,
                         QGenericArgument(QMetaType::fromType<Args>().name(), &args)...);
}

class EventLog {
public:
    using Listener = std::function<void(const RecordedEvent &)>;

    EventLog(QObject &source, const QList<MyEvent::Type> &types, Listener listener = {})
        : m_listener(std::move(listener)) {
        for (const MyEvent::Type type : types) {
            const QMetaMethod signal = eventSignal(source, type);
            if (!signal.isValid()) {
                ADD_FAILURE() << source.metaObject()->className() << " sends no "
                              << MyEvent::name(type).toStdString();
                continue;
            }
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
    QList<MyEvent::Type> types() const {
        QList<MyEvent::Type> types;
        for (const RecordedEvent &event : m_events)
            types.append(event.type);
        return types;
    }
    // For failure messages.
    QString names() const {
        QStringList names;
        for (const RecordedEvent &event : m_events)
            names.append(MyEvent::name(event.type));
        return names.join(u' ');
    }
    int count(MyEvent::Type type) const {
        return int(std::count_if(m_events.begin(), m_events.end(),
                                 [type](const RecordedEvent &e) { return e.type == type; }));
    }
    const RecordedEvent *last(MyEvent::Type type) const {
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
