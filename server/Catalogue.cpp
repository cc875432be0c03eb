#include "Catalogue.h"

#include "utils/CatalogueId.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

const QStringList &itemTypes() {
    static const QStringList types = {QStringLiteral("story"), QStringLiteral("song"),
                                      QStringLiteral("lullaby"), QStringLiteral("newborn"),
                                      QStringLiteral("game")};
    return types;
}

// Catalogue times below zero are relative to the service's clock, so that sample items stay
// "new" however old the built catalogue is.
qint64 resolveTime(const QJsonValue &value, qint64 now) {
    const auto seconds = static_cast<qint64>(value.toDouble());
    return seconds < 0 ? now + seconds : seconds;
}

bool failWith(QString *error, const QString &message) {
    *error = message;
    return false;
}

bool checkItem(const QJsonObject &item, QString *error) {
    const QString id = item.value(u"itemid").toString();
    if (!CatalogueId::isValid(id))
        return failWith(error, QStringLiteral("item with a missing or malformed itemid"));
    const QString where = QStringLiteral("item ") + id + QStringLiteral(": ");
    for (const char *member : {"name", "selltype"}) {
        if (!item.value(QLatin1String(member)).isString())
            return failWith(error, where + QLatin1String(member) + QStringLiteral(" is not text"));
    }
    if (!itemTypes().contains(item.value(u"type").toString()))
        return failWith(error, where + QStringLiteral("unknown type"));
    for (const char *member : {"price", "installcount", "avgrate", "creationtime"}) {
        if (!item.value(QLatin1String(member)).isDouble())
            return failWith(error,
                            where + QLatin1String(member) + QStringLiteral(" is not a number"));
    }
    return true;
}

} // namespace

std::optional<Catalogue> Catalogue::load(const QString &folder, QString *error) {
    QFile file(QDir(folder).filePath(QStringLiteral("catalogue.json")));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + file.fileName();
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!document.isObject()) {
        *error = file.fileName() + QStringLiteral(": not a JSON object (") +
                 parseError.errorString() + u')';
        return std::nullopt;
    }
    const QJsonObject root = document.object();

    Catalogue catalogue;
    catalogue.m_folder = folder;
    catalogue.m_update = root.value(u"update").toObject();
    for (const QJsonValue &value : root.value(u"items").toArray()) {
        const QJsonObject item = value.toObject();
        if (!checkItem(item, error))
            return std::nullopt;
        catalogue.m_items.insert(item.value(u"itemid").toString(), item);
    }
    for (const QJsonValue &value : root.value(u"charts").toArray()) {
        const QJsonObject object = value.toObject();
        const CatalogueChart chart = CatalogueChart::fromJson(object);
        if (!CatalogueId::isValid(chart.chartid) || chart.name.isEmpty()) {
            *error = QStringLiteral("chart with a missing or malformed chartid, or without name");
            return std::nullopt;
        }
        for (const QString &id : chart.items) {
            if (!catalogue.m_items.contains(id)) {
                *error = QStringLiteral("chart ") + chart.chartid +
                         QStringLiteral(" names an unknown item");
                return std::nullopt;
            }
        }
        catalogue.m_charts.append(chart);
    }
    return catalogue;
}

QJsonObject Catalogue::catalogueItem(const QString &itemid, qint64 now) const {
    const QJsonObject item = m_items.value(itemid);
    return QJsonObject{{u"itemid"_s, itemid},
                       {u"name"_s, item.value(u"name")},
                       {u"price"_s, item.value(u"price")},
                       {u"type"_s, item.value(u"type")},
                       {u"selltype"_s, item.value(u"selltype")},
                       {u"installcount"_s, item.value(u"installcount")},
                       {u"avgrate"_s, item.value(u"avgrate")},
                       {u"creationtime"_s, resolveTime(item.value(u"creationtime"), now)}};
}

QJsonObject Catalogue::loginAnswer(qint64 now, qint64 previousLogin) const {
    QJsonArray charts;
    for (const CatalogueChart &chart : m_charts) {
        QJsonArray items;
        const qsizetype count = chart.loginItems < 0
                                    ? chart.items.size()
                                    : qMin<qsizetype>(chart.loginItems, chart.items.size());
        for (qsizetype i = 0; i < count; ++i)
            items.append(catalogueItem(chart.items[i], now));
        charts.append(QJsonObject{{u"chartid"_s, chart.chartid},
                                  {u"name"_s, chart.name},
                                  {u"items"_s, items},
                                  {u"itemsStr"_s, chart.items.join(u';')}});
    }
    QJsonObject answer{{u"charts"_s, charts},
                       {u"lastlogintime"_s,
                        QString(QString::number(now) + u';' + QString::number(previousLogin))}};
    if (!m_update.isEmpty())
        answer.insert(u"update"_s, m_update);
    return answer;
}

std::optional<QJsonArray> Catalogue::chartItems(const QString &chartid, qsizetype offset,
                                                qsizetype limit, qint64 now) const {
    for (const CatalogueChart &chart : m_charts) {
        if (chart.chartid != chartid)
            continue;
        QJsonArray items;
        for (qsizetype i = offset; i < chart.items.size() && i - offset < limit; ++i)
            items.append(catalogueItem(chart.items[i], now));
        return items;
    }
    return std::nullopt;
}

std::optional<QJsonObject> Catalogue::itemInfo(const QString &itemid, qint64 now) const {
    const auto found = m_items.constFind(itemid);
    if (found == m_items.constEnd())
        return std::nullopt;
    const QJsonObject &item = *found;
    // Without a stated size, the size of the 2x package stands for the item.
    qint64 filesize = static_cast<qint64>(item.value(u"filesize").toDouble(-1));
    if (filesize < 0)
        filesize = QFileInfo(QDir(m_folder).filePath(QStringLiteral("packages/2x/") + itemid +
                                                     QStringLiteral(".zip")))
                       .size();
    return QJsonObject{{u"creationtime"_s, resolveTime(item.value(u"creationtime"), now)},
                       {u"description"_s, item.value(u"description").toString()},
                       {u"developer"_s, item.value(u"developer").toString()},
                       {u"modificationtime"_s, resolveTime(item.value(u"modificationtime"), now)},
                       {u"filesize"_s, filesize},
                       {u"tag"_s, item.value(u"tag").toString()},
                       {u"copyright"_s, item.value(u"copyright").toString()},
                       {u"offerrate"_s, item.value(u"offerrate").toInt(1)}};
}
