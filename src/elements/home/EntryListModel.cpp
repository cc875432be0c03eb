#include "elements/home/EntryListModel.h"

void EntryListModel::append(const QString &itemid) {
    beginInsertRows({}, count(), count());
    m_itemids.append(itemid);
    endInsertRows();
    Q_EMIT countChanged();
}

void EntryListModel::clear() {
    if (m_itemids.isEmpty())
        return;
    beginResetModel();
    m_itemids.clear();
    endResetModel();
    Q_EMIT countChanged();
}

QList<int> EntryListModel::rowsOf(const QString &itemid) const {
    QList<int> rows;
    for (int row = 0; row < count(); ++row) {
        if (m_itemids.at(row) == itemid)
            rows << row;
    }
    return rows;
}

int EntryListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant EntryListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= count() || role != ItemIdRole)
        return {};
    return m_itemids.at(index.row());
}

QHash<int, QByteArray> EntryListModel::roleNames() const {
    return {{ItemIdRole, "itemid"}};
}
