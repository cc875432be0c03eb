#pragma once

#include <QList>
#include <QObject>

class Tween;

// Keeps the running tweens by target, so that a target's tweens can be removed or completed
// at once. A tween is deleted when it finishes, when it is removed, and when its target is
// destroyed or a display is disposed.
class Tweener : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    static Tweener *instance();

    // Takes `tween` over and starts it.
    Tween *start(Tween *tween);
    // Stops and deletes the target's tweens, leaving its values where they are.
    void removeTweens(QObject *target);
    // Jumps the target's tweens to their end and deletes them.
    void completeTweens(QObject *target);
    bool containsTweens(QObject *target) const;
    bool isEmpty() const { return m_tweens.isEmpty(); }
    QList<Tween *> tweensOf(QObject *target) const;

private:
    void release(Tween *tween);

    QList<Tween *> m_tweens;
};
