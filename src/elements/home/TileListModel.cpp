#include "elements/home/TileListModel.h"

namespace {

constexpr int TileRoles[] = {TileListModel::StoredRole,    TileListModel::NameRole,
                             TileListModel::TypeLabelRole, TileListModel::ThumbnailRole,
                             TileListModel::TypeIconRole,  TileListModel::FlagRole,
                             TileListModel::FlagAtTopRole};

} // namespace

TileListModel::TileListModel(Builder build, QObject *parent)
    : EntryListModel(parent)
    , m_build(std::move(build)) {}

const ItemTile *TileListModel::tile(const QString &itemid) const {
    auto cached = m_tiles.constFind(itemid);
    if (cached == m_tiles.constEnd()) {
        // Not kept when absent: the item may be stored by the time the view asks again.
        auto built = m_build(itemid);
        if (!built)
            return nullptr;
        cached = m_tiles.insert(itemid, std::move(*built));
    }
    return &*cached;
}

QVariant TileListModel::field(const ItemTile *tile, int role) {
    // Typed values even for a missing tile: the delegates' properties are typed.
    switch (role) {
    case StoredRole:
        return tile != nullptr;
    case NameRole:
        return tile ? tile->name : QString();
    case TypeLabelRole:
        return tile ? tile->typeLabel : QString();
    case ThumbnailRole:
        return tile ? tile->thumbnail : QString();
    case TypeIconRole:
        return tile ? tile->typeIcon : QString();
    case FlagRole:
        return tile ? tile->flag : QString();
    case FlagAtTopRole:
        return tile && tile->flagAtTop;
    default:
        return {};
    }
}

QVariant TileListModel::data(const QModelIndex &index, int role) const {
    if (role < StoredRole || role > FlagAtTopRole || !index.isValid() || index.row() >= count())
        return EntryListModel::data(index, role);
    return field(tile(itemids().at(index.row())), role);
}

void TileListModel::refresh(const QString &itemid) {
    const auto cached = m_tiles.find(itemid);
    if (cached == m_tiles.end())
        return;
    const auto rebuilt = m_build(itemid);
    if (!rebuilt)
        return;
    QList<int> changed;
    for (int role : TileRoles) {
        if (field(&*cached, role) != field(&*rebuilt, role))
            changed << role;
    }
    *cached = *rebuilt;
    if (changed.isEmpty())
        return;
    for (int row : rowsOf(itemid))
        Q_EMIT dataChanged(index(row), index(row), changed);
}

void TileListModel::forgetTiles() {
    m_tiles.clear();
}

QHash<int, QByteArray> TileListModel::roleNames() const {
    QHash<int, QByteArray> names = EntryListModel::roleNames();
    names.insert({{StoredRole, "stored"},
                  {NameRole, "name"},
                  {TypeLabelRole, "typeLabel"},
                  {ThumbnailRole, "thumbnail"},
                  {TypeIconRole, "typeIcon"},
                  {FlagRole, "flag"},
                  {FlagAtTopRole, "flagAtTop"}});
    return names;
}
