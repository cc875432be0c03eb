#pragma once

#include "elements/home/EntryListModel.h"
#include "elements/home/ItemTile.h"

#include <QHash>

#include <functional>
#include <optional>

// The item tiles of a home-page row or a chart panel's grid, one role per field a tile shows.
// A tile is built the first time a view asks for it and kept, also across clear(), until
// forgetTiles(); an item that is not stored shows nothing ("stored" is false).
class TileListModel : public EntryListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by C++")

public:
    enum Role {
        StoredRole = FirstOwnRole,
        NameRole,
        TypeLabelRole,
        ThumbnailRole,
        TypeIconRole,
        FlagRole,
        FlagAtTopRole
    };
    using Builder = std::function<std::optional<ItemTile>(const QString &itemid)>;

    explicit TileListModel(Builder build, QObject *parent = nullptr);

    // The item changed in the database: its tile, if built, is built again, and the views hear
    // of the fields that changed.
    void refresh(const QString &itemid);
    void forgetTiles();
    qsizetype builtTileCount() const { return m_tiles.size(); }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    // None when the item is not stored.
    const ItemTile *tile(const QString &itemid) const;
    static QVariant field(const ItemTile *tile, int role);

    Builder m_build;
    mutable QHash<QString, ItemTile> m_tiles;
};
