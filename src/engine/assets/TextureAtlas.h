#pragma once

#include "engine/display/Texture.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// Named regions of one page image, read from Starling/Sparrow XML.
class TextureAtlas {
public:
    // Refuses malformed XML, a root other than <TextureAtlas> and a null page, with a message in
    // `error`. SubTextures without a name or lying outside the page are skipped with a warning.
    static std::shared_ptr<TextureAtlas> fromXml(const QByteArray &xml, const QImage &page,
                                                 qreal scale, QString *error = nullptr);
    // The root's imagePath, or none when the XML is not an atlas.
    static std::optional<QString> readImagePath(const QByteArray &xml);

    QString imagePath() const { return m_imagePath; }
    const QImage &page() const { return m_page; }
    qreal scale() const { return m_scale; }

    std::shared_ptr<const Texture> getTexture(const QString &name) const;
    // Every texture whose name starts with `prefix` ("" for all), ordered by name
    // case-insensitively, code unit by code unit.
    std::vector<std::shared_ptr<const Texture>> getTextures(const QString &prefix = {}) const;
    QStringList getNames(const QString &prefix = {}) const;

    // The ordering used by prefix lookups.
    static void sortNames(QStringList &names);

private:
    TextureAtlas() = default;

    QString m_imagePath;
    QImage m_page;
    qreal m_scale = 1;
    QHash<QString, std::shared_ptr<const Texture>> m_textures;
};
