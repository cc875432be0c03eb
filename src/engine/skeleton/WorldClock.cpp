#include "engine/skeleton/WorldClock.h"

#include "engine/EngineLogging.h"
#include "engine/skeleton/Armature.h"

#include <algorithm>

WorldClock::WorldClock(QObject *parent)
    : QObject(parent) {}

WorldClock::~WorldClock() {
    clear();
}

bool WorldClock::add(Armature *armature) {
    if (!armature || armature->isDisposed())
        return false;
    if (armature->parentSlot()) {
        qCWarning(lcEngineSkeleton)
            << "nested armature" << armature->name() << "advances with its parent, not on a clock";
        return false;
    }
    if (armature->m_clock == this)
        return true;
    if (armature->m_clock)
        armature->m_clock->remove(armature);
    armature->m_clock = this;
    m_armatures.append(armature);
    return true;
}

void WorldClock::remove(Armature *armature) {
    if (!armature || armature->m_clock != this)
        return;
    armature->m_clock = nullptr;
    m_armatures.removeAll(armature);
}

bool WorldClock::contains(const Armature *armature) const {
    return armature && armature->m_clock == this;
}

void WorldClock::clear() {
    for (const QPointer<Armature> &armature : std::as_const(m_armatures)) {
        if (armature)
            armature->m_clock = nullptr;
    }
    m_armatures.clear();
}

void WorldClock::advanceTime(double seconds) {
    m_time += seconds;
    // A snapshot, because listeners of the armatures' events may add, remove or dispose any
    // of them meanwhile; membership is checked again before each step.
    const QList<QPointer<Armature>> armatures = m_armatures;
    for (const QPointer<Armature> &armature : armatures) {
        if (armature && armature->m_clock == this)
            armature->advanceTime(seconds);
    }
    m_armatures.removeIf([](const QPointer<Armature> &armature) { return armature.isNull(); });
}

bool WorldClock::isStill() const {
    return std::all_of(
        m_armatures.begin(), m_armatures.end(),
        [](const QPointer<Armature> &armature) { return !armature || armature->isStill(); });
}
