#pragma once

#include "engine/gestures/Gesture.h"

// A press held for the minimum duration without moving beyond the allowed movement. It begins
// while the fingers are still down; moves then report Changed and the lift Ended.
class LongPressGesture : public Gesture {
    Q_OBJECT

public:
    explicit LongPressGesture(QObject *target, GestureManager *manager = nullptr);

    void setMinPressDuration(int ms) { m_minPressDuration = ms; }
    // Before recognition, screen pixels.
    void setAllowableMovement(qreal pixels) { m_allowableMovement = pixels; }

protected:
    void touchBegan(const GestureTouch &touch) override;
    void touchMoved(const GestureTouch &touch) override;
    void touchEnded(const GestureTouch &touch) override;
    void deadlineReached() override;

private:
    const int m_touchesRequired = 1;
    int m_minPressDuration = 500;
    qreal m_allowableMovement;
};
