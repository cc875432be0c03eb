#include "engine/gestures/GestureManager.h"

#include "engine/display/DisplayObject.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/gestures/Gesture.h"
#include "engine/gestures/SteadyGestureClock.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickItem>
#include <QScreen>

#include <algorithm>
#include <limits>

GestureManager::GestureManager(QObject *parent)
    : QObject(parent) {
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_dpi = screen->physicalDotsPerInch();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &GestureManager::processDeadlines);
    setClock(new SteadyGestureClock);
}

GestureManager::~GestureManager() {
    for (Gesture *gesture : std::as_const(m_gestures))
        gesture->m_manager = nullptr;
}

GestureManager *GestureManager::instance() {
    static QPointer<GestureManager> manager;
    if (!manager)
        manager = new GestureManager(QCoreApplication::instance());
    return manager;
}

void GestureManager::setClock(GestureClock *clock) {
    delete m_clock;
    m_clock = clock;
    m_clock->setParent(this);
    connect(m_clock, &GestureClock::advanced, this, &GestureManager::processDeadlines);
}

template <typename Step>
void GestureManager::forEachGestureOf(int id, const QPointF &location, Step step) {
    const auto found = m_touches.constFind(id);
    if (found == m_touches.constEnd())
        return;
    GestureTouch touch{id, found->beginLocation, location, found->beginTime, m_clock->now()};
    const QList<QPointer<Gesture>> gestures = found->gestures;
    for (const QPointer<Gesture> &gesture : gestures) {
        if (gesture && !gesture->isDisposed())
            step(gesture.data(), touch);
    }
}

void GestureManager::touchBegan(int id, const QPointF &location, QObject *hit) {
    processDeadlines();
    // A touch that begins again without having ended lost its end on the way.
    if (m_touches.contains(id))
        touchCancelled(id);
    Touch touch{location, m_clock->now(), {}};
    for (const QObject *target = hit; target; target = enclosingTarget(target)) {
        for (Gesture *gesture : gesturesOf(target)) {
            if (!gesture->isDisposed())
                touch.gestures.append(gesture);
        }
    }
    if (touch.gestures.isEmpty())
        return;
    m_touches.insert(id, touch);
    forEachGestureOf(id, location, [](Gesture *g, const GestureTouch &t) { g->beginTouch(t); });
    scheduleTimer();
}

void GestureManager::touchMoved(int id, const QPointF &location) {
    processDeadlines();
    forEachGestureOf(id, location, [](Gesture *g, const GestureTouch &t) { g->moveTouch(t); });
    scheduleTimer();
}

void GestureManager::touchEnded(int id, const QPointF &location) {
    processDeadlines();
    forEachGestureOf(id, location, [](Gesture *g, const GestureTouch &t) { g->endTouch(t); });
    m_touches.remove(id);
    scheduleTimer();
}

void GestureManager::touchCancelled(int id) {
    const auto found = m_touches.constFind(id);
    if (found == m_touches.constEnd())
        return;
    const QPointF location = found->beginLocation;
    forEachGestureOf(id, location, [](Gesture *g, const GestureTouch &t) { g->cancelTouch(t); });
    m_touches.remove(id);
    scheduleTimer();
}

QList<Gesture *> GestureManager::gesturesOf(const QObject *target) const {
    QList<Gesture *> found;
    for (Gesture *gesture : m_gestures) {
        if (gesture->target() == target && !gesture->isDisposed())
            found.append(gesture);
    }
    return found;
}

QObject *GestureManager::enclosingTarget(const QObject *target) {
    if (const auto *display = qobject_cast<const DisplayObject *>(target))
        return display->parent();
    if (const auto *item = qobject_cast<const QQuickItem *>(target))
        return item->parentItem();
    return nullptr;
}

bool GestureManager::encloses(const QObject *outer, const QObject *inner) {
    for (const QObject *target = inner; target; target = enclosingTarget(target)) {
        if (target == outer)
            return true;
    }
    return false;
}

void GestureManager::add(Gesture *gesture) {
    m_gestures.append(gesture);
}

void GestureManager::remove(Gesture *gesture) {
    if (!m_gestures.removeOne(gesture))
        return;
    for (Touch &touch : m_touches)
        touch.gestures.removeAll(gesture);
    // Those waiting for it to fail need not wait any longer.
    gestureFailed(gesture);
}

void GestureManager::gestureRecognized(Gesture *winner) {
    const QList<Gesture *> gestures = m_gestures;
    QList<QPointer<Gesture>> losers;
    for (Gesture *other : gestures) {
        if (other == winner || other->isDisposed())
            continue;
        const bool waitsForWinner = other->m_requiredToFail == winner && other->m_pending;
        const bool excluded = other->isUndecided() && winner->prevents(other) &&
                              (encloses(winner->target(), other->target()) ||
                               encloses(other->target(), winner->target()));
        if (waitsForWinner || excluded)
            losers.append(other);
    }
    for (const QPointer<Gesture> &loser : losers) {
        if (loser && loser->isUndecided())
            loser->applyState(GestureState::Failed);
    }
}

void GestureManager::gestureFailed(Gesture *failed) {
    const QList<Gesture *> gestures = m_gestures;
    QList<QPointer<Gesture>> waiting;
    for (Gesture *other : gestures) {
        if (other->m_requiredToFail == failed && other->m_pending)
            waiting.append(other);
    }
    for (const QPointer<Gesture> &gesture : waiting) {
        if (gesture)
            gesture->onRequiredFailed();
    }
}

void GestureManager::processDeadlines() {
    const qint64 now = m_clock->now();
    const QList<Gesture *> gestures = m_gestures;
    QList<QPointer<Gesture>> due;
    for (Gesture *gesture : gestures) {
        if (gesture->m_deadline >= 0 && gesture->m_deadline <= now)
            due.append(gesture);
    }
    for (const QPointer<Gesture> &gesture : due) {
        if (!gesture || gesture->isDisposed())
            continue;
        gesture->clearDeadline();
        gesture->deadlineReached();
    }
    scheduleTimer();
}

void GestureManager::scheduleTimer() {
    qint64 next = std::numeric_limits<qint64>::max();
    for (const Gesture *gesture : std::as_const(m_gestures)) {
        if (gesture->m_deadline >= 0)
            next = qMin(next, gesture->m_deadline);
    }
    if (next == std::numeric_limits<qint64>::max()) {
        m_timer.stop();
        return;
    }
    m_timer.start(
        int(std::clamp<qint64>(next - m_clock->now(), 0, std::numeric_limits<int>::max())));
}
