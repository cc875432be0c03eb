#pragma once

#include <QString>

#include <optional>

class Database;
struct ItemRecord;
struct ServiceConfiguration;

// What an item's tile shows in a home-page row or a chart panel, and the item panel's header:
// thumbnail, corner flag, name and type label. Built from the stored item.
class ItemTile {
public:
    QString itemid;
    QString name;
    QString typeLabel;
    QString thumbnail;
    // Texture of the type's icon in the atlas "asset", shown while the thumbnail is missing;
    // "" for a type outside the five.
    QString typeIcon;
    // Texture of the flag in the atlas "asset", "" for none; the ready flag sits at the bottom,
    // the new flag at the top.
    QString flag;
    bool flagAtTop = false;

    // `serverTime` decides the new flag, `config` where the thumbnail is loaded from and
    // `scaleFactor` its size.
    static ItemTile of(const ItemRecord &item, qint64 serverTime,
                       const ServiceConfiguration &config, int scaleFactor);
    // None when the item is not stored (or cannot be read).
    static std::optional<ItemTile> build(Database &db, const QString &itemid, qint64 serverTime,
                                         const ServiceConfiguration &config, int scaleFactor);
    // The thumbnail's path below the application storage folder or the content host.
    static QString thumbnailPath(const QString &itemid, int scaleFactor);
    static QString typeIconTexture(const QString &type);
};
