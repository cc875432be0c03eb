#pragma once

#include "engine/display/Texture.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QJsonDocument>
#include <QString>

#include <memory>
#include <optional>

// The regions of one DragonBones atlas page, as textures that share the decoded image.
class TextureAtlasData {
public:
    // Refuses a document that is not an atlas object and a null image, with a message in
    // *error. SubTextures without a name or reaching outside the image are skipped with a
    // warning; their displays then draw nothing.
    static std::optional<TextureAtlasData> fromJson(const QJsonDocument &document,
                                                    const QImage &image, QString *error);
    static std::optional<TextureAtlasData> fromJson(const QByteArray &json, const QImage &image,
                                                    QString *error);

    QString name() const { return m_name; }
    QString imagePath() const { return m_imagePath; }
    qreal scale() const { return m_scale; }
    const QImage &image() const { return m_image; }
    int textureCount() const { return int(m_textures.size()); }
    std::shared_ptr<const Texture> texture(const QString &name) const {
        return m_textures.value(name);
    }

private:
    QString m_name;
    QString m_imagePath;
    qreal m_scale = 1.0;
    QImage m_image;
    QHash<QString, std::shared_ptr<const Texture>> m_textures;
};
