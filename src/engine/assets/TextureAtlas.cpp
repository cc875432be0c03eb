#include "engine/assets/TextureAtlas.h"

#include "engine/EngineLogging.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
qreal number(const QXmlStreamAttributes &attributes, QLatin1StringView name) {
    bool ok = false;
    const qreal value = attributes.value(name).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// "walk0001" → "walk": the name without its trailing digits.
QString stem(const QString &name) {
    qsizetype end = name.size();
    while (end > 0 && name.at(end - 1).isDigit())
        --end;
    return name.left(end);
}
} // namespace

std::optional<QString> TextureAtlas::readImagePath(const QByteArray &xml) {
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement() || reader.name() != u"TextureAtlas")
        return std::nullopt;
    return reader.attributes().value("imagePath"_L1).toString();
}

std::shared_ptr<TextureAtlas> TextureAtlas::fromXml(const QByteArray &xml, const QImage &page,
                                                    qreal scale, QString *error) {
    const auto fail = [&](const QString &message) -> std::shared_ptr<TextureAtlas> {
        if (error)
            *error = message;
        return nullptr;
    };
    if (page.isNull())
        return fail(u"atlas without an image"_s);

    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement())
        return fail(u"not XML: "_s + reader.errorString());
    if (reader.name() != u"TextureAtlas")
        return fail(u"root element is not TextureAtlas"_s);

    std::shared_ptr<TextureAtlas> atlas(new TextureAtlas);
    atlas->m_imagePath = reader.attributes().value("imagePath"_L1).toString();
    atlas->m_page = page;
    atlas->m_scale = scale > 0 ? scale : 1.0;
    const QRectF pageRect(QPointF(0, 0), QSizeF(page.size()));

    struct Pivot {
        QString name;
        QPointF pivot;
    };
    std::vector<Pivot> pivots;
    QHash<QString, QPointF> pivotsByStem;

    while (reader.readNextStartElement()) {
        if (reader.name() != u"SubTexture") {
            reader.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes a = reader.attributes();
        reader.skipCurrentElement();
        const QString name = a.value("name"_L1).toString();
        const QRectF region(number(a, "x"_L1), number(a, "y"_L1), number(a, "width"_L1),
                            number(a, "height"_L1));
        if (name.isEmpty()) {
            qCWarning(lcEngineAssets)
                << "atlas" << atlas->m_imagePath << ": SubTexture without name";
            continue;
        }
        const bool inside = region.x() >= 0 && region.y() >= 0 && region.width() >= 0 &&
                            region.height() >= 0 && region.right() <= pageRect.right() &&
                            region.bottom() <= pageRect.bottom();
        if (!inside) {
            qCWarning(lcEngineAssets) << "atlas" << atlas->m_imagePath << ": region of" << name
                                      << "lies outside the image";
            continue;
        }
        const QRectF frame(number(a, "frameX"_L1), number(a, "frameY"_L1),
                           number(a, "frameWidth"_L1), number(a, "frameHeight"_L1));
        const bool rotated = a.value("rotated"_L1).compare(u"true", Qt::CaseInsensitive) == 0;
        const bool hasPivot = a.hasAttribute("pivotX"_L1) || a.hasAttribute("pivotY"_L1);
        const QPointF pivot(number(a, "pivotX"_L1), number(a, "pivotY"_L1));
        if (hasPivot && !pivotsByStem.contains(stem(name)))
            pivotsByStem.insert(stem(name), pivot);
        pivots.push_back({name, hasPivot ? pivot : QPointF(qQNaN(), qQNaN())});
        atlas->m_textures.insert(name, std::make_shared<const Texture>(page, region, rotated, frame,
                                                                       atlas->m_scale, pivot));
    }
    if (reader.hasError())
        return fail(u"malformed XML: "_s + reader.errorString());

    // A numbered series whose first frame alone carries a pivot shares it.
    for (const Pivot &entry : pivots) {
        if (!std::isnan(entry.pivot.x()))
            continue;
        const auto shared = pivotsByStem.constFind(stem(entry.name));
        if (shared == pivotsByStem.constEnd())
            continue;
        const std::shared_ptr<const Texture> &texture = atlas->m_textures.value(entry.name);
        atlas->m_textures.insert(entry.name, std::make_shared<const Texture>(
                                                 page, texture->region(), texture->rotated(),
                                                 QRectF(texture->frame().topLeft() * atlas->m_scale,
                                                        texture->frame().size() * atlas->m_scale),
                                                 atlas->m_scale, *shared));
    }
    return atlas;
}

std::shared_ptr<const Texture> TextureAtlas::getTexture(const QString &name) const {
    return m_textures.value(name);
}

QStringList TextureAtlas::getNames(const QString &prefix) const {
    QStringList names;
    for (auto it = m_textures.cbegin(); it != m_textures.cend(); ++it) {
        if (it.key().startsWith(prefix))
            names.append(it.key());
    }
    sortNames(names);
    return names;
}

std::vector<std::shared_ptr<const Texture>> TextureAtlas::getTextures(const QString &prefix) const {
    std::vector<std::shared_ptr<const Texture>> textures;
    const QStringList names = getNames(prefix);
    textures.reserve(size_t(names.size()));
    for (const QString &name : names)
        textures.push_back(m_textures.value(name));
    return textures;
}

void TextureAtlas::sortNames(QStringList &names) {
    // Lower-cased code unit order, not a natural sort: "f10" before "f2". Ties keep case order so
    // the result does not depend on hash order.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int folded = a.toLower().compare(b.toLower(), Qt::CaseSensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
}
