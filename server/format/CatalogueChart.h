#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// A chart of the catalogue folder's "catalogue.json", as the sample content writes it and the
// development service reads it: its items in home-page order.
struct CatalogueChart {
    QString chartid;
    QString name;
    QStringList items;
    // How many of the chart's items the login answer carries; -1 for all of them.
    int loginItems = -1;

    QJsonObject toJson() const;
    // Takes the members as they stand; the reader checks them against the rest of the file.
    static CatalogueChart fromJson(const QJsonObject &object);
};
