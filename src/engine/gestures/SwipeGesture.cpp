#include "engine/gestures/SwipeGesture.h"

#include <QtMath>

namespace {
// A sixth of an inch: clearly more than the wobble of a tap.
constexpr qreal MinOffsetInches = 1.0 / 6.0;
} // namespace

SwipeGesture::SwipeGesture(QObject *target, GestureManager *manager)
    : Gesture(target, manager)
    , m_minOffset(dpi() * MinOffsetInches) {}

void SwipeGesture::touchBegan(const GestureTouch &touch) {
    if (touches().size() > m_touchesRequired) {
        setState(GestureState::Failed);
        return;
    }
    if (touches().size() == 1)
        setDeadline(touch.time + m_maxDuration);
}

void SwipeGesture::touchMoved(const GestureTouch &touch) {
    if (touches().size() == m_touchesRequired)
        judge(touch);
}

void SwipeGesture::touchEnded(const GestureTouch &touch) {
    if (!judge(touch))
        setState(GestureState::Failed);
}

void SwipeGesture::deadlineReached() {
    setState(GestureState::Failed);
}

void SwipeGesture::resetGesture() {
    m_offset = {};
}

bool SwipeGesture::judge(const GestureTouch &touch) {
    if (touch.time - touch.beginTime > m_maxDuration) {
        setState(GestureState::Failed);
        return true;
    }
    const QPointF delta = touch.location - touch.beginLocation;
    const bool horizontal = qAbs(delta.x()) >= qAbs(delta.y());
    const qreal along = horizontal ? delta.x() : delta.y();
    if (qAbs(along) < m_minOffset)
        return false;
    const Direction direction = horizontal ? (along > 0 ? Right : Left) : (along > 0 ? Down : Up);
    if (!m_directions.testFlag(direction)) {
        setState(GestureState::Failed);
        return true;
    }
    m_offset = horizontal ? QPointF(along, 0) : QPointF(0, along);
    setState(GestureState::Recognized);
    return true;
}
