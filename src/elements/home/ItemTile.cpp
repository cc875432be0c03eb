#include "elements/home/ItemTile.h"

#include "core/Cache.h"
#include "core/Database.h"
#include "core/ItemTraits.h"
#include "core/events/MyEvent.h"

using namespace Qt::StringLiterals;

std::optional<ItemTile> ItemTile::build(Database &db, const QString &itemid, qint64 serverTime,
                                        int scaleFactor) {
    const auto result = db.getItem(itemid);
    if (!result || !result->data || result->data->isEmpty())
        return std::nullopt;
    const QVariantMap &item = result->data->first();
    const auto flag = ItemTraits::flag(item.value(u"status"_s).toString(),
                                       item.value(u"creationtime"_s).toLongLong(), serverTime);
    ItemTile tile;
    tile.itemid = itemid;
    tile.name = item.value(u"name"_s).toString();
    const QString type = item.value(u"type"_s).toString();
    tile.typeLabel = MyEvent::typeLabel(type);
    tile.typeIcon = typeIconTexture(type);
    tile.thumbnail = Cache::getImageSource(thumbnailPath(itemid, scaleFactor));
    tile.flag = ItemTraits::flagTexture(flag);
    tile.flagAtTop = flag == ItemTraits::Flag::New;
    return tile;
}

QString ItemTile::thumbnailPath(const QString &itemid, int scaleFactor) {
    return u"img/"_s + itemid + u'_' + QString::number(scaleFactor) + u"x.jpg"_s;
}

QString ItemTile::typeIconTexture(const QString &type) {
    // The five types are exactly those with a label; each icon is named after its type.
    return MyEvent::typeLabel(type).isEmpty() ? QString() : type + u"icon"_s;
}

QVariantMap ItemTile::toVariant() const {
    return {{u"itemid"_s, itemid},       {u"name"_s, name},         {u"typeLabel"_s, typeLabel},
            {u"thumbnail"_s, thumbnail}, {u"typeIcon"_s, typeIcon}, {u"flag"_s, flag},
            {u"flagAtTop"_s, flagAtTop}};
}
