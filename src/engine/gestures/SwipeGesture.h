#pragma once

#include "engine/gestures/Gesture.h"

#include <QFlags>

// A quick straight stroke: the finger travels the minimum offset along one axis within the
// maximum duration. The offsets are reported along that axis only, the other being 0.
class SwipeGesture : public Gesture {
    Q_OBJECT

public:
    enum Direction { Right = 1, Left = 2, Up = 4, Down = 8 };
    Q_DECLARE_FLAGS(Directions, Direction)
    static constexpr Directions AllDirections{Right | Left | Up | Down};

    explicit SwipeGesture(QObject *target, GestureManager *manager = nullptr);

    // Of the recognised swipe, screen pixels, y pointing down.
    qreal offsetX() const { return m_offset.x(); }
    qreal offsetY() const { return m_offset.y(); }

protected:
    void touchBegan(const GestureTouch &touch) override;
    void touchMoved(const GestureTouch &touch) override;
    void touchEnded(const GestureTouch &touch) override;
    void deadlineReached() override;
    void resetGesture() override;

private:
    // Recognises or fails once the stroke is long enough; true when it has decided.
    bool judge(const GestureTouch &touch);

    const Directions m_directions = AllDirections;
    const int m_touchesRequired = 1;
    // Screen pixels.
    const qreal m_minOffset;
    const int m_maxDuration = 500;
    QPointF m_offset;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SwipeGesture::Directions)
