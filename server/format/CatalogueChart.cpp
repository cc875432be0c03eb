#include "CatalogueChart.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

QJsonObject CatalogueChart::toJson() const {
    QJsonObject object{{u"chartid"_s, chartid},
                       {u"name"_s, name},
                       {u"items"_s, QJsonArray::fromStringList(items)}};
    if (loginItems >= 0)
        object.insert(u"loginItems"_s, loginItems);
    return object;
}

CatalogueChart CatalogueChart::fromJson(const QJsonObject &object) {
    CatalogueChart chart;
    chart.chartid = object.value(u"chartid").toString();
    chart.name = object.value(u"name").toString();
    for (const QJsonValue &id : object.value(u"items").toArray())
        chart.items.append(id.toString());
    chart.loginItems = object.value(u"loginItems").toInt(-1);
    return chart;
}
