#pragma once

#include "engine/display/Animatable.h"

#include <QObject>
#include <QPointer>

#include <vector>

// The display engine's real-time animation clock. Objects may be added or removed, and may
// dispose themselves, while the clock advances them. An animatable that is also a QObject is
// dropped automatically when it is destroyed.
class Juggler : public QObject {
    Q_OBJECT

public:
    explicit Juggler(QObject *parent = nullptr);

    void add(Animatable *animatable);
    void remove(Animatable *animatable);
    bool contains(Animatable *animatable) const;
    int count() const;

    void advanceTime(double seconds);

private:
    struct Entry {
        Animatable *animatable;
        QPointer<QObject> guard;
        bool isObject;
    };
    bool alive(const Entry &entry) const;

    std::vector<Entry> m_entries;
};
