#include "core/DisplayMetrics.h"

#include "platform/AndroidUtilities.h"

QSize DisplayMetrics::measureScreen(AndroidUtilities &device) {
    if (!device.isAndroid())
        return device.nativeStageSize();
    QSize size = device.screenSupported() ? device.screenSize() : device.nativeStageSize();
    if (size.width() > size.height())
        size.transpose();
    if (device.systemSupported()) {
        device.initSystem();
        const double densityIndependent = device.statusBarHeight() / (device.screenDpi() / 160.0);
        if (device.apiLevel() >= 27 && densityIndependent > 25)
            size.setHeight(size.height() - device.statusBarHeight());
    }
    return size;
}

int DisplayMetrics::scaleFactorFor(int widthPixels) {
    if (widthPixels <= 360)
        return 1;
    if (widthPixels <= 540)
        return 2;
    return 3;
}

DisplayMetrics DisplayMetrics::compute(QSize screenPixels, int dpi) {
    DisplayMetrics metrics;
    metrics.scaleFactor = scaleFactorFor(screenPixels.width());
    metrics.stageWidth = screenPixels.width() / metrics.scaleFactor;
    metrics.stageHeight = screenPixels.height() / metrics.scaleFactor;
    metrics.positionRatioX = metrics.stageWidth / 1080.0;
    metrics.positionRatioY = metrics.stageHeight / 1920.0;
    metrics.itemRatio = screenPixels.width() * (4 - metrics.scaleFactor) / 1080.0;
    metrics.touchSize =
        FingerMillimetres / 25.4 * (dpi > 0 ? dpi : BaselineDpi) / metrics.scaleFactor;
    return metrics;
}
