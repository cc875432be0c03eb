#include "elements/home/ItemTile.h"

#include "core/Database.h"
#include "core/ItemTraits.h"
#include "core/ServiceConfiguration.h"
#include "utils/CatalogueId.h"

using namespace Qt::StringLiterals;

ItemTile ItemTile::of(const ItemRecord &item, qint64 serverTime, const ServiceConfiguration &config,
                      int scaleFactor) {
    const auto flag = ItemTraits::flag(item.status, item.creationtime, serverTime);
    ItemTile tile;
    tile.itemid = item.itemid;
    tile.name = item.name;
    tile.typeLabel = ItemTraits::typeLabel(item.type);
    tile.typeIcon = typeIconTexture(item.type);
    tile.thumbnail = config.getImageSource(thumbnailPath(item.itemid, scaleFactor));
    tile.flag = ItemTraits::flagTexture(flag);
    tile.flagAtTop = flag == ItemTraits::Flag::New;
    return tile;
}

std::optional<ItemTile> ItemTile::build(Database &db, const QString &itemid, qint64 serverTime,
                                        const ServiceConfiguration &config, int scaleFactor) {
    // An id that is not plain (stored before ids were checked) names no picture and no item
    // folder: it has no tile.
    if (!CatalogueId::isValid(itemid))
        return std::nullopt;
    const auto item = db.getItem(itemid);
    if (!item)
        return std::nullopt;
    return of(*item, serverTime, config, scaleFactor);
}

QString ItemTile::thumbnailPath(const QString &itemid, int scaleFactor) {
    return u"img/"_s + itemid + u'_' + QString::number(scaleFactor) + u"x.jpg"_s;
}

QString ItemTile::typeIconTexture(const QString &type) {
    // The five types are exactly those with a label; each icon is named after its type.
    return ItemTraits::typeLabel(type).isEmpty() ? QString() : type + u"icon"_s;
}
