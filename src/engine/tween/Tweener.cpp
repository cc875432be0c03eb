#include "engine/tween/Tweener.h"

#include "engine/display/DisplayObject.h"
#include "engine/tween/Tween.h"

#include <QCoreApplication>
#include <QPointer>

Tweener *Tweener::instance() {
    static QPointer<Tweener> tweener;
    if (!tweener)
        tweener = new Tweener(QCoreApplication::instance());
    return tweener;
}

Tween *Tweener::start(Tween *tween) {
    tween->setParent(this);
    m_tweens.append(tween);
    connect(tween, &QAbstractAnimation::finished, this, [this, tween] { release(tween); });
    if (QObject *target = tween->target()) {
        connect(target, &QObject::destroyed, tween, [this, tween] { release(tween); });
        if (auto *display = qobject_cast<DisplayObject *>(target))
            connect(display, &DisplayObject::disposed, tween, [this, tween] { release(tween); });
    }
    tween->start();
    return tween;
}

void Tweener::removeTweens(QObject *target) {
    for (Tween *tween : tweensOf(target))
        release(tween);
}

void Tweener::completeTweens(QObject *target) {
    for (Tween *tween : tweensOf(target)) {
        tween->complete();
        release(tween);
    }
}

bool Tweener::containsTweens(QObject *target) const {
    return !tweensOf(target).isEmpty();
}

QList<Tween *> Tweener::tweensOf(QObject *target) const {
    QList<Tween *> found;
    for (Tween *tween : m_tweens) {
        if (tween->target() == target)
            found.append(tween);
    }
    return found;
}

void Tweener::release(Tween *tween) {
    if (!m_tweens.removeOne(tween))
        return;
    tween->disconnect(this);
    tween->stop();
    tween->deleteLater();
}
