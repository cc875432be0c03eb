#pragma once

#include <QSize>

class AndroidUtilities;

// The screen's measurement in portrait and the display metrics every screen lays out with.
struct DisplayMetrics {
    int scaleFactor = 1;
    int stageWidth = 0;
    int stageHeight = 0;
    double positionRatioX = 0;
    double positionRatioY = 0;
    double itemRatio = 0;
    int largeFontSize = 0;
    int normalFontSize = 0;
    int smallFontSize = 0;

    // Screen pixels after the portrait and status-bar rules.
    static QSize measureScreen(AndroidUtilities &device);
    static DisplayMetrics compute(QSize screenPixels);
    static int scaleFactorFor(int widthPixels);
    void applyToCache() const;
};
