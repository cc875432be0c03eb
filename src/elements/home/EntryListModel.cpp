#include "elements/home/EntryListModel.h"

using namespace Qt::StringLiterals;

EntryListModel::EntryListModel(Accessory accessory, QObject *parent)
    : QAbstractListModel(parent)
    , m_accessory(std::move(accessory)) {}

void EntryListModel::append(const QVariantMap &entry) {
    beginInsertRows({}, count(), count());
    m_entries.append(entry);
    endInsertRows();
    Q_EMIT countChanged();
}

void EntryListModel::clear() {
    if (m_entries.isEmpty())
        return;
    beginResetModel();
    m_entries.clear();
    endResetModel();
    Q_EMIT countChanged();
}

void EntryListModel::refresh(const QString &itemid) {
    for (int row = 0; row < count(); ++row) {
        if (m_entries.at(row).value(u"itemid"_s).toString() == itemid)
            Q_EMIT dataChanged(index(row), index(row), {AccessoryRole});
    }
}

QVariantMap EntryListModel::entry(int index) const {
    return index >= 0 && index < count() ? m_entries.at(index) : QVariantMap();
}

int EntryListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant EntryListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= count())
        return {};
    const QVariantMap &entry = m_entries.at(index.row());
    switch (role) {
    case ItemIdRole:
        return entry.value(u"itemid"_s);
    case ChartIdRole:
        return entry.value(u"chartid"_s);
    case RecordRole:
        return entry;
    case AccessoryRole:
        return m_accessory ? m_accessory(entry) : QVariant();
    default:
        return {};
    }
}

QHash<int, QByteArray> EntryListModel::roleNames() const {
    return {{ItemIdRole, "itemid"},
            {ChartIdRole, "chartid"},
            {RecordRole, "record"},
            {AccessoryRole, "accessory"}};
}
