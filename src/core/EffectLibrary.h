#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

// The particle effects shipped in the application's "particles" folder: each a configuration
// (".pex") and a texture (".png") under the effect's name.
class EffectLibrary {
public:
    EffectLibrary() = delete;

    static const QStringList &effectNames();
    // Key: an effect name followed by "XML" (configuration) or "Texture" (image).
    static std::optional<QByteArray> getEffectXML(const QString &key);
    static std::optional<QImage> getEffectTexture(const QString &key);
};
