#include "engine/gestures/TapGesture.h"

#include <QLineF>

namespace {
// About 2 mm: the wobble of a finger that means to stay put.
constexpr qreal SlopInches = 0.08;
} // namespace

TapGesture::TapGesture(QObject *target, GestureManager *manager)
    : Gesture(target, manager)
    , m_slop(dpi() * SlopInches)
    , m_maxTapDistance(dpi() * SlopInches * 4) {}

void TapGesture::touchBegan(const GestureTouch &touch) {
    if (touches().size() > m_touchesRequired) {
        setState(GestureState::Failed);
        return;
    }
    if (touches().size() == 1) {
        if (m_tapCount == 0) {
            m_firstTapLocation = touch.location;
        } else if (QLineF(m_firstTapLocation, touch.location).length() > m_maxTapDistance) {
            setState(GestureState::Failed);
            return;
        }
        setDeadline(touch.time + m_maxTapDuration);
    }
    m_mostTouches = qMax(m_mostTouches, int(touches().size()));
}

void TapGesture::touchMoved(const GestureTouch &touch) {
    if (QLineF(touch.beginLocation, touch.location).length() > m_slop)
        setState(GestureState::Failed);
}

void TapGesture::touchEnded(const GestureTouch &touch) {
    if (!touches().isEmpty())
        return;
    if (m_mostTouches < m_touchesRequired ||
        QLineF(touch.beginLocation, touch.location).length() > m_slop) {
        setState(GestureState::Failed);
        return;
    }
    m_mostTouches = 0;
    if (++m_tapCount == m_tapsRequired)
        setState(GestureState::Recognized);
    else
        setDeadline(touch.time + m_maxTapDelay);
}

void TapGesture::deadlineReached() {
    setState(GestureState::Failed);
}

void TapGesture::resetGesture() {
    m_tapCount = 0;
    m_mostTouches = 0;
}

bool TapGesture::prevents(const Gesture *other) const {
    const auto *tap = qobject_cast<const TapGesture *>(other);
    return !(tap && m_tapsRequired == 1 && tap->numTapsRequired() > 1);
}
