#include "engine/gestures/Gesture.h"

#include "engine/display/DisplayObject.h"
#include "engine/gestures/GestureClock.h"
#include "engine/gestures/GestureManager.h"

namespace {

bool isFinal(GestureState state) {
    return state == GestureState::Ended || state == GestureState::Recognized ||
           state == GestureState::Cancelled || state == GestureState::Failed;
}

bool isRecognition(GestureState state) {
    return state == GestureState::Recognized || state == GestureState::Began;
}

} // namespace

Gesture::Gesture(QObject *target, GestureManager *manager)
    : m_target(target)
    , m_manager(manager ? manager : GestureManager::instance()) {
    m_manager->add(this);
    if (target) {
        connect(target, &QObject::destroyed, this, &Gesture::dispose);
        if (auto *display = qobject_cast<DisplayObject *>(target))
            connect(display, &DisplayObject::disposed, this, &Gesture::dispose);
    }
}

Gesture::~Gesture() {
    if (m_manager)
        m_manager->remove(this);
}

void Gesture::dispose() {
    if (m_disposed)
        return;
    m_disposed = true;
    if (m_manager)
        m_manager->remove(this);
    m_manager = nullptr;
    deleteLater();
}

void Gesture::touchCancelled(const GestureTouch &) {
    if (m_state == GestureState::Began || m_state == GestureState::Changed)
        setState(GestureState::Cancelled);
    else
        setState(GestureState::Failed);
}

void Gesture::deadlineReached() {}

bool Gesture::prevents(const Gesture *) const {
    return true;
}

void Gesture::setState(GestureState state) {
    if (state == m_state || m_disposed)
        return;
    if (isRecognition(state) && m_state == GestureState::Possible) {
        if (m_requiredToFail && m_requiredToFail->isUndecided()) {
            m_pending = state;
            return;
        }
    }
    applyState(state);
}

qreal Gesture::dpi() const {
    return m_manager ? m_manager->dpi() : 160.0;
}

bool Gesture::isHandlingTouches() const {
    return !m_disposed && !m_pending && !isFinal(m_state);
}

void Gesture::beginTouch(const GestureTouch &touch) {
    m_touches.insert(touch.id, touch);
    updateLocation();
    if (!isHandlingTouches())
        return;
    m_engaged = true;
    touchBegan(touch);
}

void Gesture::moveTouch(const GestureTouch &touch) {
    if (!m_touches.contains(touch.id))
        return;
    m_touches[touch.id] = touch;
    updateLocation();
    if (isHandlingTouches())
        touchMoved(touch);
}

void Gesture::endTouch(const GestureTouch &touch) {
    if (!m_touches.remove(touch.id))
        return;
    const QPointer<Gesture> self(this);
    if (isHandlingTouches())
        touchEnded(touch);
    if (self && m_touches.isEmpty() && isFinal(m_state))
        reset();
}

void Gesture::cancelTouch(const GestureTouch &touch) {
    if (!m_touches.remove(touch.id))
        return;
    const QPointer<Gesture> self(this);
    if (isHandlingTouches())
        touchCancelled(touch);
    if (self && m_touches.isEmpty() && isFinal(m_state))
        reset();
}

void Gesture::applyState(GestureState state) {
    m_state = state;
    m_pending.reset();
    if (isFinal(state))
        clearDeadline();
    const QPointer<Gesture> self(this);
    // Bookkeeping first, so that callbacks see the other recognisers already decided.
    if (m_manager) {
        if (isRecognition(state))
            m_manager->gestureRecognized(this);
        else if (state == GestureState::Failed)
            m_manager->gestureFailed(this);
    }
    if (!self)
        return;
    Q_EMIT stateChanged(state);
    if (self && isRecognition(state))
        Q_EMIT recognized();
    if (self && isFinal(m_state) && m_touches.isEmpty())
        reset();
}

void Gesture::updateLocation() {
    if (m_touches.isEmpty())
        return;
    QPointF sum;
    for (const GestureTouch &touch : std::as_const(m_touches))
        sum += touch.location;
    m_location = sum / qreal(m_touches.size());
}

void Gesture::reset() {
    m_engaged = false;
    m_pending.reset();
    clearDeadline();
    resetGesture();
    if (m_state != GestureState::Possible) {
        m_state = GestureState::Possible;
        Q_EMIT stateChanged(m_state);
    }
}

void Gesture::onRequiredFailed() {
    if (const std::optional<GestureState> pending = m_pending) {
        m_pending.reset();
        applyState(*pending);
    }
}
