#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The entries of a row, the slider or a chart grid: item ids, in the order they were appended
// (the view lays them out left to right). What an entry shows comes from the subclass's roles.
class EntryListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by C++")
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    enum Role { ItemIdRole = Qt::UserRole + 1, FirstOwnRole };

    using QAbstractListModel::QAbstractListModel;

    void append(const QString &itemid);
    void clear();
    int count() const { return int(m_itemids.size()); }
    const QStringList &itemids() const { return m_itemids; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

protected:
    // The rows showing this item.
    QList<int> rowsOf(const QString &itemid) const;

private:
    QStringList m_itemids;
};
