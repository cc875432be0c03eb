#include "engine/gestures/LongPressGesture.h"

#include <QLineF>

namespace {
constexpr qreal AllowableMovementInches = 0.08;
} // namespace

LongPressGesture::LongPressGesture(QObject *target, GestureManager *manager)
    : Gesture(target, manager)
    , m_allowableMovement(dpi() * AllowableMovementInches) {}

void LongPressGesture::touchBegan(const GestureTouch &touch) {
    if (state() != GestureState::Possible)
        return;
    if (touches().size() > m_touchesRequired)
        setState(GestureState::Failed);
    else if (touches().size() == m_touchesRequired)
        setDeadline(touch.time + m_minPressDuration);
}

void LongPressGesture::touchMoved(const GestureTouch &touch) {
    if (state() == GestureState::Possible) {
        if (QLineF(touch.beginLocation, touch.location).length() > m_allowableMovement)
            setState(GestureState::Failed);
    } else {
        setState(GestureState::Changed);
    }
}

void LongPressGesture::touchEnded(const GestureTouch &) {
    if (state() == GestureState::Possible)
        setState(GestureState::Failed);
    else if (touches().isEmpty())
        setState(GestureState::Ended);
}

void LongPressGesture::deadlineReached() {
    if (state() == GestureState::Possible && touches().size() == m_touchesRequired)
        setState(GestureState::Began);
}
