#pragma once

#include "engine/gestures/Gesture.h"

// One or more taps with a number of fingers. Each tap must lift within the maximum duration
// and without moving further than the slop; each further tap must begin within the maximum
// delay after the previous one ended, near the first.
class TapGesture : public Gesture {
    Q_OBJECT

public:
    explicit TapGesture(QObject *target, GestureManager *manager = nullptr);

    int numTapsRequired() const { return m_tapsRequired; }
    void setNumTapsRequired(int count) { m_tapsRequired = qMax(1, count); }
    void setMaxTapDelay(int ms) { m_maxTapDelay = ms; }

protected:
    void touchBegan(const GestureTouch &touch) override;
    void touchMoved(const GestureTouch &touch) override;
    void touchEnded(const GestureTouch &touch) override;
    void deadlineReached() override;
    void resetGesture() override;
    bool prevents(const Gesture *other) const override;

private:
    const int m_touchesRequired = 1;
    int m_tapsRequired = 1;
    const int m_maxTapDuration = 1500;
    int m_maxTapDelay = 400;
    const qreal m_slop;
    const qreal m_maxTapDistance;
    int m_tapCount = 0;
    int m_mostTouches = 0;
    QPointF m_firstTapLocation;
};
