#pragma once

#include <QSize>

class AndroidUtilities;

// The screen's measurement in portrait and the display metrics every screen lays out with,
// fixed once at start and handed to those that lay out. The initial values are those of a
// 360 × 640 screen of Android's baseline density.
struct DisplayMetrics {
    // The side of the smallest square a finger hits reliably.
    static constexpr double FingerMillimetres = 9;
    static constexpr int BaselineDpi = 160;

    int scaleFactor = 1;
    int stageWidth = 360;
    int stageHeight = 640;
    double positionRatioX = 1.0 / 3.0;
    double positionRatioY = 1.0 / 3.0;
    double itemRatio = 1.0;
    // FingerMillimetres on the screen, in stage units.
    double touchSize = FingerMillimetres / 25.4 * BaselineDpi;

    // Screen pixels after the portrait and status-bar rules.
    static QSize measureScreen(AndroidUtilities &device);
    // `dpi`: the screen's density, pixels per inch.
    static DisplayMetrics compute(QSize screenPixels, int dpi = BaselineDpi);
    static int scaleFactorFor(int widthPixels);

    friend bool operator==(const DisplayMetrics &, const DisplayMetrics &) = default;
};
