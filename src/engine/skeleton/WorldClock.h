#pragma once

#include "engine/display/Animatable.h"

#include <QList>
#include <QObject>
#include <QPointer>

class Armature;

// Advances root armatures by a step the caller chooses; nested armatures advance with their
// parent and are refused here. Armatures may be added, removed or disposed while the clock
// advances them.
class WorldClock : public QObject, public Animatable {
    Q_OBJECT

public:
    explicit WorldClock(QObject *parent = nullptr);
    ~WorldClock() override;

    // Takes the armature from any other clock. Refuses nested and disposed armatures.
    bool add(Armature *armature);
    void remove(Armature *armature);
    bool contains(const Armature *armature) const;
    int count() const { return int(m_armatures.size()); }
    void clear();
    double time() const { return m_time; }
    // No armature of the clock would change on a step.
    bool isStill() const;

    void advanceTime(double seconds) override;

private:
    QList<QPointer<Armature>> m_armatures;
    double m_time = 0.0;
};
