#include "engine/skeleton/TextureAtlasData.h"

#include "engine/EngineLogging.h"
#include "engine/skeleton/SkeletonJson.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

std::optional<TextureAtlasData> TextureAtlasData::fromJson(const QByteArray &json,
                                                           const QImage &image, QString *error) {
    const std::optional<QJsonDocument> document = SkeletonJson::document(json, u"atlas", error);
    return document ? fromJson(*document, image, error) : std::nullopt;
}

std::optional<TextureAtlasData> TextureAtlasData::fromJson(const QJsonDocument &document,
                                                           const QImage &image, QString *error) {
    const auto fail = [error](const QString &message) -> std::optional<TextureAtlasData> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    if (!document.isObject())
        return fail(u"atlas JSON is not an object"_s);
    if (image.isNull())
        return fail(u"atlas has no image"_s);
    const QJsonObject root = document.object();
    const QJsonValue subTextures = root.value(QLatin1String("SubTexture"));
    if (!subTextures.isArray())
        return fail(u"atlas JSON has no SubTexture list"_s);

    TextureAtlasData atlas;
    atlas.m_name = SkeletonJson::string(root, QLatin1String("name"));
    atlas.m_imagePath = SkeletonJson::string(root, QLatin1String("imagePath"));
    const double scale = SkeletonJson::number(root, QLatin1String("scale"), 1.0);
    atlas.m_scale = scale > 0.0 ? scale : 1.0;
    atlas.m_image = image;
    const QRectF page(0, 0, image.width(), image.height());
    const auto number = [](const QJsonObject &object, const char *key) {
        return SkeletonJson::number(object, QLatin1String(key), 0.0);
    };
    for (const QJsonValue &value : subTextures.toArray()) {
        const QJsonObject object = value.toObject();
        const QString name = SkeletonJson::string(object, QLatin1String("name"));
        const QRectF region(number(object, "x"), number(object, "y"), number(object, "width"),
                            number(object, "height"));
        if (name.isEmpty() || region.width() <= 0 || region.height() <= 0 ||
            !page.contains(region)) {
            qCWarning(lcEngineSkeleton)
                << "atlas" << atlas.m_name << "skips SubTexture" << name << "with region" << region
                << "on a page of" << image.size();
            continue;
        }
        QRectF frame(number(object, "frameX"), number(object, "frameY"),
                     number(object, "frameWidth"), number(object, "frameHeight"));
        if (frame.width() <= 0 || frame.height() <= 0)
            frame = QRectF();
        const bool rotated = SkeletonJson::boolean(object, QLatin1String("rotated"), false);
        atlas.m_textures.insert(
            name, std::make_shared<const Texture>(image, region, rotated, frame, atlas.m_scale));
    }
    return atlas;
}
