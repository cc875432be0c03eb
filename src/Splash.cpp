/*
 * Picks the logotype made for the display's scale factor and its scale; a missing image leaves the
 * source empty.
 */
#include "Splash.h"

#include "utils/Logging.h"

#include <QFile>

Splash::Splash(const QString &applicationDirectory, const DisplayMetrics &metrics)
    : m_scale(scaleFor(metrics)) {
    const QString image =
        applicationDirectory + QStringLiteral("/images/%1x/logotype.png").arg(metrics.scaleFactor);
    if (QFile::exists(image))
        m_source = QUrl::fromLocalFile(image);
    else
        qCWarning(lcStartup) << "no splash image at" << image;
}

double Splash::scaleFor(const DisplayMetrics &metrics) {
    // Scale factor 2 on a stage 1080 wide: 1080 / (1080 / 2) = 2.
    return metrics.stageWidth / (1080.0 / (4 - metrics.scaleFactor));
}
