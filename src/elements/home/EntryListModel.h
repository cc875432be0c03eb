#pragma once

#include <QAbstractListModel>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The entries of a row, the slider or a chart grid: records with at least "itemid", in the
// order they were appended (the view lays them out left to right). What a renderer shows for
// an entry, its accessory, comes from the owner's function, which caches it.
class EntryListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by C++")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { ItemIdRole = Qt::UserRole + 1, ChartIdRole, RecordRole, AccessoryRole };
    // An invalid QVariant when the entry shows nothing.
    using Accessory = std::function<QVariant(const QVariantMap &entry)>;

    explicit EntryListModel(Accessory accessory, QObject *parent = nullptr);

    void append(const QVariantMap &entry);
    void clear();
    // The accessories of the entries of this item have changed.
    void refresh(const QString &itemid);
    int count() const { return int(m_entries.size()); }
    const QList<QVariantMap> &entries() const { return m_entries; }
    Q_INVOKABLE QVariantMap entry(int index) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    Accessory m_accessory;
    QList<QVariantMap> m_entries;
};
