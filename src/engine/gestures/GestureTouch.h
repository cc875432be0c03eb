#pragma once

#include <QPointF>

// One finger (or the mouse) as a recogniser sees it; positions in screen pixels, times in
// milliseconds of the gesture clock.
struct GestureTouch {
    int id = 0;
    QPointF beginLocation;
    QPointF location;
    qint64 beginTime = 0;
    qint64 time = 0;
};
