#include "elements/home/HomePageModel.h"

#include "elements/home/EntryListModel.h"

using namespace Qt::StringLiterals;

QString HomePageModel::kindName(Kind kind) {
    switch (kind) {
    case Kind::Slider:
        return u"slider"_s;
    case Kind::TitleBar:
        return u"titleBar"_s;
    case Kind::ChartRow:
        break;
    }
    return u"chartRow"_s;
}

HomePageModel::~HomePageModel() {
    deleteEntries();
}

void HomePageModel::append(Row row) {
    if (row.entries)
        row.entries->setParent(this);
    beginInsertRows({}, count(), count());
    m_rows.push_back(std::move(row));
    endInsertRows();
    Q_EMIT countChanged();
}

void HomePageModel::clear() {
    beginResetModel();
    // Views of the old rows may still hold the models until they are torn down.
    for (const Row &row : m_rows) {
        if (row.entries)
            row.entries->deleteLater();
    }
    m_rows.clear();
    endResetModel();
    Q_EMIT countChanged();
}

void HomePageModel::deleteEntries() {
    for (const Row &row : m_rows)
        delete row.entries;
    m_rows.clear();
}

int HomePageModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant HomePageModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= count())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case KindRole:
        return kindName(row.kind);
    case ChartIdRole:
        return row.chartid;
    case TitleRole:
        return row.title;
    case EntriesRole:
        return QVariant::fromValue(static_cast<QObject *>(row.entries.data()));
    case StartAtEndRole:
        return row.startAtEnd;
    default:
        return {};
    }
}

QHash<int, QByteArray> HomePageModel::roleNames() const {
    return {{KindRole, "kind"},
            {ChartIdRole, "chartid"},
            {TitleRole, "title"},
            {EntriesRole, "entries"},
            {StartAtEndRole, "startAtEnd"}};
}
