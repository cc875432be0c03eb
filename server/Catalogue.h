#pragma once

#include "CatalogueChart.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The catalogue folder's "catalogue.json": release information, charts in home-page order,
// and every item with its details. Read once at start and never changed, so the request
// threads share it without locking.
class Catalogue {
public:
    // Returns none and a message naming the bad member when the file is unreadable or
    // inconsistent (a chart naming an unknown item, an item of an unknown type…).
    static std::optional<Catalogue> load(const QString &folder, QString *error);

    QJsonObject loginAnswer(qint64 now, qint64 previousLogin) const;
    std::optional<QJsonArray> chartItems(const QString &chartid, qsizetype offset, qsizetype limit,
                                         qint64 now) const;
    std::optional<QJsonObject> itemInfo(const QString &itemid, qint64 now) const;
    bool hasItem(const QString &itemid) const { return m_items.contains(itemid); }

private:
    QJsonObject catalogueItem(const QString &itemid, qint64 now) const;

    QString m_folder;
    QJsonObject m_update;
    QList<CatalogueChart> m_charts;
    QHash<QString, QJsonObject> m_items;
};
