#include "engine/display/Juggler.h"

#include <algorithm>

Juggler::Juggler(QObject *parent)
    : QObject(parent) {}

void Juggler::add(Animatable *animatable) {
    if (!animatable || contains(animatable))
        return;
    QObject *object = dynamic_cast<QObject *>(animatable);
    m_entries.push_back({animatable, object, object != nullptr});
}

void Juggler::remove(Animatable *animatable) {
    // Cleared rather than erased: advanceTime() may be iterating.
    for (Entry &entry : m_entries) {
        if (entry.animatable == animatable)
            entry.animatable = nullptr;
    }
}

bool Juggler::contains(Animatable *animatable) const {
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry &entry) {
        return entry.animatable == animatable && alive(entry);
    });
}

int Juggler::count() const {
    return int(std::count_if(m_entries.begin(), m_entries.end(),
                             [&](const Entry &entry) { return alive(entry); }));
}

bool Juggler::alive(const Entry &entry) const {
    return entry.animatable && (!entry.isObject || entry.guard);
}

void Juggler::advanceTime(double seconds) {
    // Objects added during this step start with the next one.
    const size_t current = m_entries.size();
    for (size_t i = 0; i < current; ++i) {
        if (alive(m_entries[i]))
            m_entries[i].animatable->advanceTime(seconds);
    }
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&](const Entry &entry) { return !alive(entry); }),
                    m_entries.end());
}
