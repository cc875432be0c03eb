#pragma once

#include <QImage>
#include <QString>

// The splash logo: a crystal with the Persian and the Latin name, 360 points wide, on a
// transparent background (the stage behind it is the main colour). It is drawn at
// `pixelsPerPoint` pixels per point.
namespace Logotype {

QImage draw(qreal pixelsPerPoint, const QString &persianFamily, const QString &latinFamily);

} // namespace Logotype
