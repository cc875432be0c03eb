#pragma once

#include "core/DisplayMetrics.h"

#include <QString>
#include <QUrl>

// The logotype shown while the texture set loads: the image made for the display's scale
// factor, in the application's "images" folder, and the scale that fits it to the stage.
class Splash {
public:
    Splash() = default;
    Splash(const QString &applicationDirectory, const DisplayMetrics &metrics);

    // Empty when there is no image for the scale factor (or once the splash is over).
    QUrl source() const { return m_source; }
    double scale() const { return m_scale; }
    void clear() { m_source.clear(); }

    // The image is drawn for a stage of 1080 / (4 - scale factor) design units.
    static double scaleFor(const DisplayMetrics &metrics);

private:
    QUrl m_source;
    double m_scale = 1;
};
