#include "AtlasJson.h"

#include "AtlasPacker.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

QJsonObject atlasJson(const AtlasPacker &atlas, const QString &name) {
    QJsonArray regions;
    for (const AtlasPacker::Region &region : atlas.regions()) {
        regions.append(QJsonObject{{u"name"_s, region.name},
                                   {u"x"_s, region.rect.x()},
                                   {u"y"_s, region.rect.y()},
                                   {u"width"_s, region.rect.width()},
                                   {u"height"_s, region.rect.height()}});
    }
    return QJsonObject{{u"name"_s, name},
                       {u"imagePath"_s, u"5"_s},
                       {u"width"_s, atlas.image().width()},
                       {u"height"_s, atlas.image().height()},
                       {u"scale"_s, 1},
                       {u"SubTexture"_s, regions}};
}
