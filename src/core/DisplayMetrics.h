#pragma once

#include <QSize>

class AndroidUtilities;

// The screen's measurement in portrait and the display metrics every screen lays out with,
// fixed once at start and handed to those that lay out. The initial values are those of a
// 360 × 640 screen.
struct DisplayMetrics {
    int scaleFactor = 1;
    int stageWidth = 360;
    int stageHeight = 640;
    double positionRatioX = 1.0 / 3.0;
    double positionRatioY = 1.0 / 3.0;
    double itemRatio = 1.0;

    // Screen pixels after the portrait and status-bar rules.
    static QSize measureScreen(AndroidUtilities &device);
    static DisplayMetrics compute(QSize screenPixels);
    static int scaleFactorFor(int widthPixels);

    friend bool operator==(const DisplayMetrics &, const DisplayMetrics &) = default;
};
