#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// The particle images of the fifteen effects. They are white or pale so that the colours of
// each effect's configuration tint them.
namespace ParticleTextures {

QStringList effectNames();
// An empty image for a name that is not an effect.
QImage draw(const QString &effect);

} // namespace ParticleTextures
